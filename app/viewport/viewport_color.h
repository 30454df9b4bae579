#pragma once
// The colour the viewport shades a mesh with: the display colour of one
// layer of its material.

#include <cstdint>

class material_c;

// Basic and emitter layers: their colour row (reflectance, emission) as a
// display colour. White for a group layer, for a layer index the material
// does not hold (a material without layers) and for no material.
void viewport_color(const material_c* material, float out[3], int32_t layer_index);
