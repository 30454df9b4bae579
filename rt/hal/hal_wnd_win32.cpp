/*
 * Implements the base graphics window. It holds the back end, places and titles the window through
 * hal_wnd_place and hal_wnd_title, and passes button and move messages on to a parent window.
 * Double clicks and the wheel are dropped. Subclasses override create_device, present and resize,
 * and call create_window, resize and shutdown here for the shared steps.
 */
#include "rt/hal/hal_wnd.h"

hal_wnd_c::hal_wnd_c(HINSTANCE module) : instance(module) {}

// The back end is deleted without its shutdown; that call happens only in shutdown.
hal_wnd_c::~hal_wnd_c() { delete hal; }

void hal_wnd_c::forward(UINT message, int32_t keys, POINT position) {
    // A window without a handle, or with no parent, forwards nothing.
    HWND parent = hwnd ? GetParent(hwnd) : nullptr;
    if (!parent) return;
    // y goes in the high 16 bits and x in the low 16; a negative coordinate keeps its low 16 bits,
    // so x = -1 packs as 0xFFFF.
    LPARAM packed = LPARAM((uint32_t(uint16_t(position.y)) << 16) | uint16_t(position.x));
    SendMessageA(parent, message, WPARAM(keys), packed);
}

void hal_wnd_c::wm_lbuttondown(int32_t keys, POINT position) { forward(WM_LBUTTONDOWN, keys, position); }
void hal_wnd_c::wm_lbuttonup(int32_t keys, POINT position) { forward(WM_LBUTTONUP, keys, position); }
void hal_wnd_c::wm_rbuttondown(int32_t keys, POINT position) { forward(WM_RBUTTONDOWN, keys, position); }
void hal_wnd_c::wm_rbuttonup(int32_t keys, POINT position) { forward(WM_RBUTTONUP, keys, position); }
void hal_wnd_c::wm_mbuttondown(int32_t keys, POINT position) { forward(WM_MBUTTONDOWN, keys, position); }
void hal_wnd_c::wm_mbuttonup(int32_t keys, POINT position) { forward(WM_MBUTTONUP, keys, position); }
void hal_wnd_c::wm_mousemove(int32_t keys, POINT position) { forward(WM_MOUSEMOVE, keys, position); }
// These handlers are empty, so double clicks and the wheel are never forwarded.
void hal_wnd_c::wm_lbuttondblclk(int32_t, POINT) {}
void hal_wnd_c::wm_rbuttondblclk(int32_t, POINT) {}
void hal_wnd_c::wm_mbuttondblclk(int32_t, POINT) {}
void hal_wnd_c::wm_mousewheel(int32_t, POINT, int32_t) {}

void hal_wnd_c::wm_size(int32_t, int32_t new_width, int32_t new_height) { resize(new_width, new_height); }

bool hal_wnd_c::wm_erasebkgnd(HDC) { return true; }

bool hal_wnd_c::init_api() { return true; }

void hal_wnd_c::shutdown() {
    // The back end is shut down and freed before its window is destroyed.
    if (hal) hal->shutdown();
    delete hal;
    hal = nullptr;
    destroy_window();
}

void hal_wnd_c::begin_frame() {}

void hal_wnd_c::resize(int32_t new_width, int32_t new_height) {
    width = new_width;
    height = new_height;
}

void hal_wnd_c::set_log(trace_c* to) {
    log = to;
    // Only the current back end is given the log.
    if (hal) hal->log = to;
}

bool hal_wnd_c::create_window(int32_t mode, HWND parent, const hal_wnd_rect_t& work_area) {
    hal_wnd_placement_t place = hal_wnd_place(mode, parent != nullptr, work_area, width, height);
    // full_screen is stored so a subclass's shutdown can tell whether to restore the display mode.
    full_screen = place.full_screen;
    int32_t style = OZMSDK_WND_POPUP_FIXED;
    if (place.full_screen) {
        style = OZMSDK_WND_POPUP_PLAIN;
    } else if (place.child) {
        style = OZMSDK_WND_CHILD;
    }
    // The title uses the requested size, not the clamped one.
    str_c title = hal_wnd_title(hal_kind(), width, height);
    if (!win32_wnd_c::create_window(instance, parent, title.c_str(), place.width, place.height, style)) return false;
    // Only windows without a parent are moved to the centred position; a child stays where it was
    // created.
    if (!parent) MoveWindow(hwnd, place.x, place.y, place.width, place.height, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    return true;
}
