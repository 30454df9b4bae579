#pragma once
// The images a shader object bakes from its material's maps and colours:
// bitmaps go to a power-of-two square, procedural maps are sampled once on
// a 256 x 256 grid, flat colours fill a 16 x 16 image.

#include <cstdint>

#include "render/material/color.h"

class img_c;
class lvx_submap_c;

// What a map's texture feeds in the real-time shaders.
enum shader_map_use_e : int32_t {
    shader_map_colour = 0,
    shader_map_opacity = 1,
    shader_map_displacement = 2,  // a normal map keeping the height in alpha
    shader_map_bump = 3,          // a normal map
};

// Side of a flat-colour texture and of a baked procedural map.
constexpr int32_t baked_colour_side = 16;
constexpr int32_t baked_procedural_side = 256;

// The largest texture side every real-time device takes.
constexpr int32_t baked_texture_max_side = 8192;
// The side of the square a w x h bitmap is resized to: the smallest power of
// two not below the larger side (1 when both are 1 or less), at most
// baked_texture_max_side.
int32_t baked_texture_side(int32_t width, int32_t height);

// One byte of a value in 0..1: x 255 truncated; above 254 gives 255,
// negative gives 0.
uint8_t baked_unit_byte(float value);
// One byte of a flat-colour texture from an RGB component of the layer's
// colour: scaled by 1/106.8, then as baked_unit_byte.
uint8_t baked_colour_byte(float component);

// 16 x 16 RGB8 filled with the colour's bytes. False when the image cannot
// be made.
bool bake_colour_image(const color3_t& rgb, img_c& out);
// 256 x 256 RGB8: pixel (column j, row i) is the submap's sample at
// (j / 256, i / 256) in bytes.
bool bake_procedural_image(const lvx_submap_c& submap, img_c& out);
// A copy of the loaded bitmap flipped top to bottom and squared to
// baked_texture_side, then by use: grey for opacity, a normal map (RGBA8)
// for displacement, and for bump, unless the bitmap already is a local
// normal map, a normal map in RGB8. Only 8- and 16-bit channels can be
// squared: floating-point formats (RGBE8 among them) are first brought to 8
// bits a channel, clamped to 0..1. Packed, shared-exponent and
// block-compressed formats have no such conversion and are refused. False
// when the copy, that conversion or the square cannot be made.
bool bake_bitmap_image(const img_c& loaded, int32_t use, bool local_normal_map, img_c& out);
