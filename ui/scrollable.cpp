/*
 * Runs a window whose content can be larger than its client area; it owns a horizontal and a
 * vertical bar as children, and subclasses supply the content size, painting and resizing. A
 * resize lays the bars along the bottom and right edges, tells the subclass the visible size, then
 * recomputes the bar ranges. A bar's scroll message only repaints, since x_offset and y_offset
 * read the bar positions directly.
 */
#include "ui/scrollable.h"

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

bool win32_scrollable_c::create(HINSTANCE instance, HWND parent, int32_t new_flags) {
    return create_as(instance, parent, new_flags, OZMSDK_WND_CHILD);
}

bool win32_scrollable_c::create_popup(HINSTANCE instance, HWND parent, int32_t new_flags) {
    return create_as(instance, parent, new_flags, OZMSDK_WND_POPUP_PLAIN);
}

bool win32_scrollable_c::create_as(HINSTANCE instance, HWND parent, int32_t new_flags, int32_t style) {
    // Set before the window is created because visible_width and visible_height read it in any
    // wm_size during creation.
    flags = new_flags;
    if (!win32_wnd_c::create(instance, parent, "", style)) return false;
    // Both bars are always made, orientation 0 across and 1 upright, and each is shown only when
    // its flag is set; if either fails, the window already made is destroyed.
    if (!horizontal_bar.create(instance, hwnd, 0) || !vertical_bar.create(instance, hwnd, 1)) {
        destroy_window();
        return false;
    }
    if (flags & WIN32_SCROLL_H) win32_show(horizontal_bar.hwnd, 1);
    if (flags & WIN32_SCROLL_V) win32_show(vertical_bar.hwnd, 1);
    // The first WM_SIZE came before the bars existed.
    uint64_t size = win32_client_size(hwnd);
    wm_size(SIZE_RESTORED, int32_t(size & 0xFFFFFFFF), int32_t(size >> 32));
    return true;
}

int32_t win32_scrollable_c::visible_width() const {
    int32_t width = int32_t(win32_client_size(hwnd) & 0xFFFFFFFF);
    // A 300-pixel client with a vertical bar leaves 285 pixels for the content.
    return (flags & WIN32_SCROLL_V) ? width - WIN32_SCROLLBAR_SIZE : width;
}

int32_t win32_scrollable_c::visible_height() const {
    int32_t height = int32_t(win32_client_size(hwnd) >> 32);
    return (flags & WIN32_SCROLL_H) ? height - WIN32_SCROLLBAR_SIZE : height;
}

void win32_scrollable_c::update_scrollbars() {
    horizontal_bar.set_range(content_width(), visible_width(), false);
    vertical_bar.set_range(content_height(), visible_height(), (flags & WIN32_SCROLL_TO_END) != 0);
}

POINT win32_scrollable_c::to_content(POINT point) {
    uint64_t size = win32_client_size(hwnd);
    int32_t width = int32_t(size & 0xFFFFFFFF);
    int32_t height = int32_t(size >> 32);
    int32_t content_w = content_width();
    int32_t content_h = content_height();
    // Content narrower than the full client is centred: client 400 and content 300 give a 50-pixel
    // margin, so client x 60 is content x 10 plus the offset.
    point.x += x_offset() - (content_w < width ? (width - content_w) / 2 : 0);
    point.y += y_offset() - (content_h < height ? (height - content_h) / 2 : 0);
    return point;
}

void win32_scrollable_c::wm_paint(HDC dc) {
    int32_t w = visible_width();
    int32_t h = visible_height();
    if ((flags & WIN32_SCROLL_H) && (flags & WIN32_SCROLL_V)) {
        uint64_t size = win32_client_size(hwnd);
        // With both bars shown, the square where they meet belongs to neither and is filled here.
        gdi_fill(dc, RECT{w, h, int32_t(size & 0xFFFFFFFF), int32_t(size >> 32)}, 1);
    }
    paint_content(dc, RECT{0, 0, w, h});
}

void win32_scrollable_c::wm_size(int32_t, int32_t, int32_t) {
    int32_t w = visible_width();
    int32_t h = visible_height();
    // The subclass learns the new visible size before update_scrollbars reads its content size.
    content_resized(w, h);
    win32_move(horizontal_bar.hwnd, 0, h, w, WIN32_SCROLLBAR_SIZE);
    win32_move(vertical_bar.hwnd, w, 0, WIN32_SCROLLBAR_SIZE, h);
    update_scrollbars();
    win32_invalidate(hwnd);
}

void win32_scrollable_c::wm_mousewheel(int32_t keys, POINT point, int32_t delta) {
    // Without a vertical bar the wheel is the parent's.
    if (flags & WIN32_SCROLL_V)
        vertical_bar.wm_mousewheel(keys, point, delta);
    else
        win32_wnd_c::wm_mousewheel(keys, point, delta);
}

void win32_scrollable_c::wm_hscroll(HWND, int32_t) { win32_invalidate(hwnd); }

void win32_scrollable_c::wm_vscroll(HWND, int32_t) { win32_invalidate(hwnd); }

void win32_scrollable_c::wm_enable(bool enabled) {
    if (flags & WIN32_SCROLL_H) win32_enable(horizontal_bar.hwnd, enabled);
    if (flags & WIN32_SCROLL_V) win32_enable(vertical_bar.hwnd, enabled);
    win32_invalidate(hwnd);
}
