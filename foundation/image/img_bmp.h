#pragma once
// Windows bitmaps, uncompressed: written as 8-bit grey through a colour
// table (R8), 24-bit (RGB8) or 32-bit (RGBA8) bottom-up rows; read from 8-,
// 24- and 32-bit files, bottom-up or top-down.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img_codec.h"

class img_c;

bool img_bmp_write(const img_c& image, const char* path, const img_log_t& log);
// Fills image only on success: RGB8, or RGBA8 for 32-bit files.
bool img_bmp_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log);
