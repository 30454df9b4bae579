/*
 * Implements the toolkit's base window. It registers one window class per instance, turns the
 * style enum into Win32 class and style bits, and creates windows with the object as the creation
 * parameter. The object owns its layout, keeps a tool it does not own and a list of pblock
 * pointers, and can run one worker thread on thread_body. Most message handlers are empty virtuals
 * for subclasses. The defaults that do work pass the mouse wheel up, invalidate on resize and
 * colour controls from the theme.
 */
#include "ui/wnd.h"

#include "foundation/image/img.h"
#include "ui/block_binding.h"
#include "ui/dialog_template.h"
#include "ui/gdi.h"
#include "ui/layout.h"
#include "ui/mouse_track.h"
#include "ui/theme.h"
#include "ui/tool.h"
#include "ui/wnd_calls.h"

namespace {

const char class_name[] = "win32_wnd_c";

struct window_style_t {
    const char* window_class;
    DWORD style;
    DWORD ex_style;
};

// Any style value not listed becomes a plain child. Only EDIT uses the system class, and it and
// the tab-stop child lack WS_EX_CONTROLPARENT. Every style clips siblings and children.
window_style_t window_style(int32_t style) {
    const DWORD clip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    switch (style) {
    case OZMSDK_WND_EDIT:
        return {"EDIT", clip | WS_CHILD | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, 0};
    case OZMSDK_WND_CHILD_BORDER:
        return {class_name, clip | WS_CHILD | WS_BORDER, WS_EX_CONTROLPARENT};
    case OZMSDK_WND_CHILD_TABSTOP:
        return {class_name, clip | WS_CHILD | WS_TABSTOP, 0};
    case OZMSDK_WND_POPUP_RESIZABLE:
        return {class_name, clip | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                WS_EX_CONTROLPARENT};
    case OZMSDK_WND_POPUP_FIXED:
        return {class_name, clip | WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CONTROLPARENT};
    case OZMSDK_WND_POPUP_PLAIN:
        return {class_name, clip | WS_POPUP, WS_EX_CONTROLPARENT};
    default:
        return {class_name, clip | WS_CHILD, WS_EX_CONTROLPARENT};
    }
}

// A system edit control runs the system's procedure, so its object never
// hears of WM_NCDESTROY: this one stands in front of it only to let the
// object forget the handle when the window goes (with its parent, say),
// before the system can give the handle to another window.
const char edit_object_prop[] = "lvx_edit_object";
const char edit_proc_prop[] = "lvx_edit_proc";

// The system procedure is restored and both properties removed before the handle is cleared. hwnd
// is cleared only if the object still holds this window, since it may have created another one
// since. Every message, WM_NCDESTROY included, still goes on to the system procedure.
LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto system = reinterpret_cast<WNDPROC>(GetPropA(window, edit_proc_prop));
    if (message == WM_NCDESTROY) {
        auto* object = static_cast<win32_wnd_c*>(GetPropA(window, edit_object_prop));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
        RemovePropA(window, edit_object_prop);
        RemovePropA(window, edit_proc_prop);
        if (object && object->hwnd == window) object->hwnd = nullptr;
    }
    return CallWindowProcA(system, window, message, wparam, lparam);
}

void follow_edit(HWND window, win32_wnd_c* object) {
    // Both properties are set before the procedure is swapped, so edit_proc finds the system
    // procedure from its first message on.
    SetPropA(window, edit_object_prop, object);
    SetPropA(window, edit_proc_prop, reinterpret_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_WNDPROC)));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_proc));
}

bool register_class(HINSTANCE instance) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // An existing class for this instance is reused, so registration can be called before every
    // creation.
    if (GetClassInfoExA(instance, class_name, &existing)) return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS makes the system send the double-click messages that the dblclk handlers take;
    // CS_OWNDC gives each window its own DC.
    wc.style = CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = win32_wnd_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = theme_brush(1);
    wc.lpszClassName = class_name;
    return RegisterClassExA(&wc) != 0;
}

}  // namespace

// Each listener element is pointer-sized because attach_pblock stores the block pointer itself.
win32_wnd_c::win32_wnd_c() : listeners(int32_t(sizeof(pblock_c*))) {}

win32_wnd_c::~win32_wnd_c() {
    listeners.clear();
    destroy_window();
}

bool win32_wnd_c::create(HINSTANCE instance, HWND parent, const char* text, int32_t style) {
    RECT area{};
    // A new window starts at the size of the parent's client area, or of the screen for a
    // top-level window.
    if (parent)
        GetClientRect(parent, &area);
    else
        area = win32_screen_rect();
    HWND made = create_window(instance, parent, text, area.right - area.left, area.bottom - area.top, style);
    if (!made) return false;
    hwnd = made;
    if (style == OZMSDK_WND_EDIT) SendMessageA(hwnd, WM_SETFONT, WPARAM(theme_font(THEME_FONT_NORMAL)), TRUE);
    return true;
}

bool win32_wnd_c::create_dialog(HINSTANCE instance, HWND parent, const char* title, int32_t width, int32_t height,
                                int32_t style) {
    HWND made = win32_modeless_dialog(this, instance, parent, title, width, height, style);
    if (made) hwnd = made;
    return made != nullptr;
}

int32_t win32_wnd_c::modal(HINSTANCE instance, HWND parent, const char* title, int32_t width, int32_t height,
                           int32_t style) {
    return win32_modal_dialog(this, instance, parent, title, width, height, style);
}

HWND win32_wnd_c::create_window(HINSTANCE instance, HWND parent, const char* text, int32_t width, int32_t height,
                                int32_t style) {
    if (!register_class(instance)) return nullptr;
    window_style_t look = window_style(style);
    HWND made = CreateWindowExA(look.ex_style, look.window_class, text ? text : "", look.style, 0, 0, width, height,
                                parent, nullptr, instance, this);
    if (!made) return nullptr;
    hwnd = made;
    if (style == OZMSDK_WND_EDIT) follow_edit(made, this);
    return made;
}

void win32_wnd_c::destroy_window() {
    // The thread is stopped before the window goes. hwnd and thread are cleared, so a later call,
    // such as the destructor's after an explicit one, finds no handle or thread.
    if (thread) stop_thread();
    delete layout;
    layout = nullptr;
    activate_dnd(false);
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
    thread = nullptr;
}

void win32_wnd_c::attach(win32_layout_c* new_layout) {
    delete layout;
    layout = new_layout;
    if (!layout) return;
    // The window takes ownership, deleting the previous layout, and null only removes it. The
    // client size packs width in the low 32 bits and height in the high 32 bits: 300 by 200 is
    // (200 << 32) | 300.
    uint64_t size = win32_client_size(hwnd);
    layout->arrange(int32_t(size & 0xFFFFFFFF), int32_t(size >> 32));
}

void win32_wnd_c::set_tool(win32_tool_c* new_tool) {
    // The old tool is told of its detach but is not deleted here. The new tool gets its window
    // back pointer before on_attach.
    if (tool) tool->on_detach();
    SetFocus(hwnd);
    if (new_tool) {
        new_tool->window = this;
        new_tool->on_attach();
    }
    tool = new_tool;
}

void win32_wnd_c::attach_pblock(pblock_c* block) {
    // Null clears every listener rather than removing one block.
    if (!block) {
        listeners.clear();
        return;
    }
    win32_block_binding().set_window(block, hwnd);
    listeners.add(&block);
}

void win32_wnd_c::set_icon(HICON icon) {
    if (!icon) return;
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, LPARAM(icon));
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, LPARAM(icon));
}

void win32_wnd_c::set_mouse_inside(bool inside) {
    // Acts only on a change. Entering asks for hover and leave notices and then calls
    // wm_mouseenter; leaving only clears the flag here.
    if (bool(mouse_inside) == inside) return;
    mouse_inside = inside;
    if (!inside) return;
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, hwnd, 0};
    win32_track_mouse(&request);
    wm_mouseenter();
}

win32_tool_c* win32_wnd_c::active_tool() const {
    return tool && tool->is_enabled() && tool->is_checked() ? tool : nullptr;
}

int32_t win32_wnd_c::wm_initdialog() { return 0; }
int32_t win32_wnd_c::wm_create() { return 0; }
void win32_wnd_c::wm_close() {}
void win32_wnd_c::wm_destroy() {}
void win32_wnd_c::wm_paint(HDC) {}
void win32_wnd_c::wm_command(int32_t, int32_t) {}
void win32_wnd_c::wm_notify(int32_t, NMHDR*) {}
void win32_wnd_c::wm_hscroll(HWND, int32_t) {}
void win32_wnd_c::wm_vscroll(HWND, int32_t) {}
void win32_wnd_c::wm_mousewheel(int32_t keys, POINT position, int32_t delta) {
    // As the system's default: a child window that does not scroll passes
    // the wheel to its parent, so a scrolled page moves under its panels.
    if (!hwnd || !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) return;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(position.x, position.y));
}
void win32_wnd_c::wm_lbuttondown(int32_t, POINT) {}
void win32_wnd_c::wm_lbuttonup(int32_t, POINT) {}
// A double click is handled as another press of the same button unless a subclass overrides it.
void win32_wnd_c::wm_lbuttondblclk(int32_t keys, POINT position) { wm_lbuttondown(keys, position); }
void win32_wnd_c::wm_rbuttondown(int32_t, POINT) {}
void win32_wnd_c::wm_rbuttonup(int32_t, POINT) {}
void win32_wnd_c::wm_rbuttondblclk(int32_t keys, POINT position) { wm_rbuttondown(keys, position); }
void win32_wnd_c::wm_mbuttondown(int32_t, POINT) {}
void win32_wnd_c::wm_mbuttonup(int32_t, POINT) {}
void win32_wnd_c::wm_mbuttondblclk(int32_t keys, POINT position) { wm_mbuttondown(keys, position); }
void win32_wnd_c::wm_mousemove(int32_t, POINT) {}
void win32_wnd_c::wm_mouseenter() {}
void win32_wnd_c::wm_mouseleave() {}
void win32_wnd_c::wm_mousehover() {}
// A resize invalidates the whole client area so it repaints at the new size.
void win32_wnd_c::wm_size(int32_t, int32_t, int32_t) { win32_invalidate(hwnd); }
void win32_wnd_c::wm_timer(uintptr_t) {}
void win32_wnd_c::wm_activate(WPARAM, LPARAM) {}
void win32_wnd_c::wm_activateapp(bool) {}
void win32_wnd_c::wm_enable(bool) {}
void win32_wnd_c::wm_settext(const char*) {}
void win32_wnd_c::wm_setfocus(HWND) {}
void win32_wnd_c::wm_killfocus(HWND) {}
bool win32_wnd_c::wm_setcursor(int32_t, int32_t) { return false; }
void win32_wnd_c::wm_char(LPARAM, int32_t) {}
void win32_wnd_c::wm_keydown(LPARAM, int32_t) {}
void win32_wnd_c::wm_keyup(LPARAM, int32_t) {}
void win32_wnd_c::wm_dropfiles(HDROP) {}
LRESULT win32_wnd_c::on_message(UINT, WPARAM, LPARAM) { return 0; }

HBRUSH win32_wnd_c::wm_ctlcolor(HDC dc, UINT message) {
    // Edits and statics get the theme's text colour on an opaque background, and the returned
    // brush fills the rest of the control. Statics and dialogs use the same brush as the class
    // background. Any other message gets null.
    switch (message) {
    case WM_CTLCOLOREDIT:
        SetTextColor(dc, theme_color(10));
        SetBkColor(dc, theme_color(9));
        SetBkMode(dc, OPAQUE);
        return theme_brush(9);
    case WM_CTLCOLORSTATIC:
        SetTextColor(dc, theme_color(10));
        SetBkColor(dc, theme_color(1));
        SetBkMode(dc, OPAQUE);
        return theme_brush(1);
    case WM_CTLCOLORDLG:
        return theme_brush(1);
    default:
        return nullptr;
    }
}

bool win32_wnd_c::wm_erasebkgnd(HDC) { return false; }
void win32_wnd_c::on_drop(HWND, int32_t, void*, int32_t, POINT) {}
void win32_wnd_c::thread_body() {}

bool win32_wnd_c::start_thread() {
    // Only one thread runs at a time: a second start returns false and keeps the first handle. The
    // thread calls thread_body on this object and returns 0.
    if (thread) return false;
    thread = create_thread(
        [](void* window) -> uintptr_t {
            static_cast<win32_wnd_c*>(window)->thread_body();
            return 0;
        },
        this);
    return thread != nullptr;
}
void win32_wnd_c::stop_thread() {}

void win32_wnd_c::blit_image_scaled(HDC dc, const img_c& image, int32_t width, int32_t height, int32_t x, int32_t y) {
    // Images in any other format are skipped without drawing. Both the target size and the image's
    // own size go to gdi_draw_rgb.
    if (image.format != OZMSDK_IMG_FORMAT_RGB8) return;
    gdi_draw_rgb(dc, image.buffer, width, height, image.width, image.height, x, y);
}
