#pragma once
// The entity icons as TGA files, embedded at build time from rt/world/data:
// the atlas of 8 x 8 cells of 32 x 32 (256 x 256 RGBA) in the cell order of
// the kind table, and the 32 x 32 RGBA padlock of locked kinds.

#include <cstdint>

extern const uint8_t entities_tga[];
extern const int32_t entities_tga_size;
extern const uint8_t lock_tga[];
extern const int32_t lock_tga_size;
