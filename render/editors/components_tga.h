#pragma once
// The layer tree's icon strip (ten 24 x 24 icons side by side) as its TGA
// file, rasterised and embedded at build time from
// render/editors/data/components.svg.

#include <cstdint>

extern const uint8_t components_tga[];
extern const int32_t components_tga_size;
