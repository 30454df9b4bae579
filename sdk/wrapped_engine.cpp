/*
 * The engine's hooks call the client handle's under sdk_guarded; the destructor deletes the client
 * sections the engine kept.
 */
#include "sdk/wrapped_engine.h"

#include "ozmsdk_engine.h"
#include "ozmsdk_section.h"
#include "sdk/sdk_guard.h"

wrapped_engine_c::~wrapped_engine_c() {
    for (ozmsdk_os_section_c* section : sections) delete section;
    sections.clear();
}

bool wrapped_engine_c::init() {
    return sdk_guarded(false, [&] { return owner->init(); });
}

bool wrapped_engine_c::dispose() {
    return sdk_guarded(false, [&] { return owner->dispose(); });
}
