#pragma once
// JPEG through libjpeg: R8 and RGB8 written at a quality of 0-100; grey,
// colour and four-component (CMYK as stored) files read into R8, RGB8 and
// RGBA8. Data that run out before the last row is decoded make the read
// fail.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img_codec.h"

class img_c;

bool img_jpeg_write(const img_c& image, const char* path, int32_t quality, const img_log_t& log);
// Fills image only on success.
bool img_jpeg_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log);
