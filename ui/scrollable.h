#pragma once
// Base of the windows whose content is larger than their client area. The
// positions of the two bars are the content's scroll offsets; subclasses
// give the content size and paint the visible part.

#include "ui/scrollbar.h"

enum WIN32_SCROLLABLE_FLAG : int32_t {
    WIN32_SCROLL_H = 0x01,       // horizontal bar along the bottom
    WIN32_SCROLL_V = 0x02,       // vertical bar along the right edge
    WIN32_SCROLL_TO_END = 0x04,  // stay scrolled to the end when the content grows
};

constexpr int32_t WIN32_SCROLLBAR_SIZE = 15;

class win32_scrollable_c : public win32_wnd_c {
public:
    using win32_wnd_c::create;
    // A child window with both bars as its children, each shown when its
    // flag is set.
    bool create(HINSTANCE instance, HWND parent, int32_t new_flags);
    // The same as a bare pop-up window (the combo box's drop-down).
    bool create_popup(HINSTANCE instance, HWND parent, int32_t new_flags);
    // Bar ranges from the content and visible sizes; call whenever the
    // content changes.
    void update_scrollbars();

    virtual int32_t content_width() = 0;
    virtual int32_t content_height() = 0;
    virtual void paint_content(HDC dc, const RECT& visible) = 0;
    virtual void content_resized(int32_t visible_width, int32_t visible_height) = 0;
    // A client point in content coordinates.
    virtual POINT to_content(POINT point);

    void wm_paint(HDC dc) override;
    void wm_size(int32_t type, int32_t width, int32_t height) override;
    void wm_mousewheel(int32_t keys, POINT point, int32_t delta) override;
    void wm_hscroll(HWND control, int32_t request) override;
    void wm_vscroll(HWND control, int32_t request) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    int32_t x_offset() const { return horizontal_bar.position; }
    int32_t y_offset() const { return vertical_bar.position; }
    int32_t visible_width() const;
    int32_t visible_height() const;

    int32_t flags = 0;
    win32_scrollbar_c horizontal_bar;
    win32_scrollbar_c vertical_bar;

private:
    bool create_as(HINSTANCE instance, HWND parent, int32_t new_flags, int32_t style);
};
