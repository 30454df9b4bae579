/*
 * Tests the tonemap file round trip: the exact text written for defaults, an import that spreads
 * changed values and merges keyframes into a scene, and failures that leave the tonemap or the old
 * file untouched.
 */
#include "app/tonemap_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/frame/tonemap.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"

namespace {

class TonemapFile : public temp_folder_test {};

// Walks the keyframe list in list order, so comparisons check the order as well as the frames.
std::vector<int32_t> keyframe_frames(const tonemap_c& tonemap) {
    std::vector<int32_t> frames;
    for (const list_node_t* node = tonemap.keyframes.first; node; node = node->next)
        frames.push_back(tonemap_c::keyframe_at(node)->frame);
    return frames;
}

TEST_F(TonemapFile, all_defaults_write_the_nine_header_lines_and_six_empty_lines) {
    tonemap_c tonemap;
    ASSERT_TRUE(lx_export_tonemap(tonemap, at("look.ini").c_str()));
    EXPECT_EQ(without_cr(read("look.ini")),
              "/////////////////////////////\n"
              "//        LUMIVEXON        //\n"
              "//        Quorvane         //\n"
              "//-------------------------//\n"
              "//     www.example.com     //\n"
              "/////////////////////////////\n"
              "\n"
              "LVXVersion 256\n"
              "\n"
              "\n\n\n\n\n\n");
    // Turning on only the histogram switch adds one bare "histogram" line after the empty ones.
    tonemap.histogram = true;
    ASSERT_TRUE(lx_export_tonemap(tonemap, at("look.ini").c_str()));
    EXPECT_TRUE(without_cr(read("look.ini")).ends_with("LVXVersion 256\n\n\n\n\n\n\n\n\nhistogram\n"));
}

TEST_F(TonemapFile, import_takes_every_changed_value_and_merges_keyframes_by_frame) {
    tonemap_c source;
    source.tone[1].set_int(TONE_OPERATOR, TONEMAP_LINEAR);
    source.tone[1].set_int(TONE_GAMMA, 180);
    source.post[1].set_int(POST_KELVIN, 4100);
    source.lens[1].set_int(TONEMAP_LENS_USE_BLOOM, 1);
    // Keyframes at 5 and 20 go into the file; the scene below already holds 20 and 40.
    source.find_or_create_keyframe(5)->layer(TONEMAP_SET_BLENDING, 2).set_float(LAYER_POWER, 12.0f);
    source.find_or_create_keyframe(20)->layer(TONEMAP_SET_BLENDING, 2).set_float(LAYER_POWER, 34.0f);
    source.infotag = true;
    ASSERT_TRUE(lx_export_tonemap(source, at("look.ini").c_str()));

    tonemap_c scene;
    scene.find_or_create_keyframe(20)->layer(TONEMAP_SET_BLENDING, 2).set_float(LAYER_POWER, 56.0f);
    scene.find_or_create_keyframe(40)->layer(TONEMAP_SET_BLENDING, 2).set_float(LAYER_POWER, 78.0f);
    ASSERT_TRUE(lx_import_tonemap(scene, at("look.ini").c_str()));

    // Only set 1 of the source was changed, yet after import every set must carry those values.
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        EXPECT_EQ(scene.tone[s].get_int(TONE_OPERATOR), TONEMAP_LINEAR) << s;
        EXPECT_EQ(scene.tone[s].get_int(TONE_GAMMA), 180) << s;
        EXPECT_EQ(scene.post[s].get_int(POST_KELVIN), 4100) << s;
        EXPECT_EQ(scene.lens[s].get_int(TONEMAP_LENS_USE_BLOOM), 1) << s;
    }
    EXPECT_TRUE(scene.infotag);
    EXPECT_FALSE(scene.histogram);
    // Frames already in the scene keep their place and take the file's values (20 goes from 56 to
    // 34). The file's new frames 0 and 5 follow, and 40, absent from the file, keeps 78.
    EXPECT_EQ(keyframe_frames(scene), (std::vector<int32_t>{20, 40, 0, 5}));
    EXPECT_FLOAT_EQ(scene.find_keyframe(5)->layer(TONEMAP_SET_BLENDING, 2).get_float(LAYER_POWER), 12.0f);
    EXPECT_FLOAT_EQ(scene.find_keyframe(20)->layer(TONEMAP_SET_BLENDING, 2).get_float(LAYER_POWER), 34.0f);
    EXPECT_FLOAT_EQ(scene.find_keyframe(40)->layer(TONEMAP_SET_BLENDING, 2).get_float(LAYER_POWER), 78.0f);
}

TEST_F(TonemapFile, files_that_cannot_be_read_change_nothing) {
    tonemap_c tonemap;
    tonemap.tone[1].set_int(TONE_GAMMA, 150);
    tonemap.find_or_create_keyframe(30);
    // The first block's brace is never closed, so the whole parse fails and neither gamma 300 nor
    // frame 7 may reach the tonemap.
    const std::string broken = write("broken.ini", "tone1Def\n{\n\tgamma 300\n\nkeyframeDef\n{\n\tframe 7\n}\n");
    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"not inic text", broken}, {"missing", at("none.ini")}};
    for (const auto& c : cases) {
        EXPECT_FALSE(lx_import_tonemap(tonemap, c.path.c_str())) << c.what;
        EXPECT_EQ(tonemap.tone[1].get_int(TONE_GAMMA), 150) << c.what;
        EXPECT_EQ(keyframe_frames(tonemap), std::vector<int32_t>{30}) << c.what;
    }
    // A missing folder means the file cannot be created, so the export fails.
    EXPECT_FALSE(lx_export_tonemap(tonemap, at("no/such/folder/look.ini").c_str()));
}

TEST_F(TonemapFile, a_failed_save_keeps_the_old_file) {
    tonemap_c tonemap;
    const std::string path = at("look.ini");
    str_c why;
    expect_failed_saves_keep_the_old_file(path, [&] { return lx_export_tonemap(tonemap, path.c_str(), &why); });
    // why must hold the save's reason in the wording for a failed write.
    EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + failing_write_words() + ")");
#ifndef _WIN32
    // The lambda returns "saved" on success or else the reason text, so the helper can check what
    // a write stopped by a file size limit reports.
    expect_a_file_size_limit_named([&] {
        str_c reason;
        return std::string(lx_export_tonemap(tonemap, path.c_str(), &reason) ? "saved" : reason.c_str());
    });
#endif
}

}  // namespace
