#include "app/render_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/context.h"
#include "app/doc.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

TEST(RenderControl, commands_follow_the_render_state) {
    struct case_t {
        int32_t state;
        bool start, stop, force;
    };
    // starting (a mistaken Start can be stopped while it makes its frame),
    // running, aborted, finishing a frame (its outputs written, perhaps a
    // sequence's next frame to follow), idle
    const case_t cases[] = {
        {-1, false, true, false}, {1, false, true, true}, {-2, false, false, false},
        {-3, false, true, false}, {0, true, false, false},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(lx_render_can_start(c.state), c.start) << c.state;
        EXPECT_EQ(lx_render_can_stop(c.state), c.stop) << c.state;
        EXPECT_EQ(lx_render_can_force(c.state), c.force) << c.state;
    }
}

// A host holding a frame with samples in it, and a Start that records
// whether it asked.
class StartQuestion : public ::testing::Test {
protected:
    void fill(int32_t width, int32_t height) {
        ASSERT_TRUE(host.create_frame(width, height, nullptr));
        for (int32_t i = 0; i < 10; ++i) host.sample_done(1, 0, 0);
        ASSERT_EQ(host.frame()->total_samples(), 10u);
    }
    LX_START_RESULT start(bool answer) {
        return lx_render_start(doc, host, [this, answer] {
            ++questions;
            return answer;
        });
    }

    lx_context_c host;
    lx_doc_c doc{nullptr, &host, nullptr};
    int32_t questions = 0;
};

TEST_F(StartQuestion, small_pictures_are_cleared_without_asking) {
    struct extent_t {
        int32_t w, h;
    };
    // 24 in either direction, and the placeholder frame (24 x 24).
    for (const extent_t s : {extent_t{24, 100}, extent_t{100, 24}, extent_t{-1, -1}}) {
        fill(s.w, s.h);
        // No scene: the document refuses the render, but the frame is
        // emptied, on a thread of the host's.
        EXPECT_EQ(start(false), LX_START_FAILED) << s.w << " x " << s.h;
        EXPECT_EQ(questions, 0);
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
        EXPECT_EQ(host.frame()->total_samples(), 0u);
    }
}

TEST_F(StartQuestion, a_larger_picture_is_kept_unless_the_user_agrees) {
    fill(25, 25);
    const img_c* shown = host.display_image();
    EXPECT_EQ(start(false), LX_START_KEPT);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(host.frame()->total_samples(), 10u);
    EXPECT_EQ(host.display_image(), shown);
    EXPECT_TRUE(doc.idle());

    EXPECT_EQ(start(true), LX_START_FAILED);
    EXPECT_EQ(questions, 2);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    EXPECT_EQ(host.frame()->total_samples(), 0u);

    // Without anyone to ask, the frame buffer is kept.
    fill(25, 25);
    EXPECT_EQ(lx_render_start(doc, host, nullptr), LX_START_KEPT);
    EXPECT_EQ(host.frame()->total_samples(), 10u);
}

class StartScene : public temp_folder_test {};

TEST_F(StartScene, start_renders_a_loaded_scene_to_its_end) {
    const std::filesystem::path from = std::filesystem::path(lvx_test_data_dir) / "scenes" / "outdoor";
    std::filesystem::create_directories(root / "frames");
    for (const char* file : {"outdoor.lvx", "frames/frame_000_00.bin"})
        std::filesystem::copy_file(from / file, root / file);
    trace_lines_c trace;
    std::atomic<int32_t> ticks{1000};
    lx_context_c host;
    host.set_tick_source([&ticks] { return ++ticks; });
    lx_doc_c doc(nullptr, &host, &trace);
    ASSERT_TRUE(doc.open(at("outdoor.lvx").c_str())) << trace.text();
    lvx_scene_c& scene = doc.engine()->scene();
    make_quick_render(scene);

    int32_t questions = 0;
    auto ask = [&questions] { return ++questions, true; };
    // Nothing shown yet: no question.
    ASSERT_EQ(lx_render_start(doc, host, ask), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(host.finished());
    EXPECT_GT(host.frame()->total_samples(), 0u);

    // The finished 64 x 48 picture is asked about; kept, nothing starts.
    EXPECT_EQ(lx_render_start(doc, host, [&questions] { return ++questions, false; }), LX_START_KEPT);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(doc.idle());
}

TEST(RenderControl, the_kernel_row_picks_one_of_the_two_kernels) {
    lvx_scene_c scene;
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {-5, 0}, {INT32_MAX, 1}, {INT32_MIN, 0}};
    for (const auto& [stored, index] : cases) {
        scene.render_block.set_int(RENDER_KERNEL, stored);
        EXPECT_EQ(lx_kernel_index(scene.render_block), index) << stored;
        EXPECT_EQ(lx_kernel_block(scene), &scene.kernels[index]->settings) << stored;
    }
    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    EXPECT_STREQ(lx_kernel_block(scene)->name, "toon");
}

}  // namespace
