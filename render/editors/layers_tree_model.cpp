/*
 * Answers the material editor's layer tree's questions about layout, validity and appearance,
 * working only from a material_c and pixel coordinates. Row 0 is the material (index -1) and row r
 * is layer r-1, so layer indices are always the row minus one. layers_tree_hit turns a point into
 * an index and section without checking that section against the row's count. Callers pair it with
 * layers_tree_valid before using the cell, and call layers_tree_icon only for cells that are
 * valid.
 */
#include "render/editors/layers_tree_model.h"

#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "render/material/material.h"

namespace {

// Maps an index that has no layer to -1, so every switch on the type falls to its default case.
int32_t layer_type(const material_c& material, int32_t index) {
    const layer_c* layer = material.layer(index);
    return layer ? layer->type_id() : -1;
}

}  // namespace

int32_t layers_tree_content_height(const material_c& material) {
    // One extra row for the material. For example, two layers give 26 * 3 = 78.
    return layers_tree_row * (material.layer_count() + 1);
}

int32_t layers_tree_sections(const material_c& material, int32_t index) {
    if (index == -1) return 3;
    switch (layer_type(material, index)) {
    case LAYER_BASIC: return 5;
    case LAYER_EMITTER: return 2;
    case LAYER_GROUP: return 1;
    default: return 0;
    }
}

// The test is false for index -1 with section 3, and false for any index past the last layer,
// whose section count is 0.
bool layers_tree_valid(const material_c& material, int32_t index, int32_t section) {
    return section >= 0 && section < layers_tree_sections(material, index);
}

int32_t layers_tree_icon(const material_c& material, int32_t index, int32_t section) {
    static constexpr int32_t basic[] = {TREE_ICON_BLENDING, TREE_ICON_REFLECTANCE, TREE_ICON_TRANSMITTANCE,
                                        TREE_ICON_SSS, TREE_ICON_COATING};
    if (index == -1) return section;
    // basic[section] is indexed without a range check, so section must already be valid (0 to 4).
    if (layer_type(material, index) == LAYER_BASIC) return basic[section];
    // Group rows reach this line only with section 0. Emitter sections 0 and 1 give blending and
    // emission.
    return section == 0 ? TREE_ICON_BLENDING : TREE_ICON_EMISSION;
}

bool layers_tree_faded(const material_c& material, int32_t index, int32_t section) {
    // Sections 0 and 1 of a basic layer can never fade. Neither can any cell of another layer type
    // or of the material row.
    if (layer_type(material, index) != LAYER_BASIC || section < 2) return false;
    static constexpr int32_t switches[] = {BASIC_BLOCK_TRANSMITTANCE, BASIC_BLOCK_SSS, BASIC_BLOCK_COATING};
    // Sections 2 to 4 map to switches[0..2], and the first int of that block below 1 means the
    // section is off.
    return material.layer(index)->blocks[switches[section - 2]].get_int(0) < 1;
}

str_c layers_tree_label(const layer_c& layer) {
    // Checked before the blending map, so an emitter shows "--" even when it has an active weight
    // map.
    if (layer.type_id() == LAYER_EMITTER) return str_c("--");
    const auto* map = static_cast<const lvx_map_c*>(layer.blocks[LAYER_BLOCK_BLENDING].custom_data(BLENDING_MAP));
    if (map && map->active()) return str_c("W");
    return str_c("%d", layer.blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT));
}

bool layers_tree_overweight(const material_c& material) {
    // Summed in 64 bits so that large int32 weights cannot overflow. For example, 60 + 40 = 100
    // gives false and 60 + 50 = 110 gives true.
    int64_t sum = 0;
    for (int32_t i = 0; i < material.layer_count(); ++i)
        sum += material.layer(i)->blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT);
    return sum > 100;
}

int32_t layers_tree_row_left(int32_t index) { return index == -1 ? 1 : layers_tree_row; }

bool layers_tree_hit(const material_c& material, int32_t x, int32_t y, int32_t& index, int32_t& section) {
    // Negative x is rejected later by the left-edge check, since left is at least 1.
    if (y < 0 || x > layers_tree_row_right) return false;
    const int32_t row = y / layers_tree_row;
    if (row > material.layer_count()) return false;
    const int32_t left = layers_tree_row_left(row - 1);
    if (x < left) return false;
    index = row - 1;
    // For example, x = 109 on layer row 2 gives (109 - 26) / 26 = 3. That cell may lie past the
    // row's real sections.
    section = (x - left) / layers_tree_row;
    return true;
}
