/*
 * Copies parameter-block rows between camera entities and render cameras. The put helpers pair
 * each write with a control refresh. The copy functions read the source block and write the target
 * through them. The camera copy indexes both sides with the render camera's constants, which the
 * static assertion ties to the camera entity's.
 */
#include "rt/world/lvx_exchange.h"

#include "render/material/map.h"
#include "render/scene/camera.h"
#include "render/scene/diaphragm.h"
#include "render/scene/lens.h"
#include "rt/world/entity_camera.h"
#include "ui/pblock/pblock.h"

// If either side renumbers one of these rows, the build stops here instead of copying values into
// the wrong rows.
static_assert(int32_t(CAMERA_ENTITY_LENS) == CAMERA_LENS && int32_t(CAMERA_ENTITY_DIAPHRAGM) == CAMERA_DIAPHRAGM &&
              int32_t(CAMERA_ENTITY_AUTO_FOCUS) == CAMERA_AUTO_FOCUS &&
              int32_t(CAMERA_ENTITY_TARGET_DIST) == CAMERA_TARGET_DIST &&
              int32_t(CAMERA_ENTITY_USE_Z_CLIP) == CAMERA_USE_Z_CLIP && int32_t(CAMERA_ENTITY_Z_CLIP) == CAMERA_Z_CLIP &&
              int32_t(CAMERA_ENTITY_SHUTTER) == CAMERA_SHUTTER_SPEED && int32_t(CAMERA_ENTITY_ISO) == CAMERA_ISO_FILM,
              "camera entities and render cameras keep their optics and exposure values at the same places");

void lvx_put_int(pblock_c& block, int32_t value, int32_t v) {
    block.set_int(value, v);
    block.refresh_control(value);
}

void lvx_put_float(pblock_c& block, int32_t value, float v) {
    block.set_float(value, v);
    block.refresh_control(value);
}

void lvx_copy_map(pblock_c& to, int32_t to_value, const pblock_c& from, int32_t from_value) {
    auto* target = static_cast<lvx_map_c*>(to.custom_data(to_value));
    const auto* source = static_cast<const lvx_map_c*>(from.custom_data(from_value));
    // Without a map on either side, the target control is not refreshed either.
    if (!target || !source) return;
    target->copy_from(*source);
    to.refresh_control(to_value);
}

void lvx_copy_camera_values(pblock_c& to_optics, pblock_c& to_exposure, const pblock_c& from_optics,
                            const pblock_c& from_exposure) {
    // Through the packed records: the cached numbers travel with the rows.
    auto* lens = static_cast<lvx_lens_c*>(to_optics.custom_data(CAMERA_LENS));
    auto* source_lens = static_cast<lvx_lens_c*>(from_optics.custom_data(CAMERA_LENS));
    // Packing the source and unpacking it into the target carries the whole record. When either
    // side lacks it, the control below is still refreshed, showing its old value.
    if (lens && source_lens) lens->unpack(source_lens->pack());
    to_optics.refresh_control(CAMERA_LENS);
    auto* diaphragm = static_cast<lvx_diaphragm_c*>(to_optics.custom_data(CAMERA_DIAPHRAGM));
    auto* source_diaphragm = static_cast<lvx_diaphragm_c*>(from_optics.custom_data(CAMERA_DIAPHRAGM));
    if (diaphragm && source_diaphragm) diaphragm->unpack(source_diaphragm->pack());
    to_optics.refresh_control(CAMERA_DIAPHRAGM);

    for (const int32_t flag : {CAMERA_AUTO_FOCUS, CAMERA_USE_Z_CLIP})
        lvx_put_int(to_optics, flag, from_optics.get_int(flag) != 0 ? 1 : 0);
    for (const int32_t distance : {CAMERA_TARGET_DIST, CAMERA_Z_CLIP})
        lvx_put_float(to_optics, distance, from_optics.get_float(distance));
    lvx_put_float(to_exposure, CAMERA_SHUTTER_SPEED, from_exposure.get_float(CAMERA_SHUTTER_SPEED));
    lvx_put_int(to_exposure, CAMERA_ISO_FILM, from_exposure.get_int(CAMERA_ISO_FILM));
}
