#pragma once
// The camera an importer adds when a scene brings none: outside the upper
// corner of the scene's box, looking at its centre.

#include "rt/math/box3.h"

struct default_camera_pose_t {
    ozmsdk_vec3_c position;
    ozmsdk_vec3_c direction;  // unit length
};

// With e = 0.85 (maximum - minimum): the centre plus (e.x, e.y, 0.75 e.z),
// looking back along that offset.
default_camera_pose_t default_camera_pose(const ozmsdk_box3_c& box);
