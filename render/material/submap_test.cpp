/*
 * Checks the submap base class: the type name table and its reverse lookup, the display name, the
 * UVW and RGB blocks every kind shares, the base versions of the virtual queries, change notices
 * reaching an attached editor, and copy_from. test_submap_c supplies the concrete kind.
 */
#include "render/material/submap.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/image/img_format.h"
#include "render/material/map_editor.h"
#include "render/material/submap_testing.h"

namespace {

TEST(submap_types, names_of_the_table_and_bitmap_outside_it) {
    const char* names[] = {"bitmap", "ramp", "checker", "noise", "rotation", "gradient", "dirt", "colorgen"};
    // Ids 0 to 7 index the table; any id outside it, such as -1 or 8, names the bitmap.
    for (int32_t id = 0; id < 8; ++id) EXPECT_STREQ(submap_type_name(id), names[id]);
    EXPECT_STREQ(submap_type_name(-1), "bitmap");
    EXPECT_STREQ(submap_type_name(8), "bitmap");
}

TEST(submap_types, words_of_the_text_form) {
    const struct {
        const char* word;
        SUBMAP_TYPE type;
    } cases[] = {{"Checker", SUBMAP_CHECKER}, {"NOISE", SUBMAP_NOISE},    {"gradient", SUBMAP_GRADIENT},
                 {"rotation", SUBMAP_ROTATION}, {"dirt", SUBMAP_DIRT}, {"ColorGen", SUBMAP_COLORGEN},
                 {"bitmap", SUBMAP_BITMAP},  {"ramp", SUBMAP_BITMAP},    {"wood", SUBMAP_BITMAP},
                 {"checkers", SUBMAP_BITMAP}, {"", SUBMAP_BITMAP},       {nullptr, SUBMAP_BITMAP}};
    // Matching ignores case, yet only whole words count: checkers and wood fall back to bitmap, as
    // do an empty word and null, and ramp, though named in the table, maps to bitmap too.
    for (const auto& c : cases) EXPECT_EQ(submap_type_from_name(c.word), c.type) << (c.word ? c.word : "null");
}

TEST(submap, display_name_is_the_type_name_capitalised) {
    test_submap_c submap;
    submap.type = SUBMAP_NOISE;
    // The table name with its first letter raised, so colorgen gives Colorgen and the unknown type
    // 42 gives Bitmap.
    EXPECT_STREQ(submap.get_display_name().c_str(), "Noise");
    submap.type = SUBMAP_COLORGEN;
    EXPECT_STREQ(submap.get_display_name().c_str(), "Colorgen");
    submap.type = 42;
    EXPECT_STREQ(submap.get_display_name().c_str(), "Bitmap");
}

TEST(submap, shared_blocks_at_their_defaults_with_the_submap_listening) {
    test_submap_c submap;
    const pblock_c& uvw = submap.blocks[SUBMAP_BLOCK_UVW];
    const pblock_c& rgb = submap.blocks[SUBMAP_BLOCK_RGB];
    EXPECT_STREQ(uvw.name, "uvw");
    EXPECT_STREQ(uvw.description, "UVW modifiers");
    EXPECT_STREQ(rgb.name, "rgb");
    EXPECT_STREQ(rgb.description, "RGB modifiers");
    // The UVW block has 13 values on 5 rows and the RGB block 12 values on 10 rows; a row groups
    // values, such as Tile starting at UVW_TILE_U.
    ASSERT_EQ(uvw.value_count(), 13);
    ASSERT_EQ(rgb.value_count(), 12);
    EXPECT_EQ(uvw.row_count(), 5);  // Flip, Offset, Tile, Angle, Warp
    EXPECT_EQ(rgb.row_count(), 10);
    EXPECT_STREQ(uvw.row(2)->label.c_str(), "Tile");
    EXPECT_EQ(uvw.row(2)->first, UVW_TILE_U);
    EXPECT_STREQ(rgb.row(8)->label.c_str(), "Equalizer");
    EXPECT_STREQ(rgb.row(9)->label.c_str(), "Clamp");

    EXPECT_STREQ(uvw.value(UVW_ANGLE_W)->name, "Angle W");
    EXPECT_FLOAT_EQ(uvw.get_float(UVW_TILE_U), 1.0f);
    EXPECT_FLOAT_EQ(uvw.get_float(UVW_TILE_W), 1.0f);
    EXPECT_FLOAT_EQ(uvw.value(UVW_TILE_V)->min->get_float(), 0.01f);
    EXPECT_FLOAT_EQ(uvw.value(UVW_TILE_V)->max->get_float(), 5000.0f);
    EXPECT_STREQ(uvw.value(UVW_WARP)->description, "Image warp");
    ASSERT_EQ(uvw.value(UVW_WARP)->combo_count(), 3);
    EXPECT_STREQ(uvw.value(UVW_WARP)->list_texts[2], "Light probe (angular map)");
    EXPECT_STREQ(rgb.value(RGB_CL_HI)->description, "RGB clamp hi");
    EXPECT_EQ(rgb.get_int(RGB_EQ_HI), 100);
    EXPECT_EQ(rgb.get_int(RGB_CL_HI), 100);
    EXPECT_EQ(rgb.value(RGB_GAMMA)->min->get_int(), -100);
    EXPECT_EQ(rgb.value(RGB_EQ_LO)->min->get_int(), 0);

    // Every value of both blocks must name the submap as its listener and carry its own index as
    // id.
    for (const pblock_c* block : {&uvw, &rgb})
        for (int32_t i = 0; i < block->value_count(); ++i) {
            EXPECT_EQ(block->value(i)->listener, static_cast<pnotifier_c*>(&submap)) << block->name << " " << i;
            EXPECT_EQ(block->value(i)->id, i);
        }
}

TEST(submap, base_operations_of_a_kind_without_a_resource) {
    test_submap_c submap;
    const lvx_submap_c& base = submap;
    // Qualified calls skip test_submap_c's overrides and reach the base versions: no path to
    // expand, a load that succeeds, 256 by 256, luminance 1, no normal map and no paths;
    // get_format is not overridden and gives RGB32F.
    EXPECT_FALSE(submap.lvx_submap_c::expand_path("C:\\scenes"));
    EXPECT_TRUE(submap.lvx_submap_c::load());
    EXPECT_EQ(base.lvx_submap_c::get_width(), 256);
    EXPECT_EQ(base.lvx_submap_c::get_height(), 256);
    EXPECT_EQ(base.get_format(), OZMSDK_IMG_FORMAT_RGB32F);
    EXPECT_EQ(base.lvx_submap_c::get_max_luminance(), 1.0f);
    EXPECT_FALSE(base.lvx_submap_c::is_normal_map());
    std::vector<str_c> paths;
    base.lvx_submap_c::gather_paths(paths);
    EXPECT_TRUE(paths.empty());
}

// Counts update_preview calls and ignores refused images.
class counting_editor_c : public map_editor_c {
public:
    void update_preview() override { ++updates; }
    void refuse_image(const char*, const char*) override {}
    int32_t updates = 0;
};

// Two notices after attaching, one from each shared block, give two updates; the one before
// attaching gives none.
TEST(submap, panel_changes_reach_the_attached_editor_only) {
    test_submap_c submap;
    submap.blocks[SUBMAP_BLOCK_RGB].notify_changed(RGB_GAMMA);  // no editor: nothing happens
    counting_editor_c editor;
    submap.editor = &editor;
    submap.blocks[SUBMAP_BLOCK_RGB].notify_changed(RGB_GAMMA);
    submap.blocks[SUBMAP_BLOCK_UVW].notify_changed(UVW_WARP);
    EXPECT_EQ(editor.updates, 2);
}

// After copying, changing the copy's offset leaves the source's value at 0.25.
TEST(submap, copy_from_takes_every_value_and_shares_nothing) {
    test_submap_c source, copy;
    source.blocks[SUBMAP_BLOCK_UVW].set_float(UVW_OFFSET_U, 0.25f);
    source.blocks[SUBMAP_BLOCK_RGB].set_int(RGB_CONTRAST, -40);
    copy.copy_from(source);
    EXPECT_FLOAT_EQ(copy.blocks[SUBMAP_BLOCK_UVW].get_float(UVW_OFFSET_U), 0.25f);
    EXPECT_EQ(copy.blocks[SUBMAP_BLOCK_RGB].get_int(RGB_CONTRAST), -40);
    copy.blocks[SUBMAP_BLOCK_UVW].set_float(UVW_OFFSET_U, -0.5f);
    EXPECT_FLOAT_EQ(source.blocks[SUBMAP_BLOCK_UVW].get_float(UVW_OFFSET_U), 0.25f);
}

}  // namespace
