/*
 * Checks the tree model against real materials that have basic, emitter and group layers. The
 * tests cover row height, the valid sections per row, hit testing that pairs with the validity
 * check, the weight-sum warning, labels, and the icon and fading of a basic layer's sections. Each
 * test builds its own material_c, so no state is shared between tests.
 */
#include "render/editors/layers_tree_model.h"

#include <gtest/gtest.h>

#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "render/material/material.h"

namespace {

// Writes the blending weight that both layers_tree_label and layers_tree_overweight read.
void set_weight(material_c& material, int32_t index, int32_t weight) {
    material.layer(index)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, weight);
}

TEST(layers_tree_model, content_is_one_26_pixel_row_more_than_the_layers) {
    material_c material;
    material.add_layer(LAYER_BASIC);
    // One layer plus the material row: 26 * 2.
    EXPECT_EQ(layers_tree_content_height(material), 52);
    material.add_layer(LAYER_EMITTER);
    EXPECT_EQ(layers_tree_content_height(material), 78);
}

TEST(layers_tree_model, accepts_only_the_sections_of_each_row) {
    material_c material;
    material.add_layer(LAYER_BASIC);
    material.add_layer(LAYER_EMITTER);
    material.add_layer(LAYER_GROUP);
    struct case_t {
        int32_t index, section;
        bool valid;
    } cases[] = {
        {-1, 0, true}, {-1, 2, true}, {-1, 3, false}, {0, 4, true}, {0, 5, false}, {1, 1, true},
        {1, 3, false}, {2, 0, true},  {2, 1, false},  {3, 0, false}, {0, -1, false},
    };
    // The index and section are streamed so that a failure names the case that broke.
    for (const case_t& c : cases) EXPECT_EQ(layers_tree_valid(material, c.index, c.section), c.valid) << c.index << " " << c.section;

    // Clicks: cell 3 of the emitter row and cell 1 of the group row exist
    // as places but not as sections.
    int32_t index = 9, section = 9;
    // The point is x = 109, y = 55. That is row 2, so index 1 (the emitter), with left edge 26 and
    // section (109 - 26) / 26 = 3. The emitter has only 2 sections.
    ASSERT_TRUE(layers_tree_hit(material, 26 + 3 * 26 + 5, 2 * 26 + 3, index, section));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(layers_tree_valid(material, index, section));
    // The point is x = 53, y = 79. That is row 3, so index 2 (the group), with section (53 - 26) /
    // 26 = 1. A group has a single section.
    ASSERT_TRUE(layers_tree_hit(material, 26 + 26 + 1, 3 * 26 + 1, index, section));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(section, 1);
    EXPECT_FALSE(layers_tree_valid(material, index, section));
    // With three layers, y = 104 is row 4, which is greater than layer_count.
    EXPECT_FALSE(layers_tree_hit(material, 30, 4 * 26, index, section));  // below the last row
    EXPECT_FALSE(layers_tree_hit(material, 513, 30, index, section));    // right of 512
    // The material row's left edge is 1, so x = 1 is its first cell.
    ASSERT_TRUE(layers_tree_hit(material, 1, 0, index, section));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(section, 0);
}

TEST(layers_tree_model, warns_only_when_the_weights_pass_100) {
    material_c material;
    material.add_layer(LAYER_BASIC);
    material.add_layer(LAYER_BASIC);
    set_weight(material, 0, 60);
    set_weight(material, 1, 40);
    // Exactly 100 does not warn, because the comparison is strictly greater than 100.
    EXPECT_FALSE(layers_tree_overweight(material));
    set_weight(material, 1, 50);
    EXPECT_TRUE(layers_tree_overweight(material));
}

TEST(layers_tree_model, labels_say_emitter_weight_map_or_weight) {
    material_c material;
    material.add_layer(LAYER_BASIC);
    material.add_layer(LAYER_EMITTER);
    set_weight(material, 0, 35);
    EXPECT_STREQ(layers_tree_label(*material.layer(0)).c_str(), "35");
    EXPECT_STREQ(layers_tree_label(*material.layer(1)).c_str(), "--");
    // The blending block's map exists before any edit. Switching its MAP_ACTIVE on is what turns
    // the label into "W".
    auto* map = static_cast<lvx_map_c*>(material.layer(0)->blocks[LAYER_BLOCK_BLENDING].custom_data(BLENDING_MAP));
    ASSERT_NE(map, nullptr);
    map->factor_block.set_int(MAP_ACTIVE, 1);
    EXPECT_STREQ(layers_tree_label(*material.layer(0)).c_str(), "W");
}

TEST(layers_tree_model, a_switched_off_section_fades_only_its_own_icon) {
    material_c material;
    material.add_layer(LAYER_BASIC);
    pblock_c* blocks = material.layer(0)->blocks;
    // Only transmittance is switched off, so only section 2 is expected to fade while SSS and
    // coating stay lit.
    blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_NONE);
    blocks[BASIC_BLOCK_SSS].set_int(SSS_MODE, SSS_ISOTROPIC);
    blocks[BASIC_BLOCK_COATING].set_int(COATING_MODE, COATING_PLASTIC);
    const bool faded[] = {false, false, true, false, false};
    const int32_t icons[] = {TREE_ICON_BLENDING, TREE_ICON_REFLECTANCE, TREE_ICON_TRANSMITTANCE, TREE_ICON_SSS,
                             TREE_ICON_COATING};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(layers_tree_faded(material, 0, k), faded[k]) << k;
        EXPECT_EQ(layers_tree_icon(material, 0, k), icons[k]) << k;
    }
    // On the material row the icon id equals the section.
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(layers_tree_icon(material, -1, k), k);
}

}  // namespace
