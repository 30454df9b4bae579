#pragma once
// The placement of everything in the real-time world (cameras, entities,
// meshes): an origin, two given axes and a third derived from them, with the
// four matrices between world and local space kept in step. Every setter
// rebuilds everything, so readers may use any field at any time.

#include <cstdint>

#include "rt/math/mat4.h"
#include "rt/math/vec.h"

class ozm_trackable_c {
public:
    // axis_flag 0 derives Z = X x Y (a right-handed local frame), any other
    // value Z = Y x X. Cameras use 1, entities and meshes 0.
    explicit ozm_trackable_c(int32_t axis_flag);
    ozm_trackable_c(const ozm_trackable_c&) = default;
    ozm_trackable_c& operator=(const ozm_trackable_c&) = default;
    virtual ~ozm_trackable_c() = default;

    // Derives Z, scales the three axes to unit length (X and Y keep their
    // directions, they are not made perpendicular) and rebuilds the matrices.
    void update();
    void set_O(const ozmsdk_vec3_c& o);
    void set_XY(const ozmsdk_vec3_c& x, const ozmsdk_vec3_c& y);
    // For drags: the origin or the axes the object had when the drag began,
    // moved by the drag so far. One unit of angle turns by 0.1 radian, about
    // the world axes, about the object's own origin.
    void set_O_offset(const ozmsdk_vec3_c& start, const ozmsdk_vec3_c& offset);
    void set_XY_rotated(const ozmsdk_vec3_c& x0, const ozmsdk_vec3_c& y0, const ozmsdk_vec3_c& angles);

    int32_t axis_flag;  // set by the constructor, never changed
    ozmsdk_vec3_c O, X, Y, Z;
    bool selected = false;  // while the object is in its scene's selection
    // World to local with and without the translation, and their inverses,
    // written straight from the axes (taken as orthonormal).
    ozmsdk_mat4_c lcs, lcs0, ilcs, ilcs0;
};
