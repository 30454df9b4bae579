#pragma once
// The built-in 5 x 5 pixel font of image drawing.

#include <cstdint>

// Five rows, top first, for the byte; bit 0 of a row is its leftmost pixel
// and bits above 4 are not drawn. Bytes without a glyph give five zero rows.
const uint8_t* img_font_glyph(uint8_t byte);
