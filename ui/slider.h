#pragma once
// A horizontal slider answering the track bar messages TBM_GETPOS,
// TBM_SETPOS, TBM_SETRANGE and TBM_SETPAGESIZE, and reporting to its parent
// with WM_HSCROLL: TB_THUMBTRACK on every change by the mouse, TB_ENDTRACK
// when a drag ends, TB_THUMBPOSITION on TBM_SETPOS.

#include "ui/wnd.h"

enum WIN32_SLIDER_FLAG : int32_t {
    WIN32_SLIDER_TICKS = 0x02,
    WIN32_SLIDER_CAPTION = 0x04,  // the window text above the track, 8 pixels
};

// The slider's shape in a client area.
struct slider_geometry_t {
    int32_t half_knob;   // k
    int32_t track;       // l: the track runs from k + 3 to k + 3 + l
    int32_t groove_row;  // g
    RECT knob;
};
slider_geometry_t slider_geometry(int32_t width, int32_t height, bool caption, int32_t minimum, int32_t maximum,
                                  int32_t position);
// x of each tick mark, none when they would lie closer than 3 pixels.
void slider_ticks(int32_t half_knob, int32_t track, int32_t minimum, int32_t maximum, int32_t tick_step,
                  void (*mark)(void* context, int32_t index, int32_t x), void* context);

class win32_slider_c : public win32_wnd_c {
public:
    using win32_wnd_c::create;
    bool create(HINSTANCE instance, HWND parent, int32_t new_flags);

    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_mousemove(int32_t keys, POINT point) override;
    void wm_lbuttonup(int32_t keys, POINT point) override;
    void wm_setfocus(HWND lost) override;
    void wm_killfocus(HWND gets) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

    int32_t flags = 0;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t tick_step = 1;
    int32_t position = 50;
    uint8_t dragging = 0;
    uint8_t focused = 0;
    int32_t grab_offset = 0;

private:
    slider_geometry_t geometry() const;
    // The value for a knob centre at x (grab offset included), in 0..range.
    int32_t value_at(int32_t x) const;
    void notify(int32_t code);
};
