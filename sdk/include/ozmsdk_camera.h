#pragma once
// A real-time camera: the engine's view (ozmsdk_engine_c::set_camera), the
// view of a scene export and the source of picking rays. Pan is the heading
// (0 along world +X, counter-clockwise seen from above), tilt the elevation;
// strafe, lift and forward are the screen-right, screen-up and viewing
// axes. The handle owns its camera; a copy holds a camera of its own with
// the source's values. Camera players derive from this class.

#include "ozmsdk_wrapper.h"
#include "rt/math/ray3.h"
#include "rt/math/vec.h"

class OZMSDK_API ozmsdk_camera_c : public ozmsdk_wrapper_c {
public:
    // Eye at the origin looking along +X, 70 degrees across, near 1.6384,
    // far 163840.
    ozmsdk_camera_c();
    ozmsdk_camera_c(const ozmsdk_camera_c& other);
    ozmsdk_camera_c& operator=(const ozmsdk_camera_c& other);
    ~ozmsdk_camera_c() override;

    void get_pos(ozmsdk_vec3_c& out);
    void get_wfwd(ozmsdk_vec3_c& out);
    void get_strf(ozmsdk_vec3_c& out);
    void get_lift(ozmsdk_vec3_c& out);
    float get_pan();
    float get_tilt();
    float get_hfov();  // degrees
    float get_znear();
    float get_zfar();

    // Stored only: pan and tilt reach the axes at the next update, the lens
    // values the projection when the engine next takes the camera.
    void set_pan(float pan);
    void set_tilt(float tilt);
    void set_hfov(float degrees);
    void set_znear(float znear);
    void set_zfar(float zfar);
    void set_xshift(float shift);
    void set_yshift(float shift);

    // Moves the eye at once.
    void set_position(const ozmsdk_vec3_c& p);
    // The axes from pan and tilt.
    void update();
    // Pan and tilt from a unit direction, then update.
    void set_from_dir(const ozmsdk_vec3_c& d);
    // Looks along the unit direction d with the unit right vector r; pan
    // and tilt stay, so a later update replaces these axes.
    void set_from_dir(const ozmsdk_vec3_c& d, const ozmsdk_vec3_c& r);
    // Pan and tilt that put the world point on the pixel of a w x h view.
    void set_from_spot(const ozmsdk_vec3_c& p, const ozmsdk_vec2_c& pixel, int w, int h);
    // The pixel of p in a w x h view (y downwards); false, out untouched,
    // behind the eye, and false outside the view.
    bool project(const ozmsdk_vec3_c& p, ozmsdk_vec2_c& out, int w, int h);
    // The central ray, and the ray through a pixel of a w x h view.
    void get_hit_ray(ozmsdk_ray3_c& ray);
    void get_hit_ray(ozmsdk_ray3_c& ray, const ozmsdk_vec2_c& pixel, int w, int h);
};
