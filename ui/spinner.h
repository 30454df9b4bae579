#pragma once
// A small up/down control. A press on an arrow steps once; dragging steps
// once per 8 pixels (at most one step per mouse message), and the cursor
// wraps at the screen's top and bottom so a drag never runs out of room.
// Each step is a WM_NOTIFY with UDN_DELTAPOS and a delta of -1 (up) or +1
// (down) to the parent.

#include "ui/wnd.h"

enum WIN32_SPINNER_ARROW : uint8_t {
    WIN32_SPINNER_NONE = 0,
    WIN32_SPINNER_DOWN = 1,
    WIN32_SPINNER_UP = 2,
};

class win32_spinner_c : public win32_wnd_c {
public:
    using win32_wnd_c::create;
    bool create(HINSTANCE instance, HWND parent);

    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_mousemove(int32_t keys, POINT point) override;
    void wm_lbuttonup(int32_t keys, POINT point) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    uint8_t active_arrow = WIN32_SPINNER_NONE;
    int32_t last_y = 0;
    int32_t screen_height = 0;

private:
    void notify(int32_t delta);
};
