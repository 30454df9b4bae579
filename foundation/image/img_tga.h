#pragma once
// Truevision TGA: written uncompressed (R8 through a grey colour map, RGB8,
// RGBA8); read uncompressed or run-length coded, colour-mapped, grey or
// true colour of 8, 16, 24 or 32 bits.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img_codec.h"

class img_c;

bool img_tga_write(const img_c& image, const char* path, const img_log_t& log);
// Fills image only on success.
bool img_tga_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log);
