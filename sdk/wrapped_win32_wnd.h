#pragma once
// The toolkit window behind an ozmsdk_win32_panel_c: paint, wheel, the
// three buttons, move, enter, leave, hover, cursor, character, key,
// background and drop call the panel's handlers; every other message keeps
// the toolkit's handling.

#include "ui/wnd.h"

class ozmsdk_win32_panel_c;

class wrapped_win32_wnd_c : public win32_wnd_c {
public:
    explicit wrapped_win32_wnd_c(ozmsdk_win32_panel_c* owner) : client(owner) {}

    void wm_paint(HDC dc) override;
    void wm_mousewheel(int32_t keys, POINT position, int32_t delta) override;
    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_lbuttonup(int32_t keys, POINT position) override;
    void wm_lbuttondblclk(int32_t keys, POINT position) override;
    void wm_rbuttondown(int32_t keys, POINT position) override;
    void wm_rbuttonup(int32_t keys, POINT position) override;
    void wm_rbuttondblclk(int32_t keys, POINT position) override;
    void wm_mbuttondown(int32_t keys, POINT position) override;
    void wm_mbuttonup(int32_t keys, POINT position) override;
    void wm_mbuttondblclk(int32_t keys, POINT position) override;
    void wm_mousemove(int32_t keys, POINT position) override;
    void wm_mouseenter() override;
    void wm_mouseleave() override;
    void wm_mousehover() override;
    bool wm_setcursor(int32_t hit_test, int32_t mouse_message) override;
    void wm_char(LPARAM lparam, int32_t code) override;
    void wm_keydown(LPARAM lparam, int32_t key) override;
    void wm_keyup(LPARAM lparam, int32_t key) override;
    bool wm_erasebkgnd(HDC dc) override;
    void on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position) override;

    ozmsdk_win32_panel_c* client;
};
