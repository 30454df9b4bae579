#pragma once
// A mouse tool: a command that, attached to a window
// (win32_wnd_c::set_tool), takes that window's mouse and cursor events
// instead of the window, and its key, paint and timer events after the
// window, while it is enabled and checked. The base handlers do nothing.

#include <windows.h>

#include <cstdint>

#include "ui/cmd_ui.h"

class win32_wnd_c;

class win32_tool_c : public cmd_ui_c {
public:
    win32_tool_c();

    virtual void on_attach();  // became the window's tool
    virtual void on_detach();  // the window is replacing it
    virtual void paint(HDC dc);  // over the window's own painting
    virtual void lbutton_down(int32_t keys, POINT position);
    virtual void lbutton_up(int32_t keys, POINT position);
    virtual void lbutton_dblclk(int32_t keys, POINT position);
    virtual void mbutton_down(int32_t keys, POINT position);
    virtual void mbutton_up(int32_t keys, POINT position);
    virtual void mbutton_dblclk(int32_t keys, POINT position);
    virtual void rbutton_down(int32_t keys, POINT position);
    virtual void rbutton_up(int32_t keys, POINT position);
    virtual void rbutton_dblclk(int32_t keys, POINT position);
    virtual void mouse_move(int32_t keys, POINT position);
    virtual void mouse_wheel(int32_t keys, POINT position, int32_t delta);
    virtual void key_down(LPARAM lparam, int32_t key);
    virtual void key_up(LPARAM lparam, int32_t key);
    virtual void timer(uintptr_t id);
    virtual HCURSOR cursor();  // shown while active; base the arrow
    // Client position to the tool's coordinates; base copies it. Button,
    // move and wheel positions have gone through it.
    virtual void map_point(POINT& out, POINT client);

    win32_wnd_c* window = nullptr;  // last attached to; not owned
    HCURSOR arrow_cursor;
    HCURSOR cross_cursor;
    HCURSOR move_cursor;
};
