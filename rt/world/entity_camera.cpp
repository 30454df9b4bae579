/*
 * A camera entity carries two extra blocks, optics and exposure, besides block 0. Compile copies
 * the entity frame into the embedded camera. The frustum then takes its rays from that camera, but
 * its eye from the entity's own O, so call compile after a move or the rays lag behind.
 */
#include "rt/world/entity_camera.h"

#include <cmath>

#include "render/scene/custom_diaphragm.h"
#include "render/scene/custom_lens.h"

ozm_entity_camera_c::ozm_entity_camera_c() {
    // The base constructor has already built block 0. Blocks 1 and 2 are added here, which makes
    // block_count 3. Target dist defaults to 100 cm within 1 to 100000, and Z-Clip defaults to 0
    // within 0 to 100000. Each shares a row with its checkbox.
    blocks[CAMERA_ENTITY_OPTICS].create(
        "optics", "Camera optics", this,
        {PBLOCK_TAG_BEGIN,
         CAMERA_ENTITY_LENS, "Lens", "Camera lens", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_lens, 0, PBLOCK_TAG_END,
         CAMERA_ENTITY_DIAPHRAGM, "Diaphragm", "Camera diaphragm", PDATA_CUSTOM,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_diaphragm, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Target dist",
         CAMERA_ENTITY_AUTO_FOCUS, "Auto-focus", "Automatic focal dist", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_UNITS, "Auto-focus", PBLOCK_TAG_WIDTH, 82,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         CAMERA_ENTITY_TARGET_DIST, "Target dist", "Target distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 1.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Z-Clip",
         CAMERA_ENTITY_USE_Z_CLIP, "Use Z-Clip", "Use Z-Clip", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_WIDTH, 24, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         CAMERA_ENTITY_Z_CLIP, "Z-Clip", "Z-Clip distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // Shutter defaults to 125 (1/s) and ISO to 100, within 1 to 1600.
    blocks[CAMERA_ENTITY_EXPOSURE].create(
        "exposure", "Camera exposure", this,
        {PBLOCK_TAG_BEGIN,
         CAMERA_ENTITY_SHUTTER, "Shutter speed", "Shutter speed", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 125.0, PBLOCK_TAG_RANGE, 0.0001, 100000.0, PBLOCK_TAG_UNITS, "1/s", PBLOCK_TAG_END,
         CAMERA_ENTITY_ISO, "ISO film", "ISO film type", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 1, 1600, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

void ozm_entity_camera_c::compile(trace_c*) {
    camera.set_O(O);
    // With the default axes, X' is (0, 1, 0) and Y' = (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    camera.set_XY(Y, Y ^ X);
}

bool ozm_entity_camera_c::frustum(int32_t t, camera_frustum_t& out) const {
    if (!selected) return false;
    const float c = (std::cos(float(t) / 100) + 1) / 2;
    out.color[0] = out.color[1] = c;
    out.color[2] = 0;
    out.color[3] = 1;
    static constexpr float corners[4][2] = {{0, 0}, {0, 240}, {320, 240}, {320, 0}};
    for (int i = 0; i < 4; ++i)
        camera.get_hit_ray(out.rays[i], ozmsdk_vec2_c(corners[i][0], corners[i][1]), 320, 240);
    // Centimetres are converted to engine units: the default 100 cm becomes 40.96.
    const float target = blocks[CAMERA_ENTITY_OPTICS].get_float(CAMERA_ENTITY_TARGET_DIST) * entity_units_per_cm;
    // Dividing by the cosine between the ray and the viewing axis turns a depth into a distance
    // along the ray. The four corners lie symmetric about the centre of the 320 x 240 view, so the
    // cosine of rays[0] serves all of them.
    out.dist = target / (out.rays[0] * camera.Z);
    out.eye = O;
    return true;
}
