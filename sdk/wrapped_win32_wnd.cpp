/*
 * Each Win32 handler of the toolkit window calls the client panel's virtual of the same name
 * inside sdk_guarded. Key flags widen to uint64_t through uint32_t, and LPARAM goes over as
 * int64_t. Handlers with a result give false on a throw. Positions are copies, so a client that
 * changes its POINT reference affects only this call's copy.
 */
#include "sdk/wrapped_win32_wnd.h"

#include "ozmsdk_widgets.h"
#include "sdk/sdk_guard.h"

// A handler of the client that throws counts as not handled.

void wrapped_win32_wnd_c::wm_paint(HDC dc) {
    sdk_guarded([&] { client->wm_paint(dc); });
}

void wrapped_win32_wnd_c::wm_mousewheel(int32_t keys, POINT position, int32_t delta) {
    // Widening through uint32_t keeps the sign from spreading: keys of -1 become 0xFFFFFFFF, not
    // all 64 bits set.
    sdk_guarded([&] { client->wm_mousewheel(uint64_t(uint32_t(keys)), position, delta); });
}

// Defines one handler per mouse message; the client gets the same flag widening as the mouse
// wheel.
#define LVX_SDK_FORWARD_MOUSE(handler)                                                              \
    void wrapped_win32_wnd_c::handler(int32_t keys, POINT position) {                               \
        sdk_guarded([&] { client->handler(uint64_t(uint32_t(keys)), position); });                  \
    }

LVX_SDK_FORWARD_MOUSE(wm_lbuttondown)
LVX_SDK_FORWARD_MOUSE(wm_lbuttonup)
LVX_SDK_FORWARD_MOUSE(wm_lbuttondblclk)
LVX_SDK_FORWARD_MOUSE(wm_rbuttondown)
LVX_SDK_FORWARD_MOUSE(wm_rbuttonup)
LVX_SDK_FORWARD_MOUSE(wm_rbuttondblclk)
LVX_SDK_FORWARD_MOUSE(wm_mbuttondown)
LVX_SDK_FORWARD_MOUSE(wm_mbuttonup)
LVX_SDK_FORWARD_MOUSE(wm_mbuttondblclk)
LVX_SDK_FORWARD_MOUSE(wm_mousemove)

#undef LVX_SDK_FORWARD_MOUSE

void wrapped_win32_wnd_c::wm_mouseenter() {
    sdk_guarded([&] { client->wm_mouseenter(); });
}

void wrapped_win32_wnd_c::wm_mouseleave() {
    sdk_guarded([&] { client->wm_mouseleave(); });
}

void wrapped_win32_wnd_c::wm_mousehover() {
    sdk_guarded([&] { client->wm_mousehover(); });
}

bool wrapped_win32_wnd_c::wm_setcursor(int32_t hit_test, int32_t mouse_message) {
    // False, which the client's default also returns, when the client throws.
    return sdk_guarded(false, [&] { return client->wm_setcursor(hit_test, mouse_message); });
}

void wrapped_win32_wnd_c::wm_char(LPARAM lparam, int32_t code) {
    sdk_guarded([&] { client->wm_char(int64_t(lparam), code); });
}

void wrapped_win32_wnd_c::wm_keydown(LPARAM lparam, int32_t key) {
    sdk_guarded([&] { client->wm_keydown(int64_t(lparam), key); });
}

void wrapped_win32_wnd_c::wm_keyup(LPARAM lparam, int32_t key) {
    sdk_guarded([&] { client->wm_keyup(int64_t(lparam), key); });
}

bool wrapped_win32_wnd_c::wm_erasebkgnd(HDC dc) {
    return sdk_guarded(false, [&] { return client->wm_erasebkgnd(dc); });
}

void wrapped_win32_wnd_c::on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position) {
    // The drop's data pointer and size pass through unchanged; nothing here copies or frees them.
    sdk_guarded([&] { client->on_drop(source, kind, data, size, position); });
}
