#pragma once
// The viewport's pictures, run-length TGA files embedded in the program:
// the compass rose (256 x 256, 32-bit with alpha), the sight mark at the
// window centre (32 x 32, 32-bit with alpha) and the focus plane's red
// checkerboard (256 x 256, 24-bit).

#include <cstdint>

extern const uint8_t viewport_compass_tga[];
extern const int32_t viewport_compass_tga_size;
extern const uint8_t viewport_crosshair_tga[];
extern const int32_t viewport_crosshair_tga_size;
extern const uint8_t viewport_focus_tga[];
extern const int32_t viewport_focus_tga_size;
