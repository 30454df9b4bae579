/*
 * Implements the OpenGL shell's window. It lays the window out in a fixed 640 by 480 area, keeps
 * an RGBA32F frame image at the window's size, and uses a hal_ogl_c back end. present only
 * invalidates the window, and wm_paint fills it with the system window colour.
 */
#include "rt/hal/hal_wnd_ogl.h"

#include "rt/hal/hal_ogl.h"

hal_wnd_ogl_c::~hal_wnd_ogl_c() { delete frame; }

int32_t hal_wnd_ogl_c::hal_kind() { return OZMSDK_HAL_OPENGL; }

bool hal_wnd_ogl_c::create_device(int32_t mode, HWND parent) {
    if (!create_window(mode, parent, hal_wnd_rect_t{0, 0, 640, 480})) return false;
    delete frame;
    // The frame image is made after the window, so it takes width and height as they stand once
    // the window exists.
    frame = new img_c(width, height, OZMSDK_IMG_FORMAT_RGBA32F, 1, 1, nullptr);
    // Any earlier back end is deleted so a repeated create_device keeps only one.
    delete hal;
    hal = new hal_ogl_c();
    return true;
}

void hal_wnd_ogl_c::shutdown() {
    hal_wnd_c::shutdown();
    delete frame;
    frame = nullptr;
}

void hal_wnd_ogl_c::present() {
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void hal_wnd_ogl_c::resize(int32_t new_width, int32_t new_height) {
    hal_wnd_c::resize(new_width, new_height);
    // Before create_device has made a frame image, a resize only records the size.
    if (!frame) return;
    delete frame;
    frame = new img_c(width, height, OZMSDK_IMG_FORMAT_RGBA32F, 1, 1, nullptr);
}

void hal_wnd_ogl_c::wm_paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
}
