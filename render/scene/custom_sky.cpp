/*
 * Implements the sky handler. Its value is one scene pointer taken from the creation argument and
 * copied byte for byte by clone and unpack. The editor comes from the installed UI.
 */
#include "render/scene/custom_sky.h"

#include <cstring>

#include "ui/pblock/pblock_ui.h"

constinit const custom_sky_c custom_sky;

peditor_c* custom_sky_c::create_editor(pblock_c* block, pvalue_c* value) const {
    return pblock_ui().create_editor(this, block, value);
}

void* custom_sky_c::new_value(intptr_t argument) const {
    // A zero argument becomes a null scene.
    return new sky_value_t{reinterpret_cast<lvx_scene_c*>(argument)};
}

void* custom_sky_c::clone_value(void* data) const {
    return data ? new sky_value_t(*static_cast<const sky_value_t*>(data)) : nullptr;
}

void custom_sky_c::delete_value(void* data) const { delete static_cast<sky_value_t*>(data); }

void custom_sky_c::unpack(void* data, const void* packed) const { std::memcpy(data, packed, sizeof(sky_value_t)); }
