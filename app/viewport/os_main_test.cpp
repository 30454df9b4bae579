// The drawing section inside a real engine on the ray-traced back end (the
// only one that starts here without Direct3D 9), with the program's
// document holding a sample scene. Windows only: the section is a client
// of the engine library.
#ifdef _WIN32

#include "app/viewport/os_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/doc.h"
#include "app/lx.h"
#include "foundation/image/img.h"
#include "ozmsdk_engine.h"
#include "render/engine/engine.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"
#include "testing/test_data_dir.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_testing.h"

namespace {

// Work handed to the engine thread as the tools and commands hand it.
struct call_action_t : lx_action_c {
    explicit call_action_t(std::function<void()> work) : work(std::move(work)) {}
    void get_name(char* out, int32_t size) const override {
        if (size > 0) out[0] = 0;
    }
    void execute() override { work(); }
    std::function<void()> work;
};

// The darkest and brightest grey levels of a picture.
std::pair<int32_t, int32_t> grey_range(const img_c& picture) {
    int32_t darkest = 255, brightest = 0;
    for (int32_t y = 0; y < picture.h(); ++y) {
        for (int32_t x = 0; x < picture.w(); ++x) {
            const uint8_t* p = picture.pixel_at(x, y);
            const int32_t grey = (p[0] + p[1] + p[2]) / 3;
            darkest = std::min(darkest, grey);
            brightest = std::max(brightest, grey);
        }
    }
    return {darkest, brightest};
}

// Frames, with a picture of the engine's window every half second, until
// one shows lit walls, floor and shadow (grey levels far apart: the path
// tracer's passes come slower on a busy machine) or the test's hang guard
// has passed; then the loop ends.
struct capturing_section_t : os_main_c {
    explicit capturing_section_t(lx_c* app) : os_main_c(app, nullptr) {}
    void transition() override {
        os_main_c::transition();
        const auto now = std::chrono::steady_clock::now();
        if (ended || now < next_look) return;
        next_look = now + std::chrono::milliseconds(500);
        captured = win32_capture_window(engine()->hwnd(), picture, true);
        const auto [darkest, brightest] = captured ? grey_range(picture) : std::pair<int32_t, int32_t>{0, 0};
        if (brightest - darkest <= 60 && hang_guard_left().count() > 0) return;
        ended = true;
        engine()->add_pending_cmd("exit");
    }
    std::chrono::steady_clock::time_point next_look = std::chrono::steady_clock::now();
    bool captured = false, ended = false;
    img_c picture;
};

// Adds the section in init, as the viewport's engine does; no Viewport page.
struct viewport_engine_t : ozmsdk_engine_c {
    explicit viewport_engine_t(lx_c* app, bool capturing = false) : app(app), capturing(capturing) {}
    bool init() override {
        section = capturing ? new capturing_section_t(app) : new os_main_c(app, nullptr);
        return add_section(section);
    }
    lx_c* app;
    bool capturing;
    os_main_c* section = nullptr;
};

std::string sample_scene(const char* relative) {
    std::string path =
        std::filesystem::absolute(std::filesystem::path(lvx_test_data_dir) / relative).generic_string();
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    return path;
}

void queue(lx_c& app, std::function<void()> work) {
    app.doc()->queue_action(std::make_unique<call_action_t>(std::move(work)));
}

}  // namespace

// The queued actions run on the engine thread inside the section's
// transition, which holds the player's lock: Fetch, called from one, must
// not take it again. It puts the player back on the scene's active camera
// after a move, in engine units.
TEST(ViewportSection, QueuedFetchRunsOnTheEngineThreadAndReturnsToTheActiveCamera) {
    win32_theme_c theme{nullptr};
    lx_c app(GetModuleHandleA(nullptr), nullptr, LX_UI_MODE_FULL);
    ASSERT_TRUE(app.document->open(sample_scene("scenes/outdoor/outdoor.lvx").c_str()));
    lvx_scene_c& scene = app.doc()->engine()->scene();
    ASSERT_NE(scene.current(), nullptr);
    const lvx_camera_c* camera = scene.current()->cameras[scene.current_camera];
    const pblock_c& rows = camera->blocks[CAMERA_BLOCK_POS];
    const float target_cm = camera->blocks[CAMERA_BLOCK_OPTICS].get_float(CAMERA_TARGET_DIST);

    win32_wnd_c parent;
    ASSERT_NE(make_test_popup(parent), nullptr);
    viewport_engine_t engine(&app);
    ozmsdk_vec3_c moved(0, 0, 0);
    int32_t fetches = 0;
    queue(app, [&] {
        engine.section->player.step(ozmsdk_vec3_c(0, 0, 100));
        moved = engine.section->player.pos();
    });
    queue(app, [&] {
        engine.section->exchange_camera(true);
        ++fetches;
        engine.add_pending_cmd("exit");
    });
    ASSERT_EQ(engine.ignition(test_instance(), 0, OZMSDK_HAL_RTRT, OZMSDK_SPEC_LOW, OZMSDK_MSAA_NONE, parent.hwnd),
              OZMSDK_IGNITION_OK);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(app.doc()->queued_actions(), 0);

    ozmsdkut_player_ve_c player = engine.section->player_copy();
    const double scale = 8192.0 / 200.0;
    EXPECT_NEAR(player.pos().x, rows.get_float(CAMERA_CAMX) * scale, 1e-3);
    EXPECT_NEAR(player.pos().y, rows.get_float(CAMERA_CAMY) * scale, 1e-3);
    EXPECT_NEAR(player.pos().z, rows.get_float(CAMERA_CAMZ) * scale, 1e-3);
    EXPECT_GT((moved - player.pos()).length(), 50.0f);  // the move happened and was undone
    EXPECT_EQ(player.target(), std::floor(target_cm * 0.4096f));
    EXPECT_EQ(player.mode(), ozmsdkut_player_ve_c::TRACK_FREE);
}

// A document without a scene, or whose active camera index names no
// camera, starts the viewport at the default view and draws its frames.
TEST(ViewportSection, WithoutACameraToFetchTheViewportStartsAtTheDefaultView) {
    for (const bool with_scene : {false, true}) {
        SCOPED_TRACE(with_scene ? "no camera at the active index" : "no scene");
        win32_theme_c theme{nullptr};
        lx_c app(GetModuleHandleA(nullptr), nullptr, LX_UI_MODE_FULL);
        if (with_scene) {
            ASSERT_TRUE(app.document->open(sample_scene("scenes/outdoor/outdoor.lvx").c_str()));
            app.doc()->engine()->scene().current_camera = 99;
        }
        win32_wnd_c parent;
        ASSERT_NE(make_test_popup(parent), nullptr);
        viewport_engine_t engine(&app);
        int32_t frames = 0;
        queue(app, [&] {
            ++frames;
            engine.add_pending_cmd("exit");
        });
        ASSERT_EQ(engine.ignition(test_instance(), 0, OZMSDK_HAL_RTRT, OZMSDK_SPEC_LOW, OZMSDK_MSAA_NONE, parent.hwnd),
                  OZMSDK_IGNITION_OK);
        EXPECT_EQ(frames, 1);
        ozmsdkut_player_ve_c player = engine.section->player_copy();
        EXPECT_NEAR(player.pos().x, -51.2f, 1e-3);
        EXPECT_NEAR(player.pos().y, -51.2f, 1e-3);
        EXPECT_NEAR(player.pos().z, 30.72f, 1e-3);
        EXPECT_EQ(player.target(), 40.0f);
    }
}

// Hold reads the player through its copy and writes the active camera's
// rows: metres, the axes, and the focus distance in whole centimetres of
// at least 1.
TEST(ViewportSection, HoldWritesTheViewportCameraIntoTheScene) {
    win32_theme_c theme{nullptr};
    lx_c app(GetModuleHandleA(nullptr), nullptr, LX_UI_MODE_FULL);
    ASSERT_TRUE(app.document->open(sample_scene("scenes/outdoor/outdoor.lvx").c_str()));
    lvx_scene_c& scene = app.doc()->engine()->scene();
    const lvx_camera_c* camera = scene.current()->cameras[scene.current_camera];

    os_main_c section(&app, nullptr);
    section.player.init(ozmsdk_vec3_c(40.96f, -81.92f, 4.096f), ozmsdk_vec3_c(0, 1, 0), 0.1f, 60);
    section.player.update();
    section.exchange_camera(false);
    const pblock_c& rows = camera->blocks[CAMERA_BLOCK_POS];
    const float expected[9] = {1, -2, 0.1f, 0, 1, 0, 1, 0, 0};  // looking along +Y, +X is to the right
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(rows.get_float(CAMERA_CAMX + i), expected[i], 1e-5) << i;
    EXPECT_EQ(camera->blocks[CAMERA_BLOCK_OPTICS].get_float(CAMERA_TARGET_DIST), 1.0f);
}

// Without Direct3D 9 the section hands its own copy of the document's scene
// to the path tracer, which shows it from the viewport camera: the window
// holds a picture of the room, not the empty background.
TEST(ViewportSection, OnTheRayTracedBackEndThePathTracerShowsTheDocumentsScene) {
    win32_theme_c theme{nullptr};
    lx_c app(GetModuleHandleA(nullptr), nullptr, LX_UI_MODE_FULL);
    ASSERT_TRUE(app.document->open(sample_scene("scenes/room/room.lvx").c_str()));
    win32_wnd_c parent;
    HWND shown = parent.create_window(test_instance(), nullptr, "viewport", 200, 150, OZMSDK_WND_POPUP_PLAIN);
    ASSERT_NE(shown, nullptr);
    SetWindowPos(shown, HWND_TOPMOST, 600, 40, 200, 150, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(50);
    viewport_engine_t engine(&app, true);
    ASSERT_EQ(engine.ignition(test_instance(), 0, OZMSDK_HAL_RTRT, OZMSDK_SPEC_LOW, OZMSDK_MSAA_NONE, shown),
              OZMSDK_IGNITION_OK);
    const img_c& picture = static_cast<capturing_section_t*>(engine.section)->picture;
    ASSERT_TRUE(static_cast<capturing_section_t*>(engine.section)->captured);
    ASSERT_GT(picture.w(), 0);
    picture.save((std::filesystem::current_path() / "viewport_rtrt_room.png").string().c_str(), 0);
    // Lit walls, floor and shadow: many grey levels, far apart.
    const auto [darkest, brightest] = grey_range(picture);
    EXPECT_GT(brightest - darkest, 60) << darkest << ".." << brightest;
}

#endif  // _WIN32
