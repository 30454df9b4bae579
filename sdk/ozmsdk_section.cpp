/*
 * Builds a section whose internal pointer holds a wrapped_os_section_c made from this object and
 * the given name; name() reads the name back from that wrapped side. Every hook here does nothing,
 * so a client overrides only the ones it needs. The destructor deletes the wrapped side only while
 * engine_ is null.
 */
#include "ozmsdk_section.h"

#include "sdk/wrapped_os_section.h"

ozmsdk_os_section_c::ozmsdk_os_section_c(const char* name) : engine_(nullptr) {
    internal = new wrapped_os_section_c(this, name);
}

ozmsdk_os_section_c::~ozmsdk_os_section_c() {
    if (!engine_) delete static_cast<wrapped_os_section_c*>(internal);
}

void ozmsdk_os_section_c::load() {}
void ozmsdk_os_section_c::unload() {}
void ozmsdk_os_section_c::begin_frame() {}
void ozmsdk_os_section_c::render_frame() {}
void ozmsdk_os_section_c::render_hud() {}
void ozmsdk_os_section_c::end_frame() {}
void ozmsdk_os_section_c::set_viewport(unsigned, unsigned) {}
void ozmsdk_os_section_c::process_key(char, bool) {}
void ozmsdk_os_section_c::process_keyboard() {}
void ozmsdk_os_section_c::process_mouse() {}
void ozmsdk_os_section_c::process_joystick(int) {}
void ozmsdk_os_section_c::transition() {}

const char* ozmsdk_os_section_c::name() { return static_cast<wrapped_os_section_c*>(internal)->name.c_str(); }

ozmsdk_engine_c* ozmsdk_os_section_c::engine() { return engine_; }
