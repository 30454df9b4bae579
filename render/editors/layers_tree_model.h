#pragma once
// What the material editor's layer tree shows and accepts, apart from its
// window: one row for the material and one per layer, each a strip of
// 26-pixel cells, one cell per parameter section.

#include <cstdint>

#include "foundation/str.h"

class layer_c;
class material_c;

constexpr int32_t layers_tree_row = 26;
constexpr int32_t layers_tree_width = 180;
constexpr int32_t layers_tree_row_right = 512;
// Icons of components.tga: 24 x 24, side by side.
enum LAYERS_TREE_ICON : int32_t {
    TREE_ICON_MATERIAL, TREE_ICON_TOON, TREE_ICON_REALTIME, TREE_ICON_UNUSED, TREE_ICON_EMISSION,
    TREE_ICON_REFLECTANCE, TREE_ICON_TRANSMITTANCE, TREE_ICON_COATING, TREE_ICON_SSS, TREE_ICON_BLENDING,
};
constexpr int32_t layers_tree_icons = 10;
constexpr int32_t layers_tree_icon_size = 24;

// 26 x (layers + 1).
int32_t layers_tree_content_height(const material_c& material);
// Sections of a row: 3 for the material (index -1), by the layer's type
// otherwise (basic 5, emitter 2, group 1); 0 for an index out of the list.
int32_t layers_tree_sections(const material_c& material, int32_t index);
bool layers_tree_valid(const material_c& material, int32_t index, int32_t section);
// The icon of a cell, and whether a basic layer shows it faded because the
// section is switched off (transmittance, SSS or coating below 1).
int32_t layers_tree_icon(const material_c& material, int32_t index, int32_t section);
bool layers_tree_faded(const material_c& material, int32_t index, int32_t section);
// "--" for an emitter, "W" with an active weight map, else the weight.
str_c layers_tree_label(const layer_c& layer);
// The weights of all layers add up to more than 100.
bool layers_tree_overweight(const material_c& material);
// Row and cell under a content point (scrolling already applied); false
// below the last row, right of x 512 or left of a row.
bool layers_tree_hit(const material_c& material, int32_t x, int32_t y, int32_t& index, int32_t& section);
// Left edge of a row: 1 for the material, 26 for the layers.
int32_t layers_tree_row_left(int32_t index);
