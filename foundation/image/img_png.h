#pragma once
// PNG through libpng: R8 to RGBA16 written and read as they are; palettes
// and grey below 8 bits are read expanded to RGB8 and R8. Transparency and
// gamma chunks are not applied.

#include <cstddef>
#include <cstdint>

#include "foundation/image/img_codec.h"

class img_c;

bool img_png_write(const img_c& image, const char* path, const img_log_t& log);
// Fills image only on success.
bool img_png_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log);
