#pragma once
// What the procedural submap kinds share: the tile position of a coordinate
// and the colours of their colour rows.

#include <cstdint>

#include "render/material/color.h"
#include "ui/pblock/pblock.h"

// The position inside the tile, u - floor(u); 0 for a coordinate that is
// infinite or not a number.
double tile_fraction(double u);

// The red, green and blue of a colour row ("Color1" ...), each in 0..1.
// The rows are plain-RGB colours; a row in another mode gives its packed
// display colour, a value without colour data black.
color3_t submap_color(const pblock_c& block, int32_t i);

// a * (1 - t) + b * t, component by component.
color3_t mix_colors(const color3_t& a, const color3_t& b, float t);
