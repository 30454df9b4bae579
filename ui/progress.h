#pragma once
// A progress bar: position out of range, the done part in the accent brush.

#include "ui/wnd.h"

class win32_progress_c : public win32_wnd_c {
public:
    using win32_wnd_c::create;
    bool create(HINSTANCE instance, HWND parent, int32_t new_range);
    // Range at least 1; the position goes back to 0.
    void set_range(int32_t new_range);
    void set_pos(int32_t new_position);  // clamped to 0..range
    void step();                         // one more, up to the range

    void wm_paint(HDC dc) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    int32_t position = 0;
    int32_t range = 1;
};
