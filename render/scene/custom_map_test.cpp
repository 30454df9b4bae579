/*
 * Tests the map-row handler. It checks values made per map kind with a bitmap submap, the nested
 * text written by write_text, round trips through a block's text, reads where the group is absent
 * or partial, deep clones and the packed record. The helpers build a block whose row 0 is the map
 * row, fetch that row's value and capture write_text output. map_ptr frees values through the
 * handler, so every value a test gets from new_value or clone_value is released by delete_value.
 */
#include "render/scene/custom_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/inic_text.h"
#include "render/material/map.h"
#include "render/scene/custom_spectrum.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock.h"

namespace {

// A block with one map row, as materials and layers declare them.
void create_map_block(pblock_c& block) {
    // Row 0 hands MAP_KIND_SCALAR to the handler as its creation argument, so its value is built
    // as a scalar map. Row 1 is a plain int row with default 3.
    block.create("params", "Parameters", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Opacity", "Opacity map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_SCALAR, PBLOCK_TAG_END,
                  1, "Size", "Size", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 3, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

// The block owns this value; callers only borrow it.
lvx_map_c& map_of(const pblock_c& block) { return *static_cast<lvx_map_c*>(block.custom_data(0)); }

// write_text adds one tab beyond indent, so passing "\t" makes the name line start with two tabs,
// as the expected strings show.
std::string written(lvx_map_c& map, const char* name, const char* indent) {
    return captured_file_output([&](std::FILE* f) { custom_map.write_text(&map, name, f, indent); });
}

// Freeing through delete_value matches the allocation done by new_value and clone_value.
struct map_deleter_t {
    void operator()(lvx_map_c* map) const { custom_map.delete_value(map); }
};
using map_ptr = std::unique_ptr<lvx_map_c, map_deleter_t>;

TEST(custom_map, new_value_is_a_map_of_the_kind_with_a_bitmap) {
    map_ptr map(static_cast<lvx_map_c*>(custom_map.new_value(MAP_KIND_BUMP)));
    EXPECT_EQ(map->kind, MAP_KIND_BUMP);
    EXPECT_EQ(map->submap->type_id(), SUBMAP_BITMAP);
    // A freshly made map has factor 100.
    EXPECT_FLOAT_EQ(map->factor(), 100.0f);
    // The packed record is 1064 bytes whatever the map kind.
    EXPECT_EQ(custom_map.packed_size(), 1064);
    EXPECT_EQ(custom_map.editor_height(map.get()), 17);
    // Null must be accepted here: deleting it does nothing and cloning it gives null.
    custom_map.delete_value(nullptr);
    EXPECT_EQ(custom_map.clone_value(nullptr), nullptr);
}

TEST(custom_map, text_form_of_a_map_row) {
    map_ptr map(static_cast<lvx_map_c*>(custom_map.new_value(MAP_KIND_COLOR)));
    map->factor_block.set_int(MAP_ACTIVE, 1);
    map->factor_block.set_float(MAP_FACTOR, 75.5f);
    map->resource_block.set_text(MAP_PATH, "maps/wood.png");
    // This replaces the default bitmap submap with a rotation one, whose uvw block is then edited.
    map->create_submap(SUBMAP_ROTATION);
    map->submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_TILE_U, 2.0f);
    // Each nested group sits one tab deeper and is preceded by a blank line. factor prints with
    // six decimals, tile_u with five. Only the changed tile_u key appears inside uvwDef.
    EXPECT_EQ(written(*map, "Color", "\t"),
              "\t\tColor\n"
              "\t\t{\n"
              "\t\t\tactive 1\n"
              "\t\t\tfactor 75.500000\n"
              "\t\t\tpath \"maps/wood.png\"\n"
              "\n"
              "\t\t\tsubmapDef\n"
              "\t\t\t{\n"
              "\t\t\t\ttype rotation\n"
              "\n"
              "\t\t\t\tuvwDef\n"
              "\t\t\t\t{\n"
              "\t\t\t\t\ttile_u 2.00000\n"
              "\t\t\t\t}\n"
              "\n"
              "\t\t\t}\n"
              "\n"
              "\t\t}\n");
}

TEST(custom_map, round_trip_through_a_block) {
    pblock_c block;
    create_map_block(block);
    lvx_map_c& map = map_of(block);
    map.factor_block.set_int(MAP_ACTIVE, 1);
    map.factor_block.set_float(MAP_FACTOR, -30.0f);
    map.resource_block.set_text(MAP_PATH, "C:\\maps\\stone.png");
    map.create_submap(SUBMAP_CHECKER);
    map.submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_OFFSET_V, 0.25f);
    map.submap->blocks[SUBMAP_BLOCK_RGB].set_int(RGB_GAMMA, -35);
    map.submap->blocks[SUBMAP_BLOCK_KIND].set_int(1, 20);
    // The block after SUBMAP_BLOCK_KIND holds a colour row at index 1; its packed rgb is set
    // directly.
    static_cast<spectrum_value_t*>(map.submap->blocks[SUBMAP_BLOCK_KIND + 1].custom_data(1))->rgb = 0x203040;

    // The whole block is saved, so the map row is written as a nested group within the block's own
    // group.
    const std::string text = captured_file_output([&](std::FILE* f) { block.save_inic(f, "", false); });
    parsed_text_c parsed(text);
    pblock_c read;
    create_map_block(read);
    // On failure the saved text is printed to help diagnosis.
    ASSERT_TRUE(read.load_inic(&parsed.root)) << text;
    const lvx_map_c& back = map_of(read);
    EXPECT_EQ(back.kind, MAP_KIND_SCALAR);  // from the row definition, not the file
    EXPECT_TRUE(back.active());
    EXPECT_FLOAT_EQ(back.factor(), -30.0f);
    EXPECT_STREQ(back.path(), "C:\\maps\\stone.png");
    ASSERT_EQ(back.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_FLOAT_EQ(back.submap->blocks[SUBMAP_BLOCK_UVW].get_float(UVW_OFFSET_V), 0.25f);
    EXPECT_EQ(back.submap->blocks[SUBMAP_BLOCK_RGB].get_int(RGB_GAMMA), -35);
    EXPECT_EQ(back.submap->blocks[SUBMAP_BLOCK_KIND].get_int(1), 20);
    const auto* colour = static_cast<const spectrum_value_t*>(back.submap->blocks[SUBMAP_BLOCK_KIND + 1].custom_data(1));
    EXPECT_EQ(colour->rgb, 0x203040u);
    // write_text stores a plain-RGB colour as "mode rgbsl". The mode comes back plain only because
    // read_text keeps a plain-RGB value plain, so the checker's colour row must already be plain
    // RGB when it is created.
    EXPECT_EQ(colour->mode, SPECTRUM_MODE_PLAIN_RGB);
}

TEST(custom_map, a_block_of_defaults_is_still_written_and_reads_back) {
    pblock_c block;
    create_map_block(block);
    const std::string text = captured_file_output([&](std::FILE* f) { block.save_inic(f, "", false); });
    // Even untouched, the row writes active 0, factor 100 and an empty path.
    EXPECT_NE(text.find("\tOpacity\n\t{\n\t\tactive 0\n\t\tfactor 100.000000\n\t\tpath \"\"\n"), std::string::npos)
        << text;
    parsed_text_c parsed(text);
    pblock_c read;
    create_map_block(read);
    // A noise submap set before loading shows that the bitmap submap in the text replaces it.
    map_of(read).create_submap(SUBMAP_NOISE);
    read.load_inic(&parsed.root);
    EXPECT_FLOAT_EQ(map_of(read).factor(), 100.0f);
    EXPECT_EQ(map_of(read).submap->type_id(), SUBMAP_BITMAP);
}

TEST(custom_map, read_text_without_the_row_changes_nothing) {
    map_ptr map(static_cast<lvx_map_c*>(custom_map.new_value(MAP_KIND_COLOR)));
    map->factor_block.set_float(MAP_FACTOR, 12.0f);
    map->create_submap(SUBMAP_GRADIENT);
    // The group is named Other, so the lookup of "Color" finds nothing.
    parsed_text_c parsed("Other\n{\nfactor 3\n}\n");
    custom_map.read_text(map.get(), "Color", &parsed.root);
    EXPECT_FLOAT_EQ(map->factor(), 12.0f);
    EXPECT_EQ(map->submap->type_id(), SUBMAP_GRADIENT);
    // The row name is matched without regard to case; a missing factor is 50.
    parsed_text_c named("COLOR\n{\nactive 1\n}\n");
    custom_map.read_text(map.get(), "Color", &named.root);
    EXPECT_FLOAT_EQ(map->factor(), 50.0f);
    // A group without a submapDef leaves the current submap in place.
    EXPECT_EQ(map->submap->type_id(), SUBMAP_GRADIENT);
}

TEST(custom_map, clones_share_nothing) {
    map_ptr source(static_cast<lvx_map_c*>(custom_map.new_value(MAP_KIND_SCALAR)));
    source->create_submap(SUBMAP_NOISE);
    source->submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_TILE_V, 3.0f);
    map_ptr clone(static_cast<lvx_map_c*>(custom_map.clone_value(source.get())));
    EXPECT_EQ(clone->kind, MAP_KIND_SCALAR);
    ASSERT_EQ(clone->submap->type_id(), SUBMAP_NOISE);
    // Editing the clone's submap must not reach the source, so the clone owns a separate submap.
    clone->submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_TILE_V, 1.0f);
    EXPECT_FLOAT_EQ(source->submap->blocks[SUBMAP_BLOCK_UVW].get_float(UVW_TILE_V), 3.0f);
}

TEST(custom_map, pack_and_unpack) {
    map_ptr map(static_cast<lvx_map_c*>(custom_map.new_value(MAP_KIND_COLOR)));
    // set_text accepts a 1023-character path.
    ASSERT_TRUE(map->resource_block.set_text(MAP_PATH, std::string(1023, 'q').c_str()));
    map->factor_block.set_int(MAP_ACTIVE, 1);
    const auto* bytes = static_cast<const uint8_t*>(custom_map.pack(map.get()));
    // Byte 0 of the record holds the active flag.
    EXPECT_EQ(bytes[0], 1);
    // The path starts at byte 8. Bytes 8 to 1007 hold 1000 characters and byte 1008 ends them, so
    // the packed path is cut to 1000 characters.
    EXPECT_EQ(bytes[8 + 999], 'q');
    EXPECT_EQ(bytes[1008], 0);

    map_ptr other(static_cast<lvx_map_c*>(custom_map.new_value(MAP_KIND_COLOR)));
    custom_map.unpack(other.get(), bytes);
    EXPECT_TRUE(other->active());
    // Unpacking restores the 1000-character cut path, not the original 1023.
    EXPECT_EQ(std::string(other->path()), std::string(1000, 'q'));
}

}  // namespace
