// These tests start render threads: the engine's workers, the start and the
// stop threads of the preview.
#include "render/editors/material_preview_render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "render/material/layer_basic.h"
#include "render/material/material.h"
#include "render/scene/colour_layer_testing.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

TEST(material_preview_status, passes_in_tenths_and_the_running_time) {
    EXPECT_STREQ(material_preview_status(0, 0).c_str(), "Passes: 0.0  ::  Running time: 00h 00m 00s");
    EXPECT_STREQ(material_preview_status(57, 3723400).c_str(), "Passes: 5.7  ::  Running time: 01h 02m 03s");
}

TEST(material_test_room_path, numbers_the_rooms_from_one) {
    const str_c path = material_test_room_path("c:\\data\\editor\\", 2);
#ifdef _WIN32
    EXPECT_STREQ(path.c_str(), "c:\\data\\editor\\testroom03\\scene.lvx");
#else
    EXPECT_STREQ(path.c_str(), "c:/data/editor/testroom03/scene.lvx");
#endif
}

class material_preview_render_test : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        lvx_scene_c room;
        build_room_scene(room);  // "Walls", its first material, is what the room wears
        trace_lines_c log;
        ASSERT_TRUE(room.save((root / "testroom01" / "scene.lvx").string().c_str(), &log, SAVE_GEOMETRY_ALL))
            << log.text();
        add_colour_layer(edited, 0x2020E0);  // red, as 0x00BBGGRR
        edited.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_PASSES, 1);
        edited.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_THREADS, 2);
        target.create(material_preview_size, material_preview_size, OZMSDK_IMG_FORMAT_RGB8);
        preview.host.state_changed = [this](int32_t state) {
            if (state == RENDER_STATE_IDLE) idles.fetch_add(1);
        };
    }

    // The render ends by itself; a long wait means it never would.
    bool wait_idle() {
        const int32_t awaited = ++renders;
        const auto give_up = std::chrono::steady_clock::now() + hang_guard_left();
        while (std::chrono::steady_clock::now() < give_up) {
            if (idles.load() == awaited) {
                preview.wait_threads();
                return preview.state() == RENDER_STATE_IDLE;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    material_c edited;
    img_c target;
    trace_lines_c log;
    material_preview_render_c preview{&log};
    std::atomic<int32_t> idles{0};
    int32_t renders = 0;
};

TEST_F(material_preview_render_test, renders_the_passes_and_stops_by_itself) {
    ASSERT_TRUE(preview.start(edited, root.string().c_str(), target));
    ASSERT_TRUE(wait_idle());
    // The passes row's least, 2: exactly those samples, every one whole.
    const uint64_t limit = 2ull * material_preview_size * material_preview_size;
    EXPECT_EQ(preview.host.samples(), limit);
    EXPECT_EQ(preview.host.supersampling(), 1);
    EXPECT_EQ(preview.host.progress.load(), 0);  // the bar returns to 0 after the stop
    EXPECT_EQ(preview.loaded_room(), 0);

    // Not black, and redder than it is blue: the room wears the copy.
    int64_t red = 0, blue = 0;
    for (int32_t y = 0; y < target.h(); ++y)
        for (int32_t x = 0; x < target.w(); ++x) {
            const uint8_t* p = target.pixel_at(x, y);
            blue += p[0];
            red += p[2];
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(red, blue);
    EXPECT_EQ(preview.scene()->materials[0]->layer_count(), 1);
}

TEST_F(material_preview_render_test, loads_a_room_once_and_reports_one_it_cannot_load) {
    ASSERT_TRUE(preview.start(edited, root.string().c_str(), target));
    ASSERT_TRUE(wait_idle());
    // The same room again renders from what is loaded: its file may be gone.
    std::filesystem::remove_all(root / "testroom01");
    ASSERT_TRUE(preview.start(edited, root.string().c_str(), target));
    ASSERT_TRUE(wait_idle());

    edited.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_ROOM, 2);
    EXPECT_FALSE(preview.start(edited, root.string().c_str(), target));
    EXPECT_EQ(preview.state(), RENDER_STATE_IDLE);
    EXPECT_EQ(preview.loaded_room(), -1);
    EXPECT_STREQ(preview.start_error().c_str(), "Test room 3 could not be loaded");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("testroom03"), std::string::npos) << log.lines[0];
}

}  // namespace
