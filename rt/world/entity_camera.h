#pragma once
// A camera of the real-time scene (kind 7). Its own frame is the authoring
// frame, X the viewing direction and Y the side; compile copies it into the
// embedded real-time camera, which then looks along X. While selected the
// helper pass draws the camera's view pyramid out to its target distance.

#include <cstdint>

#include "rt/math/vec.h"
#include "rt/scene/camera.h"
#include "rt/world/entity.h"
#include "rt/world/entity_kind.h"

enum CAMERA_ENTITY_BLOCK : int32_t { CAMERA_ENTITY_OPTICS = 1, CAMERA_ENTITY_EXPOSURE = 2 };
enum CAMERA_ENTITY_OPTICS_VALUE : int32_t {
    CAMERA_ENTITY_LENS = 0,
    CAMERA_ENTITY_DIAPHRAGM = 1,
    CAMERA_ENTITY_AUTO_FOCUS = 2,
    CAMERA_ENTITY_TARGET_DIST = 3,  // cm
    CAMERA_ENTITY_USE_Z_CLIP = 4,
    CAMERA_ENTITY_Z_CLIP = 5,  // cm
};
enum CAMERA_ENTITY_EXPOSURE_VALUE : int32_t { CAMERA_ENTITY_SHUTTER = 0, CAMERA_ENTITY_ISO = 1 };

// The view pyramid: from the eye along the four corner rays (top left,
// bottom left, bottom right, top right of a 320 x 240 view) to where they
// meet the focus plane, dist along each ray.
struct camera_frustum_t {
    ozmsdk_vec3_c eye;
    ozmsdk_vec3_c rays[4];
    float dist;
    float color[4];
};

class ozm_entity_camera_c : public ozm_entity_c {
public:
    ozm_entity_camera_c();

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return OZMSDK_ENTITY_CAMERA; }
    // The embedded camera takes the origin, X' = Y and Y' = Y x X.
    void compile(trace_c* trace) override;

    // False while not selected. t is the milliseconds since the selection
    // changed: the colour pulses in yellow, (c, c, 0) with
    // c = (cos(t / 100) + 1) / 2, bright at the change.
    bool frustum(int32_t t, camera_frustum_t& out) const;
    // The frustum through the engine's helper, depth-tested, while selected.
    void render_helper(ozm_engine_c* engine, int value) override;

    ozm_camera_c camera;
};
