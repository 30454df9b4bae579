// The ray-traced preview's window on the desktop: a sample scene rendered
// through the back end into the window, captured from the screen and held
// against the converged reference of the same scene.
#ifdef _WIN32

#include "rt/hal/rtrt/hal_wnd_rtrt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/image/img.h"
#include "render/scene/scene.h"
#include "rt/hal/hal_wnd_testing.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/rtrt_context.h"
#include "rt/scene/camera.h"
#include "testing/hang_guard.h"
#include "testing/image_difference.h"
#include "testing/test_data_dir.h"
#include "ui/window_capture.h"
#include "ui/wnd_testing.h"

namespace {

// A shown top-level window to embed the preview in, so the screen holds
// its pixels.
HWND make_shown_parent(win32_wnd_c& parent, int32_t width, int32_t height) {
    HWND window = parent.create_window(test_instance(), nullptr, "rtrt", width, height, OZMSDK_WND_POPUP_PLAIN);
    if (!window) return nullptr;
    SetWindowPos(window, HWND_TOPMOST, 600, 40, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(50);
    return window;
}

TEST(HalWndRtrt, CaptionedWindowIsTitledRtrtAndItsBackEndCreatesNothing) {
    hal_wnd_rtrt_c window(test_instance());
    ASSERT_TRUE(window.init_api());
    window.width = 320;
    window.height = 200;
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));
    EXPECT_EQ(window.hal_kind(), OZMSDK_HAL_RTRT);
    EXPECT_EQ(hal_window_title(window.hwnd), hal_test_banner + " - RTRT - (320x200)");
    RECT frame;
    GetWindowRect(window.hwnd, &frame);
    EXPECT_EQ(frame.left, (640 - 320) / 2);
    EXPECT_EQ(frame.top, (480 - 200) / 2);

    // The engine's resources build: every creator answers 0, never -1.
    ASSERT_NE(window.hal, nullptr);
    EXPECT_EQ(window.frame.owner, window.hal);
    EXPECT_EQ(window.hal->add_shader("plain", "vs", nullptr, "ps", nullptr), 0);
    EXPECT_EQ(window.hal->add_vertex_buffer(64, HAL_BUFFER_STATIC, nullptr), 0);
    EXPECT_EQ(window.hal->add_render_target(32, 32, OZMSDK_IMG_FORMAT_RGBA8, 1, 0), 0);
    EXPECT_EQ(window.hal->add_blend_state(HAL_BLEND_SRC_ALPHA, HAL_BLEND_INV_SRC_ALPHA, HAL_BLEND_OP_ADD, 15), 0);

    // The image follows the client area once a frame begins.
    RECT client;
    GetClientRect(window.hwnd, &client);
    EXPECT_EQ(window.frame.image, nullptr);
    window.begin_frame();
    ASSERT_NE(window.frame.image, nullptr);
    EXPECT_EQ(window.hal->viewport_width, window.width);  // the engine's sub-frames take this size
    EXPECT_EQ(window.hal->viewport_height, window.height);
    EXPECT_EQ(window.frame.image->w(), (client.right + 3) & ~3);
    EXPECT_EQ(window.frame.image->h(), (client.bottom + 3) & ~3);
    SetWindowPos(window.hwnd, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(window.hwnd, &client);
    window.begin_frame();
    EXPECT_EQ(window.frame.image->w(), (client.right + 3) & ~3);
    EXPECT_EQ(static_cast<hal_rtrt_c*>(window.hal)->host().frame()->height(), (client.bottom + 3) & ~3);

    ValidateRect(window.hwnd, nullptr);
    window.present();
    EXPECT_TRUE(GetUpdateRect(window.hwnd, nullptr, FALSE));
    char text[128];
    window.hal->status_text(text, sizeof text);
    EXPECT_STREQ(text, "Passes: 0.0 at 0.0 Ksamples/s");

    window.shutdown();
    EXPECT_EQ(window.hal, nullptr);
    EXPECT_EQ(window.frame.image, nullptr);
    EXPECT_EQ(window.frame.owner, nullptr);
    EXPECT_EQ(window.hwnd, nullptr);
    window.shutdown();  // twice: nothing left to release
}

// Embedded at its parent's size, as an engine ignited in a window asks, the
// preview fills the parent however large, and its image with it.
TEST(HalWndRtrt, AnEmbeddedWindowFillsItsParentBeyond640x480) {
    const struct {
        int32_t width, height;
    } parents[] = {{900, 700}, {1000, 400}, {300, 200}};
    for (const auto& size : parents) {
        win32_wnd_c parent;
        ASSERT_NE(make_shown_parent(parent, size.width, size.height), nullptr);
        RECT area{};
        GetClientRect(parent.hwnd, &area);
        hal_wnd_rtrt_c window(test_instance());
        window.width = size.width;
        window.height = size.height;
        ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
        pump_messages(0);
        RECT client{};
        GetClientRect(window.hwnd, &client);
        EXPECT_EQ(client.right, area.right) << size.width;
        EXPECT_EQ(client.bottom, area.bottom) << size.height;
        window.begin_frame();
        ASSERT_NE(window.frame.image, nullptr);
        EXPECT_EQ(window.frame.image->w(), (area.right + 3) & ~3);
        EXPECT_EQ(window.frame.image->h(), (area.bottom + 3) & ~3);
        window.shutdown();
    }
}

TEST(HalWndRtrt, RendersTheRoomIntoTheWindowAsItsReferenceShowsIt) {
    constexpr int32_t side = 128;
    win32_wnd_c parent;
    ASSERT_NE(make_shown_parent(parent, side + 40, side + 40), nullptr);
    hal_wnd_rtrt_c window(test_instance());
    window.width = side;
    window.height = side;
    ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
    auto* hal = static_cast<hal_rtrt_c*>(window.hal);

    const std::filesystem::path data_dir = lvx_test_data_dir;
    const std::string scene_path = (data_dir / "scenes" / "room" / "room.lvx").string();
    bool loaded = false;
    auto convert = [&](lvx_scene_c& scene, trace_c* log) { loaded = scene.load(scene_path.c_str(), log); };
    // The engine camera where the room's camera stands (eye (-1.5, -2.2,
    // 1.5) m looking at (0.5, 0.8, 0.6) m); 8192 units are 200 m.
    ozm_camera_c camera;
    const float units = 8192.0f / 200.0f;
    camera.set_O(ozmsdk_vec3_c(-1.5f * units, -2.2f * units, 1.5f * units));
    ozmsdk_vec3_c forward(2.0f, 3.0f, -0.9f);
    forward = forward / std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    const float level = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    camera.set_from_dir(forward, ozmsdk_vec3_c(forward.y / level, -forward.x / level, 0.0f));
    // Its field of view too, that of the room camera's 35 mm lens on 36 mm film.
    camera.hfov = float(2 * std::atan(18.0 / 35.0) * 180 / 3.14159265358979);

    // The engine's frames until the render has passed two passes.
    const auto end = std::chrono::steady_clock::now() + hang_guard_left();
    do {
        window.begin_frame();
        hal->sync_scene(convert, camera, sizeof camera);
        window.present();
        pump_messages(0);
    } while (hal->host().passes_x10() <= 20 && std::chrono::steady_clock::now() < end);
    ASSERT_TRUE(loaded);
    ASSERT_GT(hal->host().passes_x10(), 20);
    hal->suspend();
    window.present();  // single pixels now

    img_c shown;
    ASSERT_TRUE(win32_capture_window(window.hwnd, shown, true));
    ASSERT_EQ(shown.w(), side);
    ASSERT_EQ(shown.h(), side);
    const std::string written = (std::filesystem::current_path() / "rtrt_room.png").string();
    ASSERT_TRUE(shown.save(written.c_str(), 0));
    img_c image, reference;
    ASSERT_TRUE(image.load(written.c_str()));
    ASSERT_TRUE(reference.load((data_dir / "images" / "room_unbiased.png").string().c_str()));
    ASSERT_EQ(reference.w(), side);
    ASSERT_EQ(reference.h(), side);

    // Two passes against a converged render: the same picture in the means
    // over blocks of 16 x 16 pixels.
    const image_difference_t d = block_mean_difference(image, reference, 16);
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LT(d.largest, 6.0);

    window.shutdown();
    EXPECT_EQ(window.hal, nullptr);
}

}  // namespace

#endif
