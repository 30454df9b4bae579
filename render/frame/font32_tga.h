#pragma once
// The information stamp's font as its TGA file, embedded at build time from
// render/frame/data/font32.tga; the ray-traced preview's overlay draws its
// text from it too.

#include <cstdint>

extern const uint8_t font32_tga[];
extern const int32_t font32_tga_size;
