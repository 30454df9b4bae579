#pragma once
// The strip of blackbody colours the colour pickers show.

#include <cstdint>
#include <vector>

class img_c;

// Fills an RGB8 image with the blackbody colours from 1000 K in column 0
// to 10000 K in the last (column k: 1000 + 9000 k / (width - 1) kelvins),
// every row alike. Each colour is the sRGB colour of the temperature's
// spectrum with its largest channel raised to 1, at the display gamma of
// 2.2: deep orange, near white around 6500 K, pale blue. Other images
// are left alone.
void draw_blackbody_ramp(img_c& image);

// The picker's strip as it is kept in the program (blackbody.tga): the ramp
// 256 x 1 as a run-length coded 24-bit TGA file.
std::vector<uint8_t> blackbody_ramp_tga();
