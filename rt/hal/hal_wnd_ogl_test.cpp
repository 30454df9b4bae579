// The OpenGL shell's window on the desktop: its title, its place, its
// frame image, and the mouse messages it hands to its parent.
#ifdef _WIN32

#include "rt/hal/hal_wnd_ogl.h"

#include <gtest/gtest.h>

#include <string>

#include "rt/hal/hal_wnd_testing.h"
#include "ui/wnd_testing.h"

namespace {

TEST(HalWndOgl, CaptionedWindowIsCentredInItsAreaAndTitledNone) {
    hal_wnd_ogl_c window(test_instance());
    // The OpenGL window has no init_api of its own, so the base class's, which always succeeds, is
    // used.
    ASSERT_TRUE(window.init_api());
    window.width = 320;
    window.height = 200;
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));
    EXPECT_EQ(window.hal_kind(), OZMSDK_HAL_OPENGL);
    EXPECT_EQ(hal_window_title(window.hwnd), hal_test_banner + " - None - (320x200)");
    RECT frame;
    GetWindowRect(window.hwnd, &frame);
    // The shell places windows in a fixed 640 by 480 area at the origin, so 320 by 200 sits at
    // (160, 140).
    EXPECT_EQ(frame.left, (640 - 320) / 2);
    EXPECT_EQ(frame.top, (480 - 200) / 2);
    EXPECT_EQ(frame.right - frame.left, 320);
    EXPECT_TRUE(GetWindowLongA(window.hwnd, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(window.full_screen);

    // The back end counts nothing and the frame image follows the client.
    ASSERT_NE(window.hal, nullptr);
    char text[128];
    window.hal->stats_text(text, sizeof text);
    EXPECT_STREQ(text, "TX: 0 SH: 0 VB: 0 IB: 0 VF: 0 SS: 0 BS: 0 DS: 0 RS: 0");
    ASSERT_NE(window.frame, nullptr);
    EXPECT_EQ(window.frame->format, OZMSDK_IMG_FORMAT_RGBA32F);
    // Resizing sends WM_SIZE, which reaches resize through wm_size and rebuilds the frame image at
    // the new client size.
    SetWindowPos(window.hwnd, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(window.hwnd, &client);
    EXPECT_EQ(window.width, client.right);
    EXPECT_EQ(window.frame->w(), client.right);
    EXPECT_EQ(window.frame->h(), client.bottom);

    // Presenting asks for a repaint.
    ValidateRect(window.hwnd, nullptr);
    window.begin_frame();
    window.present();
    EXPECT_TRUE(GetUpdateRect(window.hwnd, nullptr, FALSE));

    window.shutdown();
    // shutdown leaves back end, frame image and window handle all null.
    EXPECT_EQ(window.hal, nullptr);
    EXPECT_EQ(window.frame, nullptr);
    EXPECT_EQ(window.hwnd, nullptr);
}

TEST(HalWndOgl, ALargeWindowIsClampedToTheArea) {
    hal_wnd_ogl_c window(test_instance());
    // The requested 800 by 600 is clamped to the 640 by 480 area and placed at its corner.
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));  // 800 x 600 by default
    RECT frame;
    GetWindowRect(window.hwnd, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 640);
    EXPECT_EQ(frame.bottom, 480);
    // The title still shows 800x600, because it is built from the requested size before the window
    // is made.
    EXPECT_EQ(hal_window_title(window.hwnd), hal_test_banner + " - None - (800x600)");
    window.shutdown();
    window.shutdown();  // twice, or after a failed creation: nothing left to release
}

TEST(HalWndOgl, EmbeddedWindowHandsMouseMessagesToItsParent) {
    call_log_t log;
    recording_wnd_c parent(log);
    ASSERT_NE(make_test_popup(parent), nullptr);
    hal_wnd_ogl_c window(test_instance());
    window.width = 200;
    window.height = 100;
    // Embedded mode with a parent gives a child window, which create_window does not move.
    ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
    EXPECT_EQ(GetParent(window.hwnd), parent.hwnd);
    EXPECT_TRUE(GetWindowLongA(window.hwnd, GWL_STYLE) & WS_CHILD);
    RECT frame;
    GetWindowRect(window.hwnd, &frame);
    MapWindowPoints(nullptr, parent.hwnd, reinterpret_cast<POINT*>(&frame), 2);
    EXPECT_EQ(frame.left, 0);  // a child is not moved
    EXPECT_EQ(frame.top, 0);
    // Messages logged while the window was being created are dropped, so only the ones sent below
    // are compared.
    log.clear();

    // The key flags reach the parent unchanged: MK_RBUTTON | MK_SHIFT logs as 6, MK_SHIFT as 4 and
    // MK_MBUTTON as 16.
    SendMessageA(window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    SendMessageA(window.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(12, 34));
    SendMessageA(window.hwnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
    SendMessageA(window.hwnd, WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(5, 6));
    SendMessageA(window.hwnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(7, 8));
    SendMessageA(window.hwnd, WM_MBUTTONUP, 0, MAKELPARAM(7, 8));
    SendMessageA(window.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 90));
    // Double clicks and the wheel stay with the window.
    SendMessageA(window.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(window.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(1, 1));
    const call_log_t expected = {
        "window lbuttondown 1 12,34", "window lbuttonup 0 12,34",     "window rbuttondown 6 5,6",
        "window rbuttonup 4 5,6",     "window mbuttondown 16 7,8",    "window mbuttonup 0 7,8",
        "window mousemove 1 150,90",
    };
    // Only the mouse lines are kept, so other messages the parent records cannot break the
    // comparison.
    call_log_t mouse;
    for (const std::string& line : log) {
        if (line.find("button") != std::string::npos || line.find("mousemove") != std::string::npos ||
            line.find("wheel") != std::string::npos) {
            mouse.push_back(line);
        }
    }
    // Neither the double click nor the wheel appears, because their handlers are empty.
    EXPECT_EQ(mouse, expected);
    window.shutdown();
}

TEST(HalProbes, FindTheDirect3DLibraries) {
    // Wine carries all four libraries.
    EXPECT_TRUE(hal_c::available_dx9());
    EXPECT_TRUE(hal_c::available_dx10());
}

}  // namespace

#endif
