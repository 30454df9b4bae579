/*
 * Checks the state of lvx_map_c apart from sampling: the defaults of its factor and resource
 * blocks, replacing the submap by type id, relaying row changes to a listener, and reading a
 * parsed text group. It also covers copying, packing to and from map_packed_t, and forwarding
 * texture paths. Row values are set through the blocks and read back either through active(),
 * factor() and path() or from the blocks directly.
 */
#include "render/material/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/inic_text.h"
#include "render/material/submap_testing.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// A fresh map is inactive with factor 100 and an empty path. It has a bitmap submap without
// editor, no listener, and a packed record equal to a value-initialised map_packed_t.
TEST(map, fresh_map_holds_default_rows_and_a_bitmap) {
    lvx_map_c map(MAP_KIND_SCALAR);
    EXPECT_EQ(map.kind, MAP_KIND_SCALAR);
    EXPECT_STREQ(map.resource_block.name, "resource");
    EXPECT_STREQ(map.resource_block.description, "Map resource");
    EXPECT_STREQ(map.factor_block.name, "factor");
    EXPECT_STREQ(map.factor_block.description, "Map factor");
    EXPECT_FALSE(map.active());
    EXPECT_FLOAT_EQ(map.factor(), 100.0f);
    EXPECT_STREQ(map.path(), "");

    const pvalue_c* active = map.factor_block.value(MAP_ACTIVE);
    const pvalue_c* factor = map.factor_block.value(MAP_FACTOR);
    const pvalue_c* path = map.resource_block.value(MAP_PATH);
    EXPECT_STREQ(active->description, "Toggle ON/OFF");
    EXPECT_EQ(active->ctrl_id, 123);
    // The active and path rows name the map itself as listener, which is how their changes reach
    // map.listener in the notification test. The factor row has none.
    EXPECT_EQ(active->listener, static_cast<pnotifier_c*>(&map));
    EXPECT_STREQ(factor->description, "Map factor");
    EXPECT_EQ(factor->ctrl, PBLOCK_CTRL_SPINNER);
    EXPECT_EQ(factor->ctrl_id, 124);
    EXPECT_EQ(factor->companion_id, 125);
    // The factor spinner is bounded to -200 through 200.
    EXPECT_FLOAT_EQ(factor->min->get_float(), -200.0f);
    EXPECT_FLOAT_EQ(factor->max->get_float(), 200.0f);
    EXPECT_EQ(factor->listener, nullptr);
    EXPECT_STREQ(path->description, "Texture map");
    EXPECT_EQ(path->ctrl, PBLOCK_CTRL_BUTTON);
    EXPECT_EQ(path->ctrl_id, 126);
    EXPECT_EQ(path->listener, static_cast<pnotifier_c*>(&map));

    ASSERT_NE(map.submap, nullptr);
    EXPECT_EQ(map.submap->type_id(), SUBMAP_BITMAP);
    EXPECT_EQ(map.submap->editor, nullptr);
    EXPECT_EQ(map.listener, nullptr);
    const map_packed_t zero{};
    EXPECT_EQ(std::memcmp(&map.packed, &zero, sizeof zero), 0);
}

// Each named id gets its own class. Rotation and dirt are expected to carry three blocks, the rest
// four.
TEST(map, create_submap_makes_bitmaps_for_ids_without_a_class) {
    lvx_map_c map(MAP_KIND_COLOR);
    for (SUBMAP_TYPE type : {SUBMAP_CHECKER, SUBMAP_NOISE, SUBMAP_ROTATION, SUBMAP_GRADIENT, SUBMAP_DIRT, SUBMAP_COLORGEN}) {
        map.create_submap(type);
        EXPECT_EQ(map.submap->type_id(), type);
        EXPECT_EQ(map.submap->block_count(), type == SUBMAP_ROTATION || type == SUBMAP_DIRT ? 3 : 4);
    }
    map.create_submap(SUBMAP_NOISE);
    EXPECT_STREQ(map.submap->get_display_name().c_str(), "Noise");
    map.create_submap(SUBMAP_COLORGEN);
    EXPECT_STREQ(map.submap->get_display_name().c_str(), "Colorgen");
    // Any other id, negative and very large ones included, falls back to a bitmap named Bitmap.
    for (int32_t type : {0, 1, 8, -1, 1000}) {
        map.create_submap(type);
        EXPECT_EQ(map.submap->type_id(), SUBMAP_BITMAP) << type;
        EXPECT_STREQ(map.submap->get_display_name().c_str(), "Bitmap");
    }
}

// Before a listener is set, notifications are dropped. Afterwards only rows that name the map as
// listener are relayed, with their block and id, so two calls arrive.
TEST(map, changes_of_listened_rows_reach_the_listener) {
    lvx_map_c map(MAP_KIND_COLOR);
    map.factor_block.notify_changed(MAP_ACTIVE);  // no listener yet: nothing
    test_listener_c listener;
    map.listener = &listener;
    map.factor_block.notify_changed(MAP_ACTIVE);
    EXPECT_EQ(listener.last_block, &map.factor_block);
    EXPECT_EQ(listener.last_id, MAP_ACTIVE);
    map.resource_block.notify_changed(MAP_PATH);
    EXPECT_EQ(listener.last_block, &map.resource_block);
    map.factor_block.notify_changed(MAP_FACTOR);  // the factor row has no listener
    EXPECT_EQ(listener.calls, 2);
}

// Rows missing from the group are not kept from before: the map comes out inactive, with factor 50
// rather than a fresh map's 100, and with an empty path. read_group returns 1 here, and the
// capitalised type word Checker still matches.
TEST(map, read_group_defaults_differ_from_a_fresh_map) {
    lvx_map_c map(MAP_KIND_COLOR);
    map.factor_block.set_int(MAP_ACTIVE, 1);
    map.factor_block.set_float(MAP_FACTOR, 80.0f);
    map.resource_block.set_text(MAP_PATH, "old.png");
    parsed_text_c text("map\n{\nsubmapDef\n{\ntype Checker\n}\n}\n");
    EXPECT_EQ(map.read_group(text.root.get_group("map", 0)), 1);
    EXPECT_FALSE(map.active());
    EXPECT_FLOAT_EQ(map.factor(), 50.0f);
    EXPECT_STREQ(map.path(), "");
    EXPECT_EQ(map.submap->type_id(), SUBMAP_CHECKER);
}

// Values come from the text and the quoted path loses its quotes. The submapDef's uvwDef and
// controlDef groups fill the UVW and kind blocks, and the midpoint lands in row 2 of the kind
// block. An RGB row the text omits keeps its default of 100.
TEST(map, read_group_reads_rows_and_the_submap_blocks) {
    lvx_map_c map(MAP_KIND_COLOR);
    parsed_text_c text(
        "map\n{\nactive 1\nfactor -12.5\npath \"maps/wood.png\"\n"
        "submapDef\n{\ntype gradient\nuvwDef\n{\ntile_u 2.00000\n}\ncontrolDef\n{\nmidpoint 20\n}\n}\n}\n");
    map.read_group(text.root.get_group("map", 0));
    EXPECT_TRUE(map.active());
    EXPECT_FLOAT_EQ(map.factor(), -12.5f);
    EXPECT_STREQ(map.path(), "maps/wood.png");
    ASSERT_EQ(map.submap->type_id(), SUBMAP_GRADIENT);
    EXPECT_FLOAT_EQ(map.submap->blocks[SUBMAP_BLOCK_UVW].get_float(UVW_TILE_U), 2.0f);
    EXPECT_EQ(map.submap->blocks[SUBMAP_BLOCK_KIND].get_int(2), 20);
    EXPECT_EQ(map.submap->blocks[SUBMAP_BLOCK_RGB].get_int(RGB_EQ_HI), 100);  // missing: default
}

// Each case starts from a noise submap, so a bitmap result shows the submap was replaced. Bare
// type words match regardless of case, while unknown words, a missing type and a quoted word all
// give a bitmap.
TEST(map, read_group_type_words) {
    const struct {
        const char* text;
        int32_t type;
    } cases[] = {{"submapDef\n{\ntype ramp\n}\n", SUBMAP_BITMAP},
                 {"submapDef\n{\ntype wood\n}\n", SUBMAP_BITMAP},
                 {"submapDef\n{\n}\n", SUBMAP_BITMAP},
                 {"submapDef\n{\ntype \"noise\"\n}\n", SUBMAP_BITMAP},  // not a bare word
                 {"submapDef\n{\ntype DIRT\n}\n", SUBMAP_DIRT}};
    for (const auto& c : cases) {
        lvx_map_c map(MAP_KIND_COLOR);
        map.create_submap(SUBMAP_NOISE);
        parsed_text_c text(c.text);
        // Here the rows sit in the root itself, so read_group works on whatever group it is given.
        map.read_group(&text.root);
        EXPECT_EQ(map.submap->type_id(), c.type) << c.text;
    }
}

// Without a submapDef group, read_group keeps the very same submap object and its settings while
// still reading the rows.
TEST(map, read_group_without_submap_keeps_the_submap) {
    lvx_map_c map(MAP_KIND_COLOR);
    map.create_submap(SUBMAP_NOISE);
    map.submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_OFFSET_V, 0.5f);
    const lvx_submap_c* before = map.submap.get();
    parsed_text_c text("active 1\n");
    map.read_group(&text.root);
    EXPECT_EQ(map.submap.get(), before);
    EXPECT_FLOAT_EQ(map.submap->blocks[SUBMAP_BLOCK_UVW].get_float(UVW_OFFSET_V), 0.5f);
    EXPECT_TRUE(map.active());
}

// copy_from takes the kind, the rows, the packed bytes and a deep copy of the submap with a new id
// and no editor, but not the listener.
TEST(map, copy_from_is_independent) {
    lvx_map_c source(MAP_KIND_SCALAR);
    source.factor_block.set_int(MAP_ACTIVE, 1);
    source.factor_block.set_float(MAP_FACTOR, 33.0f);
    source.resource_block.set_text(MAP_PATH, "maps/x.png");
    source.create_submap(SUBMAP_CHECKER);
    source.submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_OFFSET_U, 0.3f);
    source.packed.reserved1[10] = 7;  // bytes no row holds travel along
    test_listener_c listener;
    source.listener = &listener;

    lvx_map_c copy(MAP_KIND_BUMP);
    copy.copy_from(source);
    EXPECT_EQ(copy.kind, MAP_KIND_SCALAR);
    EXPECT_TRUE(copy.active());
    EXPECT_FLOAT_EQ(copy.factor(), 33.0f);
    EXPECT_STREQ(copy.path(), "maps/x.png");
    EXPECT_EQ(copy.listener, nullptr);
    ASSERT_EQ(copy.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_NE(copy.submap.get(), source.submap.get());
    EXPECT_NE(copy.submap->id, source.submap->id);
    EXPECT_EQ(copy.submap->editor, nullptr);
    EXPECT_FLOAT_EQ(copy.submap->blocks[SUBMAP_BLOCK_UVW].get_float(UVW_OFFSET_U), 0.3f);
    // pack refreshes the source's record from its rows. The records still match, and byte 10 of
    // reserved1, which no row writes, is 7 in both, so pack leaves bytes outside the row fields as
    // they were.
    EXPECT_EQ(std::memcmp(&copy.packed, &source.pack(), sizeof(map_packed_t)), 0);
    EXPECT_EQ(copy.packed.reserved1[10], 7);

    // Changing the copy's submap and path leaves the source untouched.
    copy.submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_OFFSET_U, -0.7f);
    copy.resource_block.set_text(MAP_PATH, "other.png");
    EXPECT_FLOAT_EQ(source.submap->blocks[SUBMAP_BLOCK_UVW].get_float(UVW_OFFSET_U), 0.3f);
    EXPECT_STREQ(source.path(), "maps/x.png");

    copy.copy_from(copy);  // copying onto itself changes nothing
    EXPECT_STREQ(copy.path(), "other.png");
    ASSERT_NE(copy.submap, nullptr);
}

// An active value of 5 is stored as 1. The 1023-character path is cut to 1000 characters, and byte
// 1008 of the record, right after them, is zero, while the row itself keeps all 1023.
TEST(map, pack_cuts_the_path_to_1000_characters) {
    lvx_map_c map(MAP_KIND_COLOR);
    map.factor_block.set_int(MAP_ACTIVE, 5);
    map.factor_block.set_float(MAP_FACTOR, -3.25f);
    // As long as a text row holds, longer than the record's path.
    ASSERT_TRUE(map.resource_block.set_text(MAP_PATH, std::string(1023, 'p').c_str()));
    const map_packed_t& p = map.pack();
    EXPECT_EQ(p.active, 1);
    EXPECT_FLOAT_EQ(p.factor, -3.25f);
    EXPECT_EQ(std::strlen(p.path), 1000u);
    EXPECT_EQ(reinterpret_cast<const char*>(&p)[1008], '\0');
    EXPECT_EQ(std::strlen(map.path()), 1023u);  // the row keeps the whole path
}

// unpack turns any nonzero active into 1 and stores the path with its double quote replaced by an
// underscore. It still keeps the record byte for byte, reserved bytes included.
TEST(map, unpack_sets_rows_and_keeps_the_record) {
    map_packed_t p{};
    p.active = 3;
    p.factor = 42.0f;
    std::strcpy(p.path, "a\"b");
    p.reserved0[1] = 9;
    lvx_map_c map(MAP_KIND_COLOR);
    map.unpack(p);
    EXPECT_TRUE(map.active());
    EXPECT_EQ(map.factor_block.get_int(MAP_ACTIVE), 1);
    EXPECT_FLOAT_EQ(map.factor(), 42.0f);
    EXPECT_STREQ(map.path(), "a_b");
    EXPECT_EQ(std::memcmp(&map.packed, &p, sizeof p), 0);

    // A record without its terminating zero reads no further than the path.
    std::memset(p.path, 'x', sizeof p.path);
    map.unpack(p);
    // Without a terminator the whole array is taken, and nothing beyond it.
    EXPECT_EQ(std::strlen(map.path()), sizeof p.path);
}

// While the map is inactive, neither call touches the list or the position. Once active, the test
// submap adds its single path, and relocation moves the position past it.
TEST(map, paths_are_forwarded_only_when_active) {
    lvx_map_c map(MAP_KIND_COLOR);
    map.submap = std::make_unique<test_submap_c>();
    std::vector<str_c> paths;
    int32_t position = 0;
    map.gather_paths(paths);
    map.relocate_paths(paths, position, false);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(position, 0);
    map.factor_block.set_int(MAP_ACTIVE, 1);
    map.gather_paths(paths);
    map.relocate_paths(paths, position, true);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_STREQ(paths[0].c_str(), "test path");
    EXPECT_EQ(position, 1);
}

}  // namespace
