#pragma once
// An owner-drawn scroll bar without arrows: its thumb is dragged (or moved
// 10 pixels per wheel notch on a vertical bar) and every change of the
// position is sent to the parent as WM_VSCROLL or WM_HSCROLL with
// SB_THUMBTRACK and the position in the high word.

#include "ui/wnd.h"

// Where the thumb lies along a bar of the given length. drag is the
// distance the thumb has been dragged from its place at position.
struct scrollbar_thumb_t {
    int32_t start;
    int32_t length;
};
scrollbar_thumb_t scrollbar_thumb(int32_t bar_length, int32_t total, int32_t page, int32_t position, int32_t drag);
// The position a thumb starting there shows, within 0..max(1, total - page).
int32_t scrollbar_position(int32_t bar_length, int32_t total, int32_t page, int32_t thumb_start);

class win32_scrollbar_c : public win32_wnd_c {
public:
    // Orientation bit 0: vertical.
    bool create(HINSTANCE instance, HWND parent, int32_t orientation);
    // Totals and pages below 1 become 1; any drag is dropped. The position
    // goes to the end with to_end, else to what a whole-pixel thumb shows.
    // Sends nothing.
    void set_range(int32_t new_total, int32_t new_page, bool to_end);

    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_mousemove(int32_t keys, POINT point) override;
    void wm_lbuttonup(int32_t keys, POINT point) override;
    void wm_mousewheel(int32_t keys, POINT point, int32_t delta) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }
    // WM_CAPTURECHANGED ends a drag.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

    bool vertical() const { return (orientation & 1) != 0; }

    int32_t orientation = 0;
    int32_t total = 100;
    int32_t page = 100;
    int32_t position = 0;
    int32_t drag_start_position = 0;
    POINT drag_start{0, 0};
    POINT drag_point{0, 0};
    uint8_t dragging = 0;

private:
    int32_t bar_length() const;
    int32_t drag_distance() const;
    scrollbar_thumb_t thumb() const;
    // The position the dragged thumb shows; sent when it changed.
    void follow_drag();
    void end_drag();
};
