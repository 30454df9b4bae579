/*
 * Turns input in the 3D window into camera actions queued on the document for the engine thread,
 * and left clicks into object picks. At a press the Select tool records the camera's position, pan
 * and tilt; each later mouse move queues an action carrying those start values and the offset from
 * the press, so each action is absolute. Held movement keys are kept as bits, and each timer tick
 * queues one step for them. The Focus tool does the same with the target distance. Clicks, wheel
 * turns, ticks and the start of a drag act only while the page has a section.
 */
#include "app/viewport/viewport_tools.h"

#include <memory>
#include <mutex>

#include "app/doc.h"
#include "app/lx.h"
#include "app/scene_pages.h"
#include "app/viewport/os_main.h"
#include "app/viewport/viewport_actions.h"
#include "app/viewport/viewport_page.h"
#include "app/viewport/viewport_pick.h"
#include "render/engine/engine.h"
#include "render/scene/scene.h"

namespace {

// Reads Shift's state at the time of the call, not from the message being handled.
bool shift_down() { return GetAsyncKeyState(VK_SHIFT) != 0; }

void queue(lx_c* app, std::unique_ptr<lx_action_camera_c> action) {
    // Without an application or a document the action is dropped and freed with its unique_ptr.
    if (app && app->doc()) app->doc()->queue_action(std::move(action));
}

std::unique_ptr<lx_action_camera_c> camera_move(lx_c* app, lx_viewport_page_c* page, int32_t kind,
                                                const ozmsdk_vec3_c& delta) {
    // kind selects how the engine applies delta.
    auto action = std::make_unique<lx_action_camera_c>(app, page->viewport, kind);
    action->delta = delta;
    return action;
}

// The mouse stays with the window while a drag runs outside it.
void capture(win32_tool_c& tool, bool on) {
    // Captures only when the tool's window has a handle, but always releases.
    if (on && tool.window && tool.window->hwnd)
        SetCapture(tool.window->hwnd);
    else if (!on)
        ReleaseCapture();
}

}  // namespace

int32_t lx_move_key_bit(int32_t key) {
    switch (key) {
    case 'W':
    // Each letter key shares its bit with an arrow or page key.
    case VK_UP: return LX_MOVE_FORWARD;
    case 'S':
    case VK_DOWN: return LX_MOVE_BACK;
    case 'A':
    case VK_LEFT: return LX_MOVE_LEFT;
    case 'D':
    case VK_RIGHT: return LX_MOVE_RIGHT;
    case 'E':
    case VK_PRIOR: return LX_MOVE_UP;
    case 'C':
    case VK_NEXT: return LX_MOVE_DOWN;
    default: return 0;
    }
}

ozmsdk_vec3_c lx_move_step(int32_t bits, bool shift) {
    const auto held = [bits](int32_t bit) { return (bits & bit) ? 1.0f : 0.0f; };
    // y grows downwards, so Up gives -1 and opposite keys cancel; Forward with Left gives (-1, 0,
    // 1), and with Shift (-4, 0, 4).
    const ozmsdk_vec3_c step{held(LX_MOVE_RIGHT) - held(LX_MOVE_LEFT), held(LX_MOVE_DOWN) - held(LX_MOVE_UP),
                             held(LX_MOVE_FORWARD) - held(LX_MOVE_BACK)};
    return shift ? step * 4.0f : step;
}

lx_tool_vp_select_c::lx_tool_vp_select_c(lx_c* app, lx_viewport_page_c* owner)
    : lx_tool_c(app, LX_TOOL_VIEWPORT), page(owner) {}

void lx_tool_vp_select_c::on_attach() { drag = 0; }

void lx_tool_vp_select_c::lbutton_down(int32_t, POINT position) {
    os_main_c* section = page->section();
    lx_c* app = application;
    if (!section || !window || !app || !app->doc() || !app->doc()->engine()) return;
    lvx_scene_c& scene = app->doc()->engine()->scene();
    RECT client{};
    GetClientRect(window->hwnd, &client);
    ozmsdk_ray3_c ray;
    // The + 0.5 aims the ray through the pixel's centre; the client rectangle gives the viewport's
    // size.
    section->player_copy().get_hit_ray(ray, ozmsdk_vec2_c(float(position.x) + 0.5f, float(position.y) + 0.5f),
                                       int(client.right), int(client.bottom));
    const double origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    // Stays -1 when nothing is hit, and the selection is then left unchanged.
    int32_t picked = -1;
    {
        // A render's animation may change the frame on its own thread.
        std::lock_guard<std::mutex> hold(scene.frame_mutex);
        if (const lvx_frame_c* frame = scene.current()) picked = viewport_pick(*frame, origin, direction);
    }
    if (picked >= 0 && app->page_obj) app->page_obj->select_object(picked);
}

void lx_tool_vp_select_c::begin_drag(int32_t kind, POINT position) {
    os_main_c* section = page->section();
    if (!section) return;
    // One copy, so position, pan and tilt come from the same camera state.
    ozmsdkut_player_ve_c player = section->player_copy();
    press = position;
    press_pos = player.pos();
    press_pan = player.pan();
    press_tilt = player.tilt();
    // A press of the other button during a drag replaces the kind and the recorded start.
    drag = kind;
    capture(*this, true);
}

void lx_tool_vp_select_c::end_drag() {
    // A button release without a drag in progress leaves the capture alone.
    if (drag == 0) return;
    drag = 0;
    capture(*this, false);
}

void lx_tool_vp_select_c::mbutton_down(int32_t, POINT position) { begin_drag(1, position); }
void lx_tool_vp_select_c::mbutton_up(int32_t, POINT) { end_drag(); }
void lx_tool_vp_select_c::rbutton_down(int32_t, POINT position) { begin_drag(2, position); }
void lx_tool_vp_select_c::rbutton_up(int32_t, POINT) { end_drag(); }

void lx_tool_vp_select_c::mouse_move(int32_t, POINT position) {
    if (drag == 0) return;
    // Relative to the press: the camera ends where the latest position
    // puts it, however many of the moves the engine thread runs.
    auto action = camera_move(application, page, drag == 1 ? LX_CAMERA_PAN : LX_CAMERA_AIM,
                              {float(position.x - press.x), float(position.y - press.y), 0});
    action->start_pos = press_pos;
    action->start_pan = press_pan;
    action->start_tilt = press_tilt;
    queue(application, std::move(action));
}

void lx_tool_vp_select_c::mouse_wheel(int32_t, POINT, int32_t delta) {
    os_main_c* section = page->section();
    if (!section) return;
    // Only the sign of the wheel delta counts: one unit per message, four with Shift.
    float d = delta >= 0 ? 1.0f : -1.0f;
    if (shift_down()) d *= 4;
    auto action = camera_move(application, page, LX_CAMERA_DOLLY, {0, 0, d});
    // The dolly starts from the camera's position at the time of this message.
    action->start_pos = section->player_copy().pos();
    queue(application, std::move(action));
}

void lx_tool_vp_select_c::key_down(LPARAM, int32_t key) { keys |= lx_move_key_bit(key); }
void lx_tool_vp_select_c::key_up(LPARAM, int32_t key) { keys &= ~lx_move_key_bit(key); }

void lx_tool_vp_select_c::timer(uintptr_t) {
    // Held keys with no section queue nothing, and the bits stay set.
    if (keys == 0 || !page->section()) return;
    queue(application, camera_move(application, page, LX_CAMERA_STEP, lx_move_step(keys, shift_down())));
}

lx_tool_vp_dolly_focus_c::lx_tool_vp_dolly_focus_c(lx_c* app, lx_viewport_page_c* owner)
    : lx_tool_c(app, LX_TOOL_VIEWPORT), page(owner) {}

void lx_tool_vp_dolly_focus_c::on_attach() { dragging = false; }

void lx_tool_vp_dolly_focus_c::lbutton_down(int32_t, POINT position) {
    os_main_c* section = page->section();
    // A second press during a drag is ignored, keeping the first press's start.
    if (dragging || !section) return;
    press = position;
    press_target = section->player_copy().target();
    dragging = true;
    capture(*this, true);
}

void lx_tool_vp_dolly_focus_c::lbutton_up(int32_t, POINT) {
    if (!dragging) return;
    dragging = false;
    capture(*this, false);
}

void lx_tool_vp_dolly_focus_c::mouse_move(int32_t, POINT position) {
    if (!dragging) return;
    // Only vertical motion counts: z is the number of pixels below the press, negative above it.
    auto action = camera_move(application, page, LX_CAMERA_FOCUS, {0, 0, float(position.y - press.y)});
    action->start_target = press_target;
    queue(application, std::move(action));
}

// Shows the move cursor while the Focus tool is active.
HCURSOR lx_tool_vp_dolly_focus_c::cursor() { return move_cursor; }
