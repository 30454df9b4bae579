#pragma once
// The viewpoint of the real-time engine: a trackable whose axes come from
// two angles, pan (heading, counter-clockwise seen from above, 0 along world
// +X) and tilt (elevation, positive up), with the lens values the engine
// builds its projection from. X is screen right, Y screen up and Z = Y x X
// the viewing direction; O is the eye. lcs is the view matrix.

#include "rt/math/ray3.h"
#include "rt/math/vec.h"
#include "rt/scene/trackable.h"

class ozm_camera_c : public ozm_trackable_c {
public:
    ozm_camera_c();

    // Writes X and Y from pan and tilt, then derives Z and the matrices.
    // Writing pan or tilt changes nothing until this runs; the trackable's
    // set_XY leaves pan and tilt as they were, so a later update replaces
    // the axes it set.
    void update();

    // The pixel of a world point in a w x h viewport (y downwards, square
    // pixels, the lens shifts not applied). False when the point lies behind
    // the depth limit of 1e-6 (not znear), the pixel then untouched, or when
    // the pixel falls outside the viewport.
    bool project(const ozmsdk_vec3_c& p, ozmsdk_vec2_c& pixel, int w, int h) const;
    // The unit direction from O through a pixel, the inverse of project.
    void get_hit_ray(ozmsdk_vec3_c& direction, const ozmsdk_vec2_c& pixel, int w, int h) const;
    // The ray from O through a pixel, and the central ray (O, Z).
    void get_hit_ray(ozmsdk_ray3_c& ray, const ozmsdk_vec2_c& pixel, int w, int h) const;
    void get_hit_ray(ozmsdk_ray3_c& ray) const;

    // Pan and tilt from a unit direction, then update. The pan lies in
    // (-pi/2, 3 pi/2].
    void set_from_dir(const ozmsdk_vec3_c& d);
    // Aims by axes instead: looks along the unit direction d with the unit
    // right vector r (perpendicular to d) to the right. Pan and tilt stay.
    void set_from_dir(const ozmsdk_vec3_c& d, const ozmsdk_vec3_c& r);
    // Pan and tilt that bring a world point closest to a pixel of a w x h
    // viewport, by trying every pan in steps of 0.005 and every tilt in
    // steps of 0.02; pan and tilt 0 when no candidate comes within 1000
    // pixels. Then update.
    void set_from_spot(const ozmsdk_vec3_c& p, const ozmsdk_vec2_c& pixel, int w, int h);

    float znear = 1.6384f;  // world units
    float hfov = 70;        // horizontal field of view, degrees
    float zfar = 163840;    // world units
    // Lens shifts, for the engine's projection: 1 moves the picture by two
    // viewport widths or heights.
    float xshift = 0, yshift = 0;
    float pan = 0, tilt = 0;  // radians

private:
    // The pixel of p without the viewport test; false behind the depth limit.
    bool pixel_of(const ozmsdk_vec3_c& p, int w, int h, ozmsdk_vec2_c& pixel) const;
};
