#pragma once
// The blackbody picker's strip as its TGA file, embedded at build time from
// render/editors/data/blackbody.tga.

#include <cstdint>

extern const uint8_t blackbody_tga[];
extern const int32_t blackbody_tga_size;
