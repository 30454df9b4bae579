#pragma once
// The 3D window's mouse tools. Select picks objects with the left button
// and moves the camera with the middle and right buttons, the wheel and the
// movement keys; Focus drags the camera's target distance. Both run on the
// GUI thread, read the camera only from a copy of the player and queue
// every camera move as an action for the engine thread; until the engine
// has made its section they do nothing.

#include <cstdint>

#include "app/page.h"
#include "rt/math/vec.h"

class lx_viewport_page_c;

// Movement key bits of the Select tool.
enum LX_MOVE_KEY : int32_t {
    LX_MOVE_FORWARD = 1,
    LX_MOVE_BACK = 2,
    LX_MOVE_LEFT = 4,
    LX_MOVE_RIGHT = 8,
    LX_MOVE_UP = 16,
    LX_MOVE_DOWN = 32,
};

// The bit of a virtual-key code (W/S/A/D/E/C, the arrows, Page Up and
// Down), 0 for other keys.
int32_t lx_move_key_bit(int32_t key);
// The step of one timer tick for the held bits: x right, y down, z
// forward, each -1, 0 or 1, times 4 with Shift.
ozmsdk_vec3_c lx_move_step(int32_t bits, bool shift);

class lx_tool_vp_select_c : public lx_tool_c {
public:
    lx_tool_vp_select_c(lx_c* app, lx_viewport_page_c* page);

    void on_attach() override;
    void lbutton_down(int32_t keys, POINT position) override;
    void mbutton_down(int32_t keys, POINT position) override;
    void mbutton_up(int32_t keys, POINT position) override;
    void rbutton_down(int32_t keys, POINT position) override;
    void rbutton_up(int32_t keys, POINT position) override;
    void mouse_move(int32_t keys, POINT position) override;
    void mouse_wheel(int32_t keys, POINT position, int32_t delta) override;
    void key_down(LPARAM lparam, int32_t key) override;
    void key_up(LPARAM lparam, int32_t key) override;
    void timer(uintptr_t id) override;

    int32_t drag = 0;  // 0 none, 1 middle (pan), 2 right (aim)
    POINT press{};
    float press_pan = 0;
    float press_tilt = 0;
    ozmsdk_vec3_c press_pos{0, 0, 0};
    int32_t keys = 0;  // movement key bits

private:
    void begin_drag(int32_t kind, POINT position);
    void end_drag();
    lx_viewport_page_c* page;
};

class lx_tool_vp_dolly_focus_c : public lx_tool_c {
public:
    lx_tool_vp_dolly_focus_c(lx_c* app, lx_viewport_page_c* page);

    void on_attach() override;
    void lbutton_down(int32_t keys, POINT position) override;
    void lbutton_up(int32_t keys, POINT position) override;
    void mouse_move(int32_t keys, POINT position) override;
    HCURSOR cursor() override;

    POINT press{};
    float press_target = 0;
    bool dragging = false;

private:
    lx_viewport_page_c* page;
};
