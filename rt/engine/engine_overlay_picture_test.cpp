// The engine's own drawing on the ray-traced back end's window: a helper
// line and a line of HUD text over the render of a sample scene, captured
// from the screen.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "render/scene/scene.h"
#include "rt/engine/ozm_engine.h"
#include "rt/hal/hal_wnd.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "testing/test_data_dir.h"
#include "ui/window_capture.h"
#include "ui/wnd_testing.h"

namespace {

constexpr int32_t window_w = 320, window_h = 240;

struct overlay_section_t : os_section_c {
    void render_frame() override {
        const std::string path = (std::filesystem::path(lvx_test_data_dir) / "scenes" / "room" / "room.lvx").string();
        if (auto* back_end = dynamic_cast<hal_rtrt_c*>(engine->hal))
            back_end->sync_scene([&](lvx_scene_c& scene, trace_c* log) { scene.load(path.c_str(), log); },
                                 engine->camera, sizeof engine->camera);
        // The engine's view-projection is the identity here, so the line
        // runs in clip space: y -0.5 is three quarters down the window.
        engine->helper->begin_lines(0, 1, 0, 1, false);
        engine->helper->draw_line({-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f});
        engine->helper->end_lines();
    }
    // 64-unit cells at (256, 192) of the 1024 x 768 screen: 20 pixels at
    // (80, 60) of the window.
    void render_hud() override {
        const float red[4] = {1, 0, 0, 1};
        engine->render_text(256, 192, "MMMM", 64, 64, red);
    }
    void transition() override {
        if (++frames < 3) return;
        captured = win32_capture_window(engine->hal_wnd->hwnd, picture, true);
        engine->console->execute_text("exit");
    }
    int frames = 0;
    bool captured = false;
    img_c picture;
};

// A shown top-level window to embed the engine's window in, so that the
// screen holds its pixels at the size asked for.
HWND make_shown_parent(win32_wnd_c& parent, int32_t width, int32_t height) {
    HWND window = parent.create_window(test_instance(), nullptr, "overlay", width, height, OZMSDK_WND_POPUP_PLAIN);
    if (!window) return nullptr;
    SetWindowPos(window, HWND_TOPMOST, 600, 40, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(50);
    return window;
}

struct overlay_engine_t : ozm_engine_c {
    bool init() override {
        section = new overlay_section_t;
        return os->add_section("Overlay", this, section) == 0;
    }
    overlay_section_t* section = nullptr;
};

TEST(EngineOverlayPicture, HelperLinesAndTextOverTheRayTracedRender) {
    win32_wnd_c parent;
    ASSERT_NE(make_shown_parent(parent, window_w + 40, window_h + 40), nullptr);
    ozmsdk_engine_params_t record{};
    record.hinstance = test_instance();
    record.hwnd = parent.hwnd;
    record.width = window_w;
    record.height = window_h;
    record.window_mode = 2;
    record.hal = OZMSDK_HAL_RTRT;
    record.hud_flags = ENGINE_HUD_NO_DECALS | ENGINE_HUD_NO_AXES;
    overlay_engine_t engine;
    trace_null_c log;
    ASSERT_TRUE(engine.ignition(log, record));
    // The resources were built on the back end before the first frame.
    EXPECT_GE(engine.res.shd_color, 0);
    EXPECT_GE(engine.res.tex_uvgrid, 0);
    overlay_section_t& section = *engine.section;
    ASSERT_TRUE(section.captured);
    const img_c& shown = section.picture;
    ASSERT_EQ(shown.w(), window_w);
    ASSERT_EQ(shown.h(), window_h);
    const std::string written = (std::filesystem::current_path() / "engine_overlay.png").string();
    shown.save(written.c_str(), 0);

    const auto is = [&](int32_t x, int32_t y, int r, int g, int b) {
        const uint8_t* p = shown.pixel_at(x, y);
        return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
    };
    // The green line from x 80 to 240 on row 180 (one row either way for rounding).
    int green_columns = 0;
    for (int32_t x = 90; x < 230; ++x) {
        bool found = false;
        for (int32_t y = 179; y <= 181; ++y) found = found || is(x, y, 0, 255, 0);
        green_columns += found;
    }
    EXPECT_GE(green_columns, 130);
    for (int32_t x = 0; x < 60; ++x) EXPECT_FALSE(is(x, 180, 0, 255, 0)) << "left of the line " << x;
    // The text: red glyph pixels inside the four cells (15 pixels apart,
    // 20 wide), their black shadow beside them, and no red outside.
    int red_inside = 0, black_inside = 0, red_outside = 0;
    for (int32_t y = 0; y < window_h; ++y) {
        for (int32_t x = 0; x < window_w; ++x) {
            const bool inside = x >= 80 && x < 146 && y >= 60 && y < 81;
            if (is(x, y, 255, 0, 0)) (inside ? red_inside : red_outside) += 1;
            if (inside && is(x, y, 0, 0, 0)) ++black_inside;
        }
    }
    EXPECT_GE(red_inside, 60);
    EXPECT_GE(black_inside, 10);
    EXPECT_EQ(red_outside, 0);
}

}  // namespace

#endif
