/*
 * Remembers which slot got which panel; release empties the slot only while that panel still holds
 * it.
 */
#include "render/scene/listener_binding.h"

void listener_binding_c::bind(pnotifier_c*& slot, pnotifier_c* panel) {
    release();
    slot_ = &slot;
    panel_ = panel;
    slot = panel;
}

void listener_binding_c::release() {
    if (slot_ && *slot_ == panel_) *slot_ = nullptr;
    slot_ = nullptr;
    panel_ = nullptr;
}
