/*
 * Draws a scroll bar and drags its thumb, mapping positions to pixels with scrollbar_thumb and
 * back again with scrollbar_position. A press on the thumb records the press point and the
 * position at that moment. Each move recomputes the thumb from that start plus the distance
 * dragged, and follow_drag turns it back into a position, notifying the parent only on a change. A
 * wheel notch reuses this path as a 10-pixel drag.
 */
#include "ui/scrollbar.h"

#include <algorithm>

#include "ui/gdi.h"
#include "ui/plate_cell.h"
#include "ui/wnd_calls.h"

namespace {

int32_t span_of(int32_t total, int32_t page) { return std::max(1, total - page); }

int32_t thumb_length(int32_t bar_length, int32_t total, int32_t page) {
    // Proportional to page over total, but at least 20 pixels: bar 200, total 1000 and page 500
    // give 100; page 100 over total 2000 gives 10, which is raised to 20.
    return std::max(20, int32_t(int64_t(page) * bar_length / std::max(1, total)));
}

}  // namespace

scrollbar_thumb_t scrollbar_thumb(int32_t bar_length, int32_t total, int32_t page, int32_t position, int32_t drag) {
    int32_t span = span_of(total, page);
    int32_t p = std::clamp(position, 0, span);
    int32_t length = thumb_length(bar_length, total, page);
    // Bar 200, total 1000, page 100: the thumb is 20, the room is 180, and position 450 gives
    // offset 450 * 180 / 900 = 90.
    int32_t offset = int32_t(int64_t(p) * std::max(1, bar_length - length) / span);
    if (offset + drag < 0) drag = -offset;
    // A drag before the start stops at 0; one past the end pins the thumb at bar_length - length,
    // which is 180 in that example.
    if (offset + drag + length <= bar_length) return {offset + drag, length};
    return {bar_length - length, length};
}

int32_t scrollbar_position(int32_t bar_length, int32_t total, int32_t page, int32_t thumb_start) {
    int32_t span = span_of(total, page);
    int32_t room = std::max(1, bar_length - thumb_length(bar_length, total, page));
    // Thumb start 18 in room 180 over span 900 gives 90; the result is clamped, so starts past
    // either end give 0 or the span.
    return std::clamp(int32_t(int64_t(span) * thumb_start / room), 0, span);
}

bool win32_scrollbar_c::create(HINSTANCE instance, HWND parent, int32_t new_orientation) {
    orientation = new_orientation;
    return win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD);
}

void win32_scrollbar_c::set_range(int32_t new_total, int32_t new_page, bool to_end) {
    total = std::max(1, new_total);
    page = std::max(1, new_page);
    // Capture is checked before dragging is cleared and released after it, so the
    // WM_CAPTURECHANGED this sends finds no drag.
    const bool held = dragging && GetCapture() == hwnd;
    dragging = 0;
    drag_start = drag_point = POINT{0, 0};
    // A dropped drag lets the mouse go, or every later click would come here.
    if (held) ReleaseCapture();
    if (to_end) {
        position = std::max(0, total - page);
    } else {
        int32_t length = bar_length();
        // The pixel round trip snaps the position: 457 gives offset 91, which maps back to 455; it
        // also clamps a position beyond the new span.
        position = scrollbar_position(length, total, page, scrollbar_thumb(length, total, page, position, 0).start);
    }
    drag_start_position = position;
    win32_invalidate(hwnd);
}

int32_t win32_scrollbar_c::bar_length() const {
    uint64_t size = win32_client_size(hwnd);
    return int32_t(vertical() ? size >> 32 : size & 0xFFFFFFFF);
}

int32_t win32_scrollbar_c::drag_distance() const {
    if (!dragging) return 0;
    return vertical() ? drag_point.y - drag_start.y : drag_point.x - drag_start.x;
}

scrollbar_thumb_t win32_scrollbar_c::thumb() const {
    // During a drag the thumb is measured from where it was at the press, so repeated moves add no
    // rounding.
    return scrollbar_thumb(bar_length(), total, page, dragging ? drag_start_position : position, drag_distance());
}

void win32_scrollbar_c::follow_drag() {
    int32_t moved = scrollbar_position(bar_length(), total, page, thumb().start);
    if (moved == position) return;
    position = moved;
    win32_send_message(win32_get_parent(hwnd), vertical() ? WM_VSCROLL : WM_HSCROLL,
                       MAKEWPARAM(SB_THUMBTRACK, uint16_t(position)), LPARAM(hwnd));
    win32_invalidate(hwnd);
}

void win32_scrollbar_c::end_drag() {
    drag_start = drag_point = POINT{0, 0};
    drag_start_position = position;
    dragging = 0;
}

void win32_scrollbar_c::wm_paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int32_t track_cell = vertical() ? 1 : 0;
    if (!win32_is_enabled(hwnd) || page >= total) {
        plate_draw_cell(dc, PLATE_SCROLLBAR, track_cell, client);
        return;
    }
    scrollbar_thumb_t t = thumb();
    RECT thumb_rect = client, before = client, after = client;
    if (vertical()) {
        thumb_rect.top = t.start;
        thumb_rect.bottom = t.start + t.length;
        before.bottom = thumb_rect.top;
        after.top = thumb_rect.bottom;
    } else {
        thumb_rect.left = t.start;
        thumb_rect.right = t.start + t.length;
        before.right = thumb_rect.left;
        after.left = thumb_rect.right;
    }
    HRGN clip = gdi_clip_to_rect(dc, thumb_rect);
    plate_draw_cell(dc, PLATE_SCROLLBAR, track_cell + 2, thumb_rect);
    gdi_clip_end(dc, clip);
    for (const RECT& part : {before, after}) {
        if (IsRectEmpty(&part)) continue;
        clip = gdi_clip_to_rect(dc, part);
        plate_draw_cell(dc, PLATE_SCROLLBAR, track_cell, client);
        gdi_clip_end(dc, clip);
    }
    if (vertical())
        gdi_draw_knob(dc, thumb_rect.left + 7, (thumb_rect.top + thumb_rect.bottom) / 2);
    else
        gdi_draw_knob(dc, (thumb_rect.left + thumb_rect.right) / 2, thumb_rect.top + 7);
}

void win32_scrollbar_c::wm_lbuttondown(int32_t, POINT point) {
    // Only a press on the thumb starts a drag; the mouse is captured so that moves outside the bar
    // keep arriving.
    if (dragging || page >= total) return;
    scrollbar_thumb_t t = thumb();
    int32_t along = vertical() ? point.y : point.x;
    if (along < t.start || along >= t.start + t.length) return;
    dragging = 1;
    drag_start = drag_point = point;
    drag_start_position = position;
    SetCapture(hwnd);
    win32_invalidate(hwnd);
}

void win32_scrollbar_c::wm_mousemove(int32_t, POINT point) {
    if (!dragging) return;
    drag_point = point;
    follow_drag();
}

void win32_scrollbar_c::wm_lbuttonup(int32_t, POINT point) {
    if (!dragging) return;
    drag_point = point;
    // The release point counts before end_drag sets drag_start_position to the final position.
    follow_drag();
    end_drag();
    ReleaseCapture();
}

void win32_scrollbar_c::wm_mousewheel(int32_t, POINT, int32_t delta) {
    if (!vertical() || dragging) return;
    dragging = 1;
    drag_start_position = position;
    drag_start = POINT{0, 0};
    // A notch is 10 pixels whatever its size, moving up for a positive delta; with a 180-pixel
    // room over span 900, that is 50 positions.
    drag_point = POINT{0, delta > 0 ? -10 : 10};
    follow_drag();
    end_drag();
}

void win32_scrollbar_c::wm_enable(bool) { win32_invalidate(hwnd); }

LRESULT win32_scrollbar_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    // Another window took the mouse (a dialog, a menu): the drag ends where
    // it is, so the next press on the thumb starts a new one.
    if (message == WM_CAPTURECHANGED && dragging) {
        end_drag();
        win32_invalidate(hwnd);
        return 0;
    }
    return win32_wnd_c::on_message(message, wparam, lparam);
}
