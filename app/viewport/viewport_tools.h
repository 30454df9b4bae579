#pragma once
// The 3D window's mouse tools. Select picks objects with the left button
// and moves the camera with the middle and right buttons, the wheel and the
// movement keys; Focus drags the camera's target distance. Both run on the
// GUI thread and queue every camera move as an action for the engine
// thread.

#include <cstdint>

#include "app/page.h"
#include "rt/math/vec.h"

class lx_tool_vp_select_c : public lx_tool_c {
public:
    explicit lx_tool_vp_select_c(lx_c* app);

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
};

class lx_tool_vp_dolly_focus_c : public lx_tool_c {
public:
    explicit lx_tool_vp_dolly_focus_c(lx_c* app);

    void on_attach() override;
    void lbutton_down(int32_t keys, POINT position) override;
    void lbutton_up(int32_t keys, POINT position) override;
    void mouse_move(int32_t keys, POINT position) override;
    HCURSOR cursor() override;

    POINT press{};
    float press_target = 0;
    bool dragging = false;
};
