#pragma once
// A text label: a section title with rules on both sides, a plain label or
// a value field, painted in the theme.

#include <functional>

#include "ui/wnd.h"

enum WIN32_STATIC_FLAG : int32_t {
    WIN32_STATIC_PLAIN = 0x01,   // no title rule
    WIN32_STATIC_VALUE = 0x02,   // value field background, text at the top-left corner
    WIN32_STATIC_RIGHT = 0x04,
    WIN32_STATIC_CENTER = 0x08,  // 0x04 wins
    WIN32_STATIC_FRAMED = 0x10,
    WIN32_STATIC_ALERT = 0x20,
};

class win32_static_c : public win32_wnd_c {
public:
    // A plain child window with the text; flags are WIN32_STATIC_FLAG bits.
    bool create(HINSTANCE instance, HWND parent, const char* text, int32_t new_flags) override;

    void wm_paint(HDC dc) override;
    void wm_enable(bool enabled) override;
    void wm_settext(const char* text) override;
    bool wm_erasebkgnd(HDC) override { return true; }
    // Runs on_click, when set.
    void wm_lbuttondown(int32_t keys, POINT position) override;

    int32_t flags = 0;
    // What a click on the label does (a form's label: its box takes the keys).
    std::function<void()> on_click;
};
