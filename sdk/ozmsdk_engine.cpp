/*
 * Implements the SDK engine handle over an engine object kept in internal. Each ignition form
 * deletes the handle's previous engine, makes a new wrapped engine, and runs its start-up and loop
 * while a flag marks it as igniting. A nested ignition from init or a section is therefore refused
 * instead of deleting the engine it would return into. The other methods forward to the current
 * engine and give zero, null, false or -1 when there is no engine or the part they read is
 * missing. Calls that can reach client code go through sdk_guarded with a failure value.
 */
#include "ozmsdk_engine.h"

#include <algorithm>

#include "foundation/trace.h"
#include "ozmsdk_camera.h"
#include "ozmsdk_scene.h"
#include "ozmsdk_section.h"
#include "rt/engine/engine_about.h"
#include "rt/engine/engine_names.h"
#include "rt/hal/hal_wnd.h"
#include "rt/hal/input_device.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_engine.h"
#include "sdk/wrapped_os_section.h"

namespace {

ozm_engine_c* running(void* internal) { return static_cast<ozm_engine_c*>(internal); }

}  // namespace

ozmsdk_engine_c::ozmsdk_engine_c() = default;

ozmsdk_engine_c::~ozmsdk_engine_c() {
    // Deletes the engine made by the last ignition, if any.
    delete running(internal);
    internal = nullptr;
}

// By default init and dispose report success; client subclasses override them.
bool ozmsdk_engine_c::init() { return true; }
bool ozmsdk_engine_c::dispose() { return true; }

namespace {

// The old engine goes first; the new one is held before anything can fail,
// so that init sees it through the handle.
wrapped_engine_c* restart(ozmsdk_engine_c* owner, void*& internal) {
    delete running(internal);
    // Cleared before the new engine is built, so internal never dangles if that construction
    // throws.
    internal = nullptr;
    auto* engine = new wrapped_engine_c(owner);
    internal = engine;
    return engine;
}

int ignition_result(bool ran) { return ran ? OZMSDK_IGNITION_OK : OZMSDK_IGNITION_FAILED; }

// True while the ignition of the handle's engine runs: from its init or a
// section, another ignition would delete the engine whose loop it returns
// into.
bool igniting(void* internal) {
    const auto* engine = static_cast<const wrapped_engine_c*>(internal);
    // A handle with no engine is never igniting.
    return engine && engine->igniting;
}

// Runs one start-up and loop of the engine, marked as running meanwhile.
template <typename F>
int run_ignition(wrapped_engine_c& engine, F&& ignite) {
    struct running_t {
        wrapped_engine_c& engine;
        // Clears the flag on return and also when ignite throws, so a failed run does not leave
        // the handle refusing every later ignition.
        ~running_t() { engine.igniting = false; }
    } running{engine};
    // Set before ignite, since init and the sections run inside it.
    engine.igniting = true;
    return ignition_result(ignite());
}

}  // namespace

int ozmsdk_engine_c::ignition(HINSTANCE, ozmsdk_engine_params_t* params) {
    return sdk_guarded(int(OZMSDK_IGNITION_FAILED), [&] {
        // Checked before restart, so a refused call leaves the running engine in place.
        if (igniting(internal)) return int(OZMSDK_IGNITION_FAILED);
        wrapped_engine_c* engine = restart(this, internal);
        // The old engine is already gone here, so even a call with null params ends the previous
        // engine.
        if (!params) return int(OZMSDK_IGNITION_FAILED);
        // The log file is opened for this run and handed to the engine's ignition.
        trace_file_c log(engine_log_path().c_str());
        return run_ignition(*engine, [&] { return engine->ignition(log, *params); });
    });
}

// Builds an embedded-window record from the parent's rectangle, with 60 Hz, 16-bit depth, no
// stencil and no console key, then ignites through the record form. For a parent at (100,
// 50)-(740, 530) the engine gets 640 x 480.
int ozmsdk_engine_c::ignition(HINSTANCE instance, int controllers, OZMSDK_HAL hal, OZMSDK_SPEC spec,
                              OZMSDK_MSAA msaa, HWND parent) {
    RECT rect{};
    // Only the size is used; the rectangle's screen position is dropped.
    GetWindowRect(parent, &rect);
    ozmsdk_engine_params_t record{};
    record.hinstance = instance;
    record.hwnd = parent;
    record.width = rect.right - rect.left;
    record.height = rect.bottom - rect.top;
    record.hz = 60;
    record.depth = 16;
    record.stencil = 0;
    record.msaa = msaa;
    record.hal = hal;
    record.spec = spec;
    record.window_mode = HAL_WND_EMBEDDED;
    record.hud_flags = ENGINE_HUD_NO_CONSOLE_KEY;
    record.display = 0;
    record.controllers = controllers;
    return ignition(instance, &record);
}

int ozmsdk_engine_c::ignition(HINSTANCE instance, int controllers) {
    return sdk_guarded(int(OZMSDK_IGNITION_FAILED), [&] {
        if (igniting(internal)) return int(OZMSDK_IGNITION_FAILED);
        wrapped_engine_c* engine = restart(this, internal);
        // Start-up settings come from config.ini, looked up relative to the current folder.
        return run_ignition(*engine, [&] { return engine->ignition_config("config.ini", instance, controllers); });
    });
}

const char* ozmsdk_engine_c::get_str_hal(OZMSDK_HAL hal) { return engine_str_hal(hal); }
const char* ozmsdk_engine_c::get_tag_hal(OZMSDK_HAL hal) { return engine_tag_hal(hal); }
const char* ozmsdk_engine_c::get_str_msaa(OZMSDK_MSAA msaa) { return engine_str_msaa(msaa); }
const char* ozmsdk_engine_c::get_tag_msaa(OZMSDK_MSAA msaa) { return engine_tag_msaa(msaa); }
// For spec 5, outside its table, get_str_spec gives null.
const char* ozmsdk_engine_c::get_str_spec(OZMSDK_SPEC spec) { return engine_str_spec(spec); }
const char* ozmsdk_engine_c::get_tag_spec(OZMSDK_SPEC spec) { return engine_tag_spec(spec); }
const char* ozmsdk_engine_c::get_str_display(OZMSDK_DISPLAY display) { return engine_str_display(display); }
const char* ozmsdk_engine_c::get_tag_display(OZMSDK_DISPLAY display) { return engine_tag_display(display); }

void ozmsdk_engine_c::about(HINSTANCE instance, HWND parent, const char* name, const char* build) {
    sdk_guarded([&] { engine_about(instance, parent, name, build); });
}

bool ozmsdk_engine_c::add_section(ozmsdk_os_section_c* section) {
    auto* engine = static_cast<wrapped_engine_c*>(internal);
    // Refused without an engine and its os, for a null section, and for a section some engine
    // already holds, so the same section is never taken twice.
    if (!engine || !engine->os || !section || section->engine_) return false;
    return sdk_guarded(false, [&] {
        auto* side = static_cast<wrapped_os_section_c*>(section->internal);
        // Reserving first means the push_back below cannot throw after the os has taken the
        // section, which keeps the two lists in step.
        engine->sections.reserve(engine->sections.size() + 1);
        // A negative result is the os refusing the section.
        if (engine->os->add_section(side->name.c_str(), engine, side) < 0) return false;
        // The owner is set only once the os has accepted the section.
        section->engine_ = this;
        engine->sections.push_back(section);
        return true;
    });
}

void ozmsdk_engine_c::set_section(const char* name) {
    ozm_engine_c* engine = running(internal);
    if (engine && engine->os && name) sdk_guarded([&] { engine->os->set_section(name); });
}

void ozmsdk_engine_c::add_pending_cmd(const char* line) {
    ozm_engine_c* engine = running(internal);
    if (engine && line) sdk_guarded([&] { engine->add_pending_cmd(line); });
}

void ozmsdk_engine_c::freeze(bool frozen) {
    if (ozm_engine_c* engine = running(internal)) engine->freeze(frozen);
}

void ozmsdk_engine_c::suspend() {
    if (ozm_engine_c* engine = running(internal)) engine->suspend();
}

void ozmsdk_engine_c::resume() {
    if (ozm_engine_c* engine = running(internal)) engine->resume();
}

namespace {

void copy_matrix(const void* internal, const float (ozm_engine_c::*which)[16], ozmsdk_mat4_c& m) {
    // The member pointer picks which of the engine's 16-float matrices is copied; with no engine,
    // m is left as it was.
    if (internal) std::copy_n(static_cast<const ozm_engine_c*>(internal)->*which, 16, m.buf());
}

}  // namespace

void ozmsdk_engine_c::set_camera(ozmsdk_camera_c* camera, int w, int h) {
    ozm_engine_c* engine = running(internal);
    const ozm_camera_c* view = sdk_unwrap<ozm_camera_c>(camera);
    // A null camera or no engine leaves the engine's camera as it was.
    if (engine && view) engine->set_camera(*view, w, h);
}

void ozmsdk_engine_c::render_scene(ozmsdk_scene_c* scene) {
    ozm_engine_c* engine = running(internal);
    ozm_scene_c* rendered = sdk_unwrap<ozm_scene_c>(scene);
    if (!engine || !engine->hal || !rendered) return;
    // The guarded result is discarded, so render_scene's outcome is not reported to the caller.
    sdk_guarded(false, [&] {
        engine->render_scene(*rendered);
        return true;
    });
}

void ozmsdk_engine_c::get_mvp(ozmsdk_mat4_c& m) { copy_matrix(internal, &ozm_engine_c::mvp, m); }
void ozmsdk_engine_c::get_mvp0(ozmsdk_mat4_c& m) { copy_matrix(internal, &ozm_engine_c::mvp0, m); }
void ozmsdk_engine_c::get_mvpb(ozmsdk_mat4_c& m) { copy_matrix(internal, &ozm_engine_c::mvpb, m); }

void ozmsdk_engine_c::render_text(int x, int y, const char* text, int w, int h, const ozmsdk_vec4_c* color) {
    ozm_engine_c* engine = running(internal);
    // A null color reaches the engine as a null pointer.
    if (engine && engine->hal && text) engine->render_text(x, y, text, w, h, color ? color->buf() : nullptr);
}

void ozmsdk_engine_c::render_rect(const RECT* rect, const ozmsdk_vec4_c*) {
    ozm_engine_c* engine = running(internal);
    if (!engine || !engine->hal || !rect) return;
    // The engine takes the corners as left, top, right, bottom in 32-bit integers.
    const int32_t corners[4] = {rect->left, rect->top, rect->right, rect->bottom};
    engine->render_rect(corners, 0.25f);
}

HWND ozmsdk_engine_c::hwnd() {
    ozm_engine_c* engine = running(internal);
    // Null when there is no engine or it has no window.
    return engine && engine->hal_wnd ? engine->hal_wnd->hwnd : nullptr;
}

int ozmsdk_engine_c::viewport_w() {
    ozm_engine_c* engine = running(internal);
    return engine && engine->hal_wnd ? engine->hal_wnd->width : 0;
}

int ozmsdk_engine_c::viewport_h() {
    ozm_engine_c* engine = running(internal);
    return engine && engine->hal_wnd ? engine->hal_wnd->height : 0;
}

bool ozmsdk_engine_c::running_dx9() {
    ozm_engine_c* engine = running(internal);
    // The back end chosen at ignition, read from the engine's params.
    return engine && engine->params.hal == OZMSDK_HAL_DX9C;
}

bool ozmsdk_engine_c::running_dx10() {
    ozm_engine_c* engine = running(internal);
    return engine && engine->params.hal == OZMSDK_HAL_DX10;
}

// Without an engine the texture id is -1 and the clock values are 0; clk and frame_cnt are
// narrowed to int.
int ozmsdk_engine_c::tex_uvgrid() { return internal ? running(internal)->res.tex_uvgrid : -1; }
int ozmsdk_engine_c::clk() { return internal ? int(running(internal)->clock.clk) : 0; }
float ozmsdk_engine_c::frame_time() { return internal ? running(internal)->clock.frame_time : 0; }
int ozmsdk_engine_c::frame_cnt() { return internal ? int(running(internal)->clock.frame_cnt) : 0; }

bool ozmsdk_engine_c::shows_scene() {
    ozm_engine_c* engine = running(internal);
    return engine && engine->hal && engine->hal->shows_scene();
}

bool ozmsdk_engine_c::is_pressed_key(int code) {
    // Codes outside 0 to 255 are refused before the key table is indexed, so 300 gives false.
    return internal && code >= 0 && code < 256 && running(internal)->keys.keys[code];
}

// Each modifier counts as pressed when either of its two key codes is.
bool ozmsdk_engine_c::is_pressed_shift() { return is_pressed_key(42) || is_pressed_key(54); }
bool ozmsdk_engine_c::is_pressed_ctrl() { return is_pressed_key(29) || is_pressed_key(157); }
bool ozmsdk_engine_c::is_pressed_alt() { return is_pressed_key(56) || is_pressed_key(184); }

int ozmsdk_engine_c::mouse_delta_x() { return internal ? running(internal)->mouse.dx : 0; }
int ozmsdk_engine_c::mouse_delta_y() { return internal ? running(internal)->mouse.dy : 0; }
int ozmsdk_engine_c::mouse_delta_z() { return internal ? running(internal)->mouse.dz : 0; }
bool ozmsdk_engine_c::is_lbutton_down() { return internal && running(internal)->mouse.left; }
bool ozmsdk_engine_c::is_rbutton_down() { return internal && running(internal)->mouse.right; }

int ozmsdk_engine_c::num_joysticks() {
    ozm_engine_c* engine = running(internal);
    // Zero without an engine or input device.
    return engine && engine->input ? engine->input->count : 0;
}

namespace {

// The joystick's record, or null for an index the input device has not.
const joystick_state_t* joystick(ozmsdk_engine_c& handle, void* internal, int j) {
    // num_joysticks is 0 without an engine, so running(internal) is dereferenced only when an
    // engine exists.
    return j >= 0 && j < handle.num_joysticks() ? &running(internal)->joysticks[j] : nullptr;
}

int axis(ozmsdk_engine_c& handle, void* internal, int j, int32_t joystick_state_t::*which) {
    const joystick_state_t* stick = joystick(handle, internal, j);
    // The member pointer selects the axis; an index out of range reads as 0.
    return stick ? stick->*which : 0;
}

}  // namespace

int ozmsdk_engine_c::joystick_x1(int j) { return axis(*this, internal, j, &joystick_state_t::x1); }
int ozmsdk_engine_c::joystick_y1(int j) { return axis(*this, internal, j, &joystick_state_t::y1); }
int ozmsdk_engine_c::joystick_z1(int j) { return axis(*this, internal, j, &joystick_state_t::z1); }
int ozmsdk_engine_c::joystick_x2(int j) { return axis(*this, internal, j, &joystick_state_t::x2); }
int ozmsdk_engine_c::joystick_y2(int j) { return axis(*this, internal, j, &joystick_state_t::y2); }
int ozmsdk_engine_c::joystick_z2(int j) { return axis(*this, internal, j, &joystick_state_t::z2); }

bool ozmsdk_engine_c::is_jbutton_down(int j, int b) {
    const joystick_state_t* stick = joystick(*this, internal, j);
    // The button index is bounded by joystick_buttons, just as the stick is bounded by the
    // joystick count.
    return stick && b >= 0 && b < joystick_buttons && stick->buttons[b];
}
