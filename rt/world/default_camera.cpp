/*
 * Derives the pose from the box's extent and centre alone.
 */
#include "rt/world/default_camera.h"

default_camera_pose_t default_camera_pose(const ozmsdk_box3_c& box) {
    const ozmsdk_vec3_c e = (box.maximum - box.minimum) * 0.85f;
    // For a box from 0 to 10 on each axis, the offset is (8.5, 8.5, 6.375) and the position is
    // (13.5, 13.5, 11.375).
    const ozmsdk_vec3_c offset(e.x, e.y, 0.75f * e.z);
    const ozmsdk_vec3_c centre = (box.minimum + box.maximum) * 0.5f;
    return {centre + offset, (-offset).unit()};
}
