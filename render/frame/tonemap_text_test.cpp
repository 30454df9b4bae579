/*
 * Checks the text form of a tonemap through write_group and read_group. written captures the
 * output as a string, read parses text and hands over its root group, and lens_map reaches a lens
 * map. Reading copies set 1 over set 0 and evaluates frame 0, so several tests change set 1 and
 * expect set 0 to follow. An all-default tonemap writes only three newlines per set, because its
 * blocks write no groups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/frame/tonemap.h"
#include "render/material/map.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"

namespace {

std::string written(const tonemap_c& tonemap) {
    return captured_file_output([&](std::FILE* f) { EXPECT_TRUE(tonemap.write_group(f)); });
}

void read(tonemap_c& tonemap, const std::string& text) {
    parsed_text_c parsed(text);
    EXPECT_TRUE(tonemap.read_group(parsed.root));
}

lvx_map_c& lens_map(tonemap_c& tonemap, int32_t set, int32_t value) {
    return *static_cast<lvx_map_c*>(tonemap.lens[set].custom_data(value));
}

// Compares the first plain_values values of two blocks as integers.
void expect_same_values(const pblock_c& a, const pblock_c& b, int32_t plain_values) {
    for (int32_t i = 0; i < plain_values; ++i)
        EXPECT_EQ(a.get_int(i), b.get_int(i)) << a.name << " value " << i;
}

TEST(tonemap_text, all_defaults_write_only_empty_lines_and_read_back_to_one_keyframe) {
    tonemap_c tonemap;
    const std::string text = written(tonemap);
    // Each set writes one newline before each of tone, post and lens, and no group follows any of
    // them.
    EXPECT_EQ(text, "\n\n\n\n\n\n");

    tonemap_c back;
    read(back, text);
    // read_group creates frame 0 before reading, so even text with no keys yields one key.
    ASSERT_EQ(back.keyframes.count, 1);
    const tonemap_keyframe_c* first = tonemap_c::keyframe_at(back.keyframes.first);
    EXPECT_EQ(first->frame, 0);
    EXPECT_FALSE(back.infotag);
    EXPECT_FALSE(back.histogram);
    const std::string again = written(back);
    // That created key is written back, so the second output has a keyframeDef for frame 0 after
    // the six newlines.
    EXPECT_EQ(again.rfind("\n\n\n\n\n\n\nkeyframeDef\n{\n\tframe 0\n\n\tlayer01Def\n", 0), 0u) << again;
    EXPECT_TRUE(again.ends_with("\t}\n}\n")) << again;
}

TEST(tonemap_text, a_lens_block_writes_its_group_once_anything_in_it_differs) {
    // Changes of the blending set: reading copies it over the main set.
    const struct {
        const char* what;
        void (*change)(tonemap_c&);
    } cases[] = {
        {"a plain value", [](tonemap_c& t) { t.lens[1].set_int(TONEMAP_LENS_USE_BLOOM, 1); }},
        {"an aperture map switched on",
         [](tonemap_c& t) { lens_map(t, 1, TONEMAP_LENS_APERTURE).factor_block.set_int(MAP_ACTIVE, 1); }},
        {"an obstacle map's path", [](tonemap_c& t) {
             lens_map(t, 1, TONEMAP_LENS_OBSTACLE).resource_block.set_text(MAP_PATH, "c:\\dust.png");
         }},
        {"another submap kind",
         [](tonemap_c& t) { lens_map(t, 1, TONEMAP_LENS_OBSTACLE).create_submap(SUBMAP_CHECKER); }},
    };
    for (const auto& c : cases) {
        tonemap_c tonemap;
        c.change(tonemap);
        const std::string text = written(tonemap);
        // Only set 1's lens differs, so the six newlines come first and its group starts at offset
        // 6.
        ASSERT_TRUE(text.starts_with("\n\n\n\n\n\nlens1Def\n{\n")) << c.what << ": " << text;
        const std::string group = text.substr(6);
        tonemap_c back;
        read(back, text);
        const std::string again = written(back);
        // After reading, set 0 is a copy of set 1, so the rewrite opens with set 0's three
        // newlines and then the same group named lens0Def.
        EXPECT_EQ(again.find("\n\n\n" + group.substr(0, 4) + "0" + group.substr(5)), 0u) << c.what << ": " << again;
        // Set 1 still writes its own group later in the text.
        EXPECT_NE(again.find(group), std::string::npos) << c.what;
    }
}

TEST(tonemap_text, keyframe_frames_from_files_stay_on_the_timeline) {
    tonemap_c tonemap;
    read(tonemap,
         "keyframeDef\n{\n\tframe -5\n}\n"
         "keyframeDef\n{\n\tframe 1500\n}\n"
         "keyframeDef\n{\n\tframe 2147483647\n}\n");
    std::vector<int32_t> frames;
    for (const list_node_t* node = tonemap.keyframes.first; node; node = node->next)
        frames.push_back(tonemap_c::keyframe_at(node)->frame);
    // Frame -5 clamps to 0, while 1500 and the int maximum both clamp to keyframe_last_frame and
    // land on one key.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, keyframe_last_frame}));
    int32_t first = 0, last = 0;
    // keyframe_range reports the span from frame 0 to keyframe_last_frame, inclusive.
    EXPECT_EQ(tonemap.keyframe_range(first, last), keyframe_last_frame + 1);
}

TEST(tonemap_text, round_trip_keeps_the_blending_set_keyframes_and_switches) {
    tonemap_c tonemap;
    tonemap.tone[0].set_int(TONE_BURN, 10);
    tonemap.tone[1].set_int(TONE_OPERATOR, TONEMAP_LINEAR);
    tonemap.tone[1].set_int(TONE_ISO_FILM, 400);
    tonemap.post[1].set_int(POST_KELVIN, 4100);
    tonemap.post[1].set_int(POST_SATURATION, -20);
    tonemap.lens[1].set_int(TONEMAP_LENS_USE_VIGNETTING, 0);
    lens_map(tonemap, 1, TONEMAP_LENS_APERTURE).factor_block.set_int(MAP_ACTIVE, 1);
    tonemap.find_or_create_keyframe(0)->layer(1, 1).set_float(LAYER_POWER, 10.0f);
    tonemap_keyframe_c* later = tonemap.find_or_create_keyframe(20);
    later->layer(1, 1).set_float(LAYER_POWER, 90.0f);
    // A yellow thumbnail shows whether keyframe images survive the round trip.
    later->thumbnail.fill(&img_yellow);
    tonemap.infotag = true;
    tonemap.histogram = true;
    const std::string text = written(tonemap);
    // Keyframes come after the blocks, followed by infotag and then histogram.
    EXPECT_TRUE(text.ends_with("\t}\n}\n\ninfotag\n\nhistogram\n")) << text;

    tonemap_c back;
    read(back, text);
    EXPECT_TRUE(back.infotag);
    EXPECT_TRUE(back.histogram);
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        // Set 1 as written, and set 0 a copy of it.
        expect_same_values(back.tone[s], tonemap.tone[1], 6);
        expect_same_values(back.post[s], tonemap.post[1], 6);
        // Seven lens values are compared as integers; the two maps are checked through active
        // below.
        expect_same_values(back.lens[s], tonemap.lens[1], 7);
        EXPECT_TRUE(lens_map(back, s, TONEMAP_LENS_APERTURE).active());
        EXPECT_FALSE(lens_map(back, s, TONEMAP_LENS_OBSTACLE).active());
        // Evaluated at frame 0: the first keyframe's values.
        EXPECT_FLOAT_EQ(back.current.layer(s, 1).get_float(LAYER_POWER), 10.0f);
    }
    ASSERT_EQ(back.keyframes.count, 2);
    const tonemap_keyframe_c* second = tonemap_c::keyframe_at(back.keyframes.last);
    EXPECT_EQ(second->frame, 20);
    EXPECT_FLOAT_EQ(second->layer(1, 1).get_float(LAYER_POWER), 90.0f);
    // The first thumbnail byte is the red component of yellow.
    EXPECT_EQ(second->thumbnail.buf()[0], img_yellow.r);

    // From here on set 0 equals set 1, and the text is a fixed point.
    const std::string second_text = written(back);
    tonemap_c third;
    read(third, second_text);
    // Writing the re-read tonemap reproduces the text exactly.
    EXPECT_EQ(written(third), second_text);
}

TEST(tonemap_text, set_1_replaces_set_0_and_absent_groups_keep_their_blocks) {
    tonemap_c tonemap;
    tonemap.tone[0].set_int(TONE_ISO_FILM, 800);
    tonemap.lens[0].set_int(TONEMAP_LENS_USE_VIGNETTING, 0);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    tonemap.post[1].set_int(POST_BLUE, -40);
    tonemap.current.master[0].set_float(MASTER_POWER_GAIN, 3.0f);
    // Only a tone1Def group is present, so the post and lens blocks keep their values.
    read(tonemap, "tone1Def\n{\n\tburn 40\n}\n");

    EXPECT_EQ(tonemap.tone[1].get_int(TONE_BURN), 40);
    EXPECT_EQ(tonemap.tone[1].get_int(TONE_ISO_FILM), 100);
    EXPECT_EQ(tonemap.post[1].get_int(POST_BLUE), -40);  // no post1Def: kept
    // Set 0's ISO 800 and vignetting switch are overwritten by the copy of set 1.
    expect_same_values(tonemap.tone[0], tonemap.tone[1], 6);
    expect_same_values(tonemap.post[0], tonemap.post[1], 6);
    expect_same_values(tonemap.lens[0], tonemap.lens[1], 7);
    // read_group rebuilds current from frame 0's key, so the master gain of 3 returns to 100.
    EXPECT_FLOAT_EQ(tonemap.current.master[0].get_float(MASTER_POWER_GAIN), 100.0f);
    // Constants wait for the next prepare.
    EXPECT_FLOAT_EQ(tonemap.prepared[0].exposure, 8.0f);
    EXPECT_FLOAT_EQ(tonemap.prepared[1].burn, 0.75f);
}

TEST(tonemap_text, keyframes_are_merged_by_frame) {
    tonemap_c tonemap;
    tonemap.find_or_create_keyframe(10)->layer(1, 0).set_float(LAYER_POWER, 5.0f);
    tonemap_keyframe_c* at_20 = tonemap.find_or_create_keyframe(20);
    at_20->layer(1, 0).set_float(LAYER_POWER, 7.0f);
    at_20->layer(1, 1).set_float(LAYER_RED, 30.0f);
    // The text holds a key for frame 20, a key with no frame, and a bare keyframeDef without a
    // body, which is skipped.
    read(tonemap,
         "keyframeDef\n{\n\tframe 20\n\tlayer11Def\n\t{\n\t\tgreen 50.0\n\t}\n}\n"
         "keyframeDef\n{\n\tlayer01Def\n\t{\n\t\tpower 1.0\n\t}\n}\n"
         "keyframeDef\n"
         "infotag\n");

    // Frames 10 and 20 existed before; read_group creates frame 0 itself and appends it last.
    ASSERT_EQ(tonemap.keyframes.count, 3);
    const list_node_t* node = tonemap.keyframes.first;
    EXPECT_EQ(tonemap_c::keyframe_at(node)->frame, 10);
    EXPECT_FLOAT_EQ(tonemap_c::keyframe_at(node)->layer(1, 0).get_float(LAYER_POWER), 5.0f);
    // The key for frame 20 is the same object, read into in place.
    EXPECT_EQ(tonemap_c::keyframe_at(node->next), at_20);
    EXPECT_FLOAT_EQ(at_20->layer(1, 0).get_float(LAYER_POWER), 7.0f);  // its group absent
    // Red returns to its default because layer11Def is present but does not contain it.
    EXPECT_FLOAT_EQ(at_20->layer(1, 1).get_float(LAYER_RED), 100.0f);  // group present, value not
    EXPECT_FLOAT_EQ(at_20->layer(1, 1).get_float(LAYER_GREEN), 50.0f);
    const tonemap_keyframe_c* at_0 = tonemap_c::keyframe_at(node->next->next);
    EXPECT_EQ(at_0->frame, 0);  // no "frame": frame 0
    EXPECT_FLOAT_EQ(at_0->layer(1, 0).get_float(LAYER_POWER), 1.0f);
    // current is evaluated at frame 0, where the key without a frame set power to 1.
    EXPECT_FLOAT_EQ(tonemap.current.layer(1, 0).get_float(LAYER_POWER), 1.0f);
    EXPECT_TRUE(tonemap.infotag);
    EXPECT_FALSE(tonemap.histogram);
}

}  // namespace
