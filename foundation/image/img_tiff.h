#pragma once
// TIFF through libtiff: R8 to RGBA32F written uncompressed with contiguous
// samples; strip files of 8-bit or 16-bit integer, 16-bit or 32-bit float
// samples, 1 to 4 of them, contiguous or planar, read into the matching
// format. Library messages go to the log of the call that caused them.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img_codec.h"

class img_c;

bool img_tiff_write(const img_c& image, const char* path, const img_log_t& log);
// Fills image only on success.
bool img_tiff_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log);
