// The Blending page's saves after a render of a sample scene: the files an
// animation and the keyframes give, and the blend each image carries.

#include "app/blending_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "foundation/image/img.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

// Each test starts from the outdoor sample scene, rendered once with a single bidirectional pass,
// and from an emptied temporary folder, so files() lists only what the save under test writes.
class BlendingSave : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        // Each read of the clock moves it on by one tick, so the host's timing never depends on
        // the wall clock.
        host.set_tick_source([this] { return ++ticks; });
        host.attach(&engine, at("scene.lvx").c_str(), &trace);
        lvx_scene_c& scene = engine.scene();
        const std::filesystem::path sample = std::filesystem::path(lvx_test_data_dir) / "scenes/outdoor/outdoor.lvx";
        ASSERT_TRUE(scene.load(sample.string().c_str(), &trace)) << trace.text();
        make_quick_render(scene);
        // The bidirectional kernel renders light layers, which the blend mixes.
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
        // One pass keeps the render short; the wait below then lasts only until the host is idle
        // again.
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->limit_passes(1);
        engine.start(at("").c_str(), &trace, &host);
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
        ASSERT_EQ(trace.error_count, 0) << trace.text();
        // The render's own outputs are removed, so each test's file list starts empty.
        for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry);
    }

    // Keyframes at 10 (the master gain low) and 40 (high).
    void two_keyframes() {
        tonemap_c& tonemap = engine.scene().tonemap;
        tonemap.clear_keyframes();
        tonemap.find_or_create_keyframe(10)->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 20.0f);
        tonemap.find_or_create_keyframe(40)->master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 100.0f);
    }

    // Sorted, so the comparisons below do not depend on the order the directory lists its entries
    // in.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The mean over pixels of the first three channels summed; a failed load leaves no pixels, and
    // the max keeps the division from being by zero, giving 0.
    double brightness(const std::string& name) const {
        img_c image;
        EXPECT_TRUE(image.load(at(name).c_str())) << name;
        double sum = 0;
        for (int32_t y = 0; y < image.h(); ++y)
            for (int32_t x = 0; x < image.w(); ++x)
                for (int c = 0; c < 3; ++c) sum += image.pixel_at(x, y)[c];
        return sum / std::max(1, image.w() * image.h());
    }

    // The save's own copy of the scene's tonemapping.
    bool save(BLENDING_SAVE_MODE mode, trace_c& log) {
        // Copied afresh on each call, so the test can read what the save did to its copy while the
        // scene's tonemap is left alone.
        lx_copy_for_save(engine.scene().tonemap, sets);
        return lx_save_blending(host, sets, at("scene.lvx").c_str(), mode, log);
    }

    // Atomic because the tick source is called from wherever the host reads its clock, including
    // worker 0's samples.
    std::atomic<int32_t> ticks{0};
    tonemap_c sets;
    trace_lines_c trace;
    lvx_engine_c engine;
    // No view, so the host uses its null view; blending is on, so it builds the blending thumbnail
    // the save needs.
    lx_context_c host{nullptr, true};
};

// Keyframes 10 and 40 give 31 frames, 010 to 040; gain 33 in both sets beforehand shows the
// scene's state survives the save.
TEST_F(BlendingSave, an_animation_saves_every_frame_between_the_keyframes) {
    two_keyframes();
    for (int32_t set : {TONEMAP_SET_MAIN, TONEMAP_SET_BLENDING})
        engine.scene().tonemap.current.master[set].set_float(MASTER_POWER_GAIN, 33.0f);
    trace_lines_c log;
    ASSERT_TRUE(save(BLENDING_SAVE_ANIMATION, log)) << log.text();
    std::vector<std::string> expected;
    // Frames are named with three digits: frame 10 becomes output_010.tga.
    for (int n = 10; n <= 40; ++n) expected.push_back("output_0" + std::to_string(n) + ".tga");
    EXPECT_EQ(files(), expected);
    EXPECT_NE(log.text().find("Saving 31 animation frames"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Animation frame 040..."), std::string::npos);
    EXPECT_NE(log.text().find("Done! - 0 error(s), 0 warning(s)"), std::string::npos);
    // The blend eases from the dim key to the bright one.
    const double at10 = brightness("output_010.tga"), at25 = brightness("output_025.tga"),
                 at40 = brightness("output_040.tga");
    // A margin of 5 asks for a clear rise, not a rounding difference.
    EXPECT_LT(at10 + 5, at25);
    EXPECT_LT(at25 + 5, at40);
    // The copy's main set ends as the last image's blend; the scene's
    // state is as it was.
    EXPECT_FLOAT_EQ(sets.current.master[TONEMAP_SET_MAIN].get_float(MASTER_POWER_GAIN), 100.0f);
    for (int32_t set : {TONEMAP_SET_MAIN, TONEMAP_SET_BLENDING})
        EXPECT_FLOAT_EQ(engine.scene().tonemap.current.master[set].get_float(MASTER_POWER_GAIN), 33.0f);
}

// Two keyframes give two files numbered by their order, 000 and 001, each developed at its own
// frame's gain, 20 then 100.
TEST_F(BlendingSave, keyframes_are_numbered_from_zero_and_evaluated_at_their_frames) {
    two_keyframes();
    trace_lines_c log;
    ASSERT_TRUE(save(BLENDING_SAVE_KEYFRAMES, log)) << log.text();
    EXPECT_EQ(files(), (std::vector<std::string>{"output_000.tga", "output_001.tga"}));
    EXPECT_NE(log.text().find("Saving 2 keyframes"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Keyframe 001..."), std::string::npos);
    EXPECT_LT(brightness("output_000.tga") + 5, brightness("output_001.tga"));
}

// Keyframes at 0 and INT32_MAX span INT32_MAX + 1 = 2147483648 frames, more than int32 holds; the
// save must fail and write nothing.
TEST_F(BlendingSave, an_animation_longer_than_the_timeline_is_refused) {
    tonemap_c& tonemap = engine.scene().tonemap;
    tonemap.clear_keyframes();
    tonemap.find_or_create_keyframe(0);
    tonemap.find_or_create_keyframe(INT32_MAX);
    trace_lines_c log;
    EXPECT_FALSE(save(BLENDING_SAVE_ANIMATION, log));
    EXPECT_NE(log.text().find("error: The keyframes span 2147483648 frames; the timeline holds 1001"),
              std::string::npos)
        << log.text();
    EXPECT_TRUE(files().empty());
}

}  // namespace
