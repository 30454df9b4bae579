/*
 * Client-side window and panel handles over toolkit windows. Each window method reaches the
 * toolkit window through window_of and acts on its HWND with plain Win32 calls, passing a null
 * HWND when the handle holds nothing. A panel makes its wrapped_win32_wnd_c in its constructor,
 * pointed back at the panel, and deletes it in its destructor. That wrapper routes the window's
 * messages to the panel's wm_ and on_drop virtuals, whose defaults here do nothing. The real
 * window only exists after create, which must follow construction.
 */
#include "ozmsdk_widgets.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_layout.h"
#include "sdk/sdk_module.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_win32_wnd.h"

namespace {

// Null both for a null handle and for a handle whose internal is null.
win32_wnd_c* window_of(ozmsdk_win32_wnd_c* handle) { return sdk_unwrap<win32_wnd_c>(handle); }

}  // namespace

ozmsdk_win32_wnd_c::ozmsdk_win32_wnd_c() = default;

ozmsdk_win32_wnd_c::~ozmsdk_win32_wnd_c() = default;

HWND ozmsdk_win32_wnd_c::hwnd() {
    win32_wnd_c* window = window_of(this);
    return window ? window->hwnd : nullptr;
}

RECT ozmsdk_win32_wnd_c::window_rect() {
    RECT rect{};
    // Screen coordinates of the whole window, frame included.
    GetWindowRect(hwnd(), &rect);
    return rect;
}

RECT ozmsdk_win32_wnd_c::client_rect() {
    RECT rect{};
    // A client rect always has left and top at 0, so right and bottom are the size.
    GetClientRect(hwnd(), &rect);
    return rect;
}

POINT ozmsdk_win32_wnd_c::client_size() {
    const RECT rect = client_rect();
    // Width in x and height in y: a client rect {0, 0, 640, 480} gives {640, 480}.
    return POINT{rect.right - rect.left, rect.bottom - rect.top};
}

void ozmsdk_win32_wnd_c::move(int x, int y, int width, int height) { MoveWindow(hwnd(), x, y, width, height, TRUE); }

void ozmsdk_win32_wnd_c::show(bool visible) { ShowWindow(hwnd(), visible ? SW_SHOW : SW_HIDE); }

void ozmsdk_win32_wnd_c::invalidate() {
    // A null rect invalidates the whole client area, and TRUE erases the background first, so
    // wm_erasebkgnd runs before wm_paint.
    if (HWND window = hwnd()) InvalidateRect(window, nullptr, TRUE);
}

void ozmsdk_win32_wnd_c::set_window_text(const char* text) { SetWindowTextA(hwnd(), text ? text : ""); }

// The layout handle is deleted by this call and must not be used afterwards.
void ozmsdk_win32_wnd_c::attach(ozmsdk_layout_c* layout) { sdk_attach_layout(window_of(this), layout); }

void ozmsdk_win32_wnd_c::activate_dnd() {
    if (win32_wnd_c* window = window_of(this)) sdk_guarded([window] { window->activate_dnd(true); });
}

ozmsdk_win32_panel_c::ozmsdk_win32_panel_c() {
    // The window is cast to its win32_wnd_c base before it is stored as void*, so that window_of
    // and the destructor, which cast back to win32_wnd_c*, get the same pointer. If construction
    // throws, internal stays null and create later returns false.
    internal = sdk_guarded<void*>(nullptr, [this] { return static_cast<win32_wnd_c*>(new wrapped_win32_wnd_c(this)); });
}

ozmsdk_win32_panel_c::~ozmsdk_win32_panel_c() { delete static_cast<win32_wnd_c*>(internal); }

void ozmsdk_win32_panel_c::wm_paint(HDC) {}
void ozmsdk_win32_panel_c::wm_mousewheel(uint64_t, POINT&, int) {}
void ozmsdk_win32_panel_c::wm_lbuttondown(uint64_t, POINT&) {}
void ozmsdk_win32_panel_c::wm_lbuttonup(uint64_t, POINT&) {}
// A double click defaults to the down handler, so a client overriding only wm_lbuttondown also
// sees the second click; the call is virtual and reaches that override.
void ozmsdk_win32_panel_c::wm_lbuttondblclk(uint64_t keys, POINT& point) { wm_lbuttondown(keys, point); }
void ozmsdk_win32_panel_c::wm_rbuttondown(uint64_t, POINT&) {}
void ozmsdk_win32_panel_c::wm_rbuttonup(uint64_t, POINT&) {}
void ozmsdk_win32_panel_c::wm_rbuttondblclk(uint64_t keys, POINT& point) { wm_rbuttondown(keys, point); }
void ozmsdk_win32_panel_c::wm_mbuttondown(uint64_t, POINT&) {}
void ozmsdk_win32_panel_c::wm_mbuttonup(uint64_t, POINT&) {}
void ozmsdk_win32_panel_c::wm_mbuttondblclk(uint64_t keys, POINT& point) { wm_mbuttondown(keys, point); }
void ozmsdk_win32_panel_c::wm_mousemove(uint64_t, POINT&) {}
void ozmsdk_win32_panel_c::wm_mouseenter() {}
void ozmsdk_win32_panel_c::wm_mouseleave() {}
void ozmsdk_win32_panel_c::wm_mousehover() {}
// False by default, the same value the wrapper gives when an override throws.
bool ozmsdk_win32_panel_c::wm_setcursor(int, int) { return false; }
void ozmsdk_win32_panel_c::wm_char(int64_t, int) {}
void ozmsdk_win32_panel_c::wm_keydown(int64_t, int) {}
void ozmsdk_win32_panel_c::wm_keyup(int64_t, int) {}
bool ozmsdk_win32_panel_c::wm_erasebkgnd(HDC) { return false; }
void ozmsdk_win32_panel_c::on_drop(HWND, int, void*, int, POINT&) {}

bool ozmsdk_win32_panel_c::create(HWND parent) { return create(parent, OZMSDK_WND_CHILD); }

bool ozmsdk_win32_panel_c::create(HWND parent, OZMSDK_WND_STYLE style) {
    win32_wnd_c* window = window_of(this);
    // False when the panel holds no window or creation throws; the instance is null until
    // sdk_attach has run.
    return window && sdk_guarded(false, [&] { return window->create(sdk_instance(), parent, "", style); });
}
