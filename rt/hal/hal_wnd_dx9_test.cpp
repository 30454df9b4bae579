// The Direct3D 9 window on the desktop: its title and place, the
// multisampling it falls back to, device resets on resizes, and the mouse
// messages it hands to its parent.
#ifdef _WIN32

#include "rt/hal/hal_wnd_dx9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/image/img_format.h"
#include "foundation/trace.h"
#include "rt/hal/hal_wnd_testing.h"
#include "testing/trace_lines.h"
#include "ui/wnd_testing.h"

namespace {

// The description of the main color surface; all zero when that surface is null, as after a failed
// reset.
D3DSURFACE_DESC back_buffer(hal_dx9_c* hal) {
    D3DSURFACE_DESC desc{};
    if (hal->main_color) hal->main_color->GetDesc(&desc);
    return desc;
}

TEST(HalWndDx9, CaptionedWindowIsTitledAndCentredInTheWorkArea) {
    hal_wnd_dx9_c window(test_instance());
    ASSERT_TRUE(window.init_api());
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));  // 800 x 600 by default
    EXPECT_EQ(window.hal_kind(), OZMSDK_HAL_DX9C);
    EXPECT_EQ(hal_window_title(window.hwnd), hal_test_banner + " - DX9 - (800x600)");
    EXPECT_TRUE(GetWindowLongA(window.hwnd, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(window.full_screen);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // The window shrinks to the work area when that is smaller than 800 x 600.
    const LONG w = std::min<LONG>(800, work.right - work.left), h = std::min<LONG>(600, work.bottom - work.top);
    RECT frame;
    GetWindowRect(window.hwnd, &frame);
    // Centred: each edge sits half of the spare room in from the work area's edge.
    EXPECT_EQ(frame.left, (work.right + work.left - w) / 2);
    EXPECT_EQ(frame.top, (work.bottom + work.top - h) / 2);
    EXPECT_EQ(frame.right - frame.left, w);
    EXPECT_EQ(frame.bottom - frame.top, h);

    // The back buffer is the client area; the preset states exist.
    RECT client;
    GetClientRect(window.hwnd, &client);
    ASSERT_NE(window.back_end(), nullptr);
    // The back buffer matches the client area, not the frame with its caption and borders.
    EXPECT_EQ(LONG(back_buffer(window.back_end()).Width), client.right);
    EXPECT_EQ(LONG(back_buffer(window.back_end()).Height), client.bottom);
    // No multisampling was asked for, so samples stays 0.
    EXPECT_EQ(window.samples, 0);
    char text[128];
    window.hal->stats_text(text, sizeof text);
    // Right after create_device only the 17 preset states exist.
    EXPECT_STREQ(text, "TX: 0 SH: 0 VB: 0 IB: 0 VF: 0 SS: 8 BS: 4 DS: 2 RS: 3");

    window.shutdown();
    EXPECT_EQ(window.hal, nullptr);
    EXPECT_EQ(window.device, nullptr);
    EXPECT_EQ(window.hwnd, nullptr);
    window.shutdown();  // nothing left to release
}

TEST(HalWndDx9, MultisamplingFallsBackTwoSamplesAtATime) {
    hal_wnd_dx9_c window(test_instance());
    ASSERT_TRUE(window.init_api());
    // The first of 8, 6, 4, 2, 0 that the adapter takes for this back buffer
    // and depth buffer.
    int32_t expected = 0;
    // Repeats the window's choice: the first even count from 8 down that both the back-buffer and
    // 16-bit depth formats accept, or 0 when none does.
    for (int32_t count = 8; count >= 2; count -= 2) {
        D3DMULTISAMPLE_TYPE type = D3DMULTISAMPLE_TYPE(count);
        bool color = SUCCEEDED(window.d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type,
                                                                      nullptr));
        bool depth = SUCCEEDED(window.d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, TRUE, type,
                                                                      nullptr));
        // The adapter's answer is printed, since the expected value differs between machines.
        std::printf("%d samples: %s\n", int(count), color && depth ? "supported" : "refused");
        if (color && depth) {
            expected = count;
            break;
        }
    }
    window.width = 128;
    window.height = 96;
    window.samples = 8;
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));
    EXPECT_EQ(window.samples, expected);
    // The chosen type is kept in present_parameters for later resets, and the back buffer really
    // has it.
    EXPECT_EQ(int32_t(window.present_parameters.MultiSampleType), expected);
    EXPECT_EQ(int32_t(back_buffer(window.back_end()).MultiSampleType), expected);
    window.shutdown();
}

TEST(HalWndDx9, ResizeResetsTheDeviceAndLogsAFailedReset) {
    hal_wnd_dx9_c window(test_instance());
    trace_lines_c log;
    window.log = &log;
    window.width = 200;
    window.height = 150;
    ASSERT_TRUE(window.init_api());
    ASSERT_TRUE(window.create_device(HAL_WND_CAPTION, nullptr));
    hal_dx9_c* hal = window.back_end();
    // A render target lives in the default pool, so a reset must release it and make it again.
    int32_t target = hal->add_render_target(32, 16, OZMSDK_IMG_FORMAT_RGBA8, 0, 0);
    ASSERT_GE(target, 0);
    hal->pending_shader = 5;  // forgotten by the reset
    // Updatable buffers live in the default pool, which a reset requires empty.
    int32_t vertices = hal->add_vertex_buffer(64, 1, nullptr);
    int32_t indices = hal->add_index_buffer(6, 2, 2, nullptr);
    ASSERT_GE(vertices, 0);
    ASSERT_GE(indices, 0);

    // A working resize logs nothing, resizes the back buffer and viewport, and clears the pending
    // state.
    window.resize(120, 90);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(back_buffer(hal).Width, 120u);
    EXPECT_EQ(back_buffer(hal).Height, 90u);
    D3DVIEWPORT9 viewport;
    window.device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 120u);
    EXPECT_EQ(viewport.Height, 90u);
    EXPECT_EQ(hal->pending_shader, -1);
    EXPECT_EQ(hal->current_depth_target, -2);
    // The target is made again at its size.
    ASSERT_NE(hal->textures[size_t(target)].surfaces[0], nullptr);
    D3DSURFACE_DESC desc;
    hal->textures[size_t(target)].surfaces[0]->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    // So are the buffers.
    D3DVERTEXBUFFER_DESC vertex_desc;
    ASSERT_NE(hal->vertex_buffers[size_t(vertices)].buffer, nullptr);
    hal->vertex_buffers[size_t(vertices)].buffer->GetDesc(&vertex_desc);
    EXPECT_EQ(vertex_desc.Size, 64u);
    // The vertex buffer comes back at its 64 bytes and keeps its dynamic usage.
    EXPECT_EQ(vertex_desc.Usage, DWORD(D3DUSAGE_DYNAMIC));
    D3DINDEXBUFFER_DESC index_desc;
    ASSERT_NE(hal->index_buffers[size_t(indices)].buffer, nullptr);
    hal->index_buffers[size_t(indices)].buffer->GetDesc(&index_desc);
    // 6 indices of 2 bytes make 12 bytes in the 16-bit index format.
    EXPECT_EQ(index_desc.Size, 12u);
    EXPECT_EQ(index_desc.Format, D3DFMT_INDEX16);

    // More back buffers than the device allows: the reset fails and says so.
    window.present_parameters.BackBufferCount = 4;
    window.resize(100, 80);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "error: Could not reset the Direct3D 9 device to 100x80");
    EXPECT_EQ(log.error_count, 1);
    // After the failed reset the main color surface is gone.
    EXPECT_EQ(hal->main_color, nullptr);

    // A later reset that succeeds brings the main surfaces back.
    window.present_parameters.BackBufferCount = 1;
    window.resize(110, 70);
    // The successful reset adds no line to the log.
    EXPECT_EQ(log.lines.size(), 1u);
    ASSERT_NE(hal->main_color, nullptr);
    EXPECT_EQ(back_buffer(hal).Width, 110u);
    window.shutdown();
}

TEST(HalWndDx9, EmbeddedWindowIsAChildThatHandsClicksToItsParent) {
    call_log_t log;
    recording_wnd_c parent(log);
    ASSERT_NE(make_test_popup(parent), nullptr);
    hal_wnd_dx9_c window(test_instance());
    window.width = 160;
    window.height = 120;
    ASSERT_TRUE(window.init_api());
    ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
    EXPECT_EQ(GetParent(window.hwnd), parent.hwnd);
    EXPECT_TRUE(GetWindowLongA(window.hwnd, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(back_buffer(window.back_end()).Width, 160u);
    log.clear();
    // MAKELPARAM packs x low and y high, the same (y << 16) + x the window hands on; MK_LBUTTON is
    // 1 in the forwarded flags.
    SendMessageA(window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    SendMessageA(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 90));
    // The window keeps double clicks, so this one must not reach the parent.
    SendMessageA(window.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
    const call_log_t expected = {"window lbuttondown 1 12,34", "window mousemove 0 150,90"};
    call_log_t mouse;
    // The parent's log holds other messages too; only button and motion lines are compared.
    for (const std::string& line : log) {
        if (line.find("button") != std::string::npos || line.find("mousemove") != std::string::npos) {
            mouse.push_back(line);
        }
    }
    EXPECT_EQ(mouse, expected);
    window.shutdown();
}

}  // namespace

#endif
