/*
 * Tests how a keyframe is written to and read from text. written() captures the output of
 * write_group. make_distinct changes blending-set values of several kinds, the transition map
 * switch, the master gain and the thumbnail, and it also changes the main set, which must not
 * appear in the text. The tests check the exact layout of the text, that reading restores only
 * what was written, how a partial group is loaded, and that the id and thumbnail_due are renewed
 * on each read.
 */
#include "render/frame/tonemap_keyframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render/material/map.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"

namespace {

lvx_map_c& transition_map(tonemap_keyframe_c& keyframe, int32_t set, int32_t layer) {
    // The transition curve lives in the layer's custom data as an lvx_map_c.
    return *static_cast<lvx_map_c*>(keyframe.layer(set, layer).custom_data(LAYER_MAP));
}

std::string written(const tonemap_keyframe_c& keyframe) {
    return captured_file_output([&](std::FILE* f) { keyframe.write_group(f); });
}

// A keyframe whose blending set and thumbnail differ from the defaults in
// ways each part of the text must carry.
void make_distinct(tonemap_keyframe_c& keyframe) {
    keyframe.layer(1, 0).set_float(LAYER_POWER, 50.0f);
    keyframe.layer(1, 9).set_text(LAYER_LABEL, "Lamp");
    keyframe.layer(1, 9).set_int(LAYER_ACTIVE, 0);
    keyframe.layer(1, 4).set_int(LAYER_KELVIN, 3100);
    keyframe.layer(1, 2).set_int(LAYER_LENGTH, 12);
    transition_map(keyframe, 1, 2).factor_block.set_int(MAP_ACTIVE, 1);
    keyframe.master[1].set_float(MASTER_POWER_GAIN, 80.0f);
    // These are main-set changes: the written text must carry none of them, and a keyframe read
    // back must keep the main defaults.
    keyframe.layer(0, 0).set_float(LAYER_POWER, 25.0f);
    keyframe.master[0].set_float(MASTER_POWER_GAIN, 5.0f);
    // Two boxes of different colours keep the thumbnail from being uniform, so a lost or shifted
    // pixel shows.
    const int32_t red_box[4] = {0, 0, 31, 20};
    keyframe.thumbnail.fill_rect(red_box, &img_red);
    const int32_t blue_box[4] = {10, 40, 63, 63};
    keyframe.thumbnail.fill_rect(blue_box, &img_blue);
}

TEST(tonemap_keyframe, text_holds_the_frame_the_blending_set_and_the_thumbnail) {
    tonemap_keyframe_c keyframe(7);
    make_distinct(keyframe);
    const std::string text = written(keyframe);

    // The text must start with the frame line, a blank line and layer 0 of the blending set, named
    // layer01 (layer digit 0, set digit 1). Its power of 50 is written with five decimals and
    // comes before its Map group.
    EXPECT_EQ(text.rfind("\tframe 7\n\n\tlayer01Def\n\t{\n\t\tpower 50.00000\n\t\tMap\n\t\t{\n", 0), 0u) << text;
    size_t at = 0;
    for (int32_t l = 0; l < tonemap_layer_count; ++l) {
        // Each of the ten blending layer blocks must follow a blank line, in layer order; at moves
        // past each match so the order is enforced.
        const size_t found = text.find("\n\n\tlayer" + std::to_string(l) + "1Def\n\t{\n", at);
        ASSERT_NE(found, std::string::npos) << l;
        at = found + 1;
    }
    // After the last layer come the master block with its gain of 80 and then the thumbnail group.
    EXPECT_NE(text.find("\t}\n\tmasterDef\n\t{\n\t\tpower_gain 80.00000\n\t}\n\n\tditherDef\n\t{\n", at),
              std::string::npos);
    // No main-set block name and no main-set power of 25 may appear.
    EXPECT_EQ(text.find("layer00Def"), std::string::npos);
    EXPECT_EQ(text.find("power 25.0"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\t}\n");
}

TEST(tonemap_keyframe, reading_restores_the_blending_set_and_thumbnail_only) {
    tonemap_keyframe_c keyframe(7);
    make_distinct(keyframe);
    // write_group writes only the body, so the test wraps it in the group's name and braces as a
    // caller would.
    parsed_text_c parsed("keyframeDef\n{\n" + written(keyframe) + "}\n");
    const inic_group_c* body = parsed.root.get_group("keyframeDef", 0);
    ASSERT_NE(body, nullptr);

    tonemap_keyframe_c back(7);
    EXPECT_TRUE(back.read_group(*body));
    EXPECT_FLOAT_EQ(back.layer(1, 0).get_float(LAYER_POWER), 50.0f);
    EXPECT_STREQ(back.layer(1, 9).text(LAYER_LABEL), "Lamp");
    EXPECT_EQ(back.layer(1, 9).get_int(LAYER_ACTIVE), 0);
    EXPECT_EQ(back.layer(1, 4).get_int(LAYER_KELVIN), 3100);
    EXPECT_EQ(back.layer(1, 2).get_int(LAYER_LENGTH), 12);
    EXPECT_TRUE(back.transition_active(1, 2));
    EXPECT_FALSE(back.transition_active(1, 3));
    EXPECT_FLOAT_EQ(back.master[1].get_float(MASTER_POWER_GAIN), 80.0f);
    EXPECT_EQ(std::memcmp(back.thumbnail.buf(), keyframe.thumbnail.buf(), 64 * 64 * 3), 0);
    // The main set is not stored.
    EXPECT_FLOAT_EQ(back.layer(0, 0).get_float(LAYER_POWER), 100.0f);
    EXPECT_FLOAT_EQ(back.master[0].get_float(MASTER_POWER_GAIN), 100.0f);
    // Writing the read keyframe gives the same text back, so nothing written is lost on reading.
    EXPECT_EQ(written(back), written(keyframe));
}

TEST(tonemap_keyframe, absent_groups_keep_their_blocks_present_ones_reset_missing_values) {
    tonemap_keyframe_c keyframe(3);
    make_distinct(keyframe);
    keyframe.layer(1, 0).set_float(LAYER_RED, 7.0f);
    const std::string pixels(reinterpret_cast<const char*>(keyframe.thumbnail.buf()), 64 * 64 * 3);

    // This group holds only the green value of the blending set's layer 0.
    parsed_text_c parsed("layer01Def\n{\n\tgreen 20.0\n}\n");
    keyframe.read_group(parsed.root);
    EXPECT_FLOAT_EQ(keyframe.layer(1, 0).get_float(LAYER_GREEN), 20.0f);
    // In the block that is present, red and power return to 100 although they were set to 7 and
    // 50, so values missing from a present block are reset. Blocks, master and thumbnail absent
    // from the group keep their values.
    EXPECT_FLOAT_EQ(keyframe.layer(1, 0).get_float(LAYER_RED), 100.0f);
    EXPECT_FLOAT_EQ(keyframe.layer(1, 0).get_float(LAYER_POWER), 100.0f);
    EXPECT_STREQ(keyframe.layer(1, 9).text(LAYER_LABEL), "Lamp");
    EXPECT_FLOAT_EQ(keyframe.master[1].get_float(MASTER_POWER_GAIN), 80.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(keyframe.thumbnail.buf()), pixels.size()), pixels);
}

// Keyframes are told apart by an id of their own, never 0 nor taken again,
// also by a keyframe made where a deleted one was; a keyframe read anew
// from a group is another one, whose thumbnail is due again (its picture
// was developed from another frame), as a new keyframe's is.
TEST(tonemap_keyframe, each_keyframe_and_each_read_has_an_id_of_its_own) {
    auto first = std::make_unique<tonemap_keyframe_c>(5);
    const uint64_t deleted = first->id();
    EXPECT_NE(deleted, 0u);
    // Deleting the first keyframe before making another at frame 5 checks that its id is not
    // reused.
    first.reset();
    const tonemap_keyframe_c same_frame(5);
    tonemap_keyframe_c other(6);
    EXPECT_NE(same_frame.id(), deleted);
    EXPECT_NE(other.id(), same_frame.id());
    const uint64_t before = other.id();
    EXPECT_TRUE(other.thumbnail_due);
    other.thumbnail_due = false;  // developed
    parsed_text_c parsed("layer01Def\n{\n\tgreen 20.0\n}\n");
    // Reading even this small group gives a new id and sets thumbnail_due again.
    other.read_group(parsed.root);
    EXPECT_NE(other.id(), before);
    EXPECT_NE(other.id(), same_frame.id());
    EXPECT_TRUE(other.thumbnail_due);
}

}  // namespace
