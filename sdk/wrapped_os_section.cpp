/*
 * Forwards each frame-loop callback to the client section through forward. forward runs the call
 * under sdk_guarded and, on a throw, sets quit on the section's engine when it has one. The
 * section name is fixed at construction.
 */
#include "sdk/wrapped_os_section.h"

#include <string>

#include "ozmsdk_section.h"
#include "rt/engine/ozm_engine.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_names.h"

wrapped_os_section_c::wrapped_os_section_c(ozmsdk_os_section_c* owner, const char* section_name) : owner(owner) {
    // A null name is stored as empty, and longer names are cut: a 300-character name keeps its
    // first 255.
    name = std::string(section_name ? section_name : "").substr(0, sdk_name_max);
}

template <typename F>
void wrapped_os_section_c::forward(F&& call) {
    // With no engine set, the failure is only swallowed and the loop goes on.
    if (!sdk_guarded(call) && engine) engine->quit = true;
}

void wrapped_os_section_c::load() {
    forward([&] { owner->load(); });
}
void wrapped_os_section_c::unload() {
    forward([&] { owner->unload(); });
}
void wrapped_os_section_c::begin_frame() {
    forward([&] { owner->begin_frame(); });
}
void wrapped_os_section_c::render_frame() {
    forward([&] { owner->render_frame(); });
}
void wrapped_os_section_c::render_hud() {
    forward([&] { owner->render_hud(); });
}
void wrapped_os_section_c::end_frame() {
    forward([&] { owner->end_frame(); });
}
void wrapped_os_section_c::process_key(int32_t code, bool pressed) {
    // The code is masked and then narrowed: 0x1C1 becomes 0xC1, which is negative where char is
    // signed.
    forward([&] { owner->process_key(char(code & 0xFF), pressed); });
}
void wrapped_os_section_c::process_keyboard() {
    forward([&] { owner->process_keyboard(); });
}
void wrapped_os_section_c::process_mouse() {
    forward([&] { owner->process_mouse(); });
}
void wrapped_os_section_c::process_joystick(int32_t index) {
    forward([&] { owner->process_joystick(index); });
}
void wrapped_os_section_c::transition() {
    forward([&] { owner->transition(); });
}
