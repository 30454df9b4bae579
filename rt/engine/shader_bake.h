#pragma once
// The sizes and bytes of the textures a shader object bakes from its
// material: bitmaps go to a power-of-two square, flat colours to bytes.

#include <cstdint>

// The side of the square a w x h bitmap is resized to: the smallest power of
// two not below the larger side (1 when both are 1 or less).
int32_t baked_texture_side(int32_t width, int32_t height);

// One byte of a flat-colour texture from an RGB component of the layer's
// colour: scaled by 1/106.8, then x 255 truncated; above 254 gives 255,
// below 1 gives 0.
uint8_t baked_colour_byte(float component);
