/*
 * Runs the viewport's queued actions on the engine thread. A camera action applies its move to the
 * running section's player and then notifies the application. A Fetch action asks the section to
 * exchange cameras, and a console action passes its line to the window's engine. Each does nothing
 * when its window has no running section or engine.
 */
#include "app/viewport/viewport_actions.h"

#include "app/lx.h"
#include "app/sdi.h"
#include "app/viewport/os_main.h"
#include "app/viewport/viewport_page.h"

namespace {

// A null buffer or a size of 0 gets nothing written.
void empty_name(char* out, int32_t size) {
    if (out && size > 0) out[0] = 0;
}

}  // namespace

lx_action_camera_c::lx_action_camera_c(lx_c* application, lx_viewport_c* viewport, int32_t move)
    : app(application), window(viewport), kind(move) {}

void lx_action_camera_c::get_name(char* out, int32_t size) const { empty_name(out, size); }

void lx_action_camera_c::apply(ozmsdkut_player_ve_c& player) const {
    switch (kind) {
    // A drag of 256 pixels turns 0.5 rad from the pan and tilt held at the press.
    case LX_CAMERA_AIM: player.aim(start_pos, delta / 512.0f, start_pan, start_tilt); break;
    case LX_CAMERA_PAN: player.pan(start_pos, delta / 8.0f); break;
    case LX_CAMERA_STEP: player.step(delta / 2.0f); break;
    case LX_CAMERA_DOLLY: player.dolly(start_pos, delta); break;
    case LX_CAMERA_FOCUS: player.dolly(start_target, delta / 8.0f); break;
    // An unknown kind leaves the player untouched, but execute still notifies the observers.
    default: return;
    }
}

void lx_action_camera_c::execute() {
    os_main_c* section = window ? window->running_section() : nullptr;
    if (!section) return;
    apply(section->player);
    if (app) win32_broadcast(*app, 1);
}

void lx_action_fetch_c::get_name(char* out, int32_t size) const { empty_name(out, size); }

void lx_action_fetch_c::execute() {
    if (os_main_c* section = window ? window->running_section() : nullptr) section->exchange_camera(true);
}

lx_action_console_c::lx_action_console_c(lx_c* application, lx_viewport_c* viewport, const char* line)
    : app(application), window(viewport), command(line ? line : "") {}

void lx_action_console_c::get_name(char* out, int32_t size) const { empty_name(out, size); }

void lx_action_console_c::execute() {
    if (window && window->engine) window->engine->add_pending_cmd(command.c_str());
}
