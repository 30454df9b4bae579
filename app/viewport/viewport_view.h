#pragma once
// How the viewport camera and the render scene's active camera meet: the
// unit conversions, the field of view that fits the render frame into the
// window (Fetch), and the rows that Hold writes back. The viewport works in
// engine units of 40.96 per metre; scene camera positions are metres, focus
// distances centimetres, and mesh positions cross unscaled.

#include <cstdint>

#include "rt/math/vec.h"

class lvx_camera_c;
class lvx_scene_c;

inline constexpr double viewport_units_per_metre = 8192.0 / 200.0;
inline constexpr double viewport_units_per_cm = 8192.0 / 20000.0;
// The width of the film the scene's lenses are rated for, in millimetres.
inline constexpr double viewport_film_width_mm = 36.0;

// Engine units of a focus distance in centimetres, whole units down.
float viewport_target_from_cm(float cm);
// Centimetres of a focus distance in engine units, whole centimetres down
// and never below the row's minimum of 1.
float viewport_target_to_cm(float target);

// The field of view that shows the whole render frame in the window: q is
// the tangent of the vertical half-angle, hfov the horizontal field of view
// in degrees. Sizes must be positive; focal_mm is the lens's focal length.
struct viewport_fov_t {
    float q;
    float hfov;
};
viewport_fov_t viewport_fit_fov(int32_t window_w, int32_t window_h, int32_t render_w, int32_t render_h,
                                float focal_mm);

// Everything Fetch hands to the viewport camera, in engine units.
struct viewport_view_t {
    int32_t window_w, window_h;  // at least 1 each
    int32_t render_w, render_h;
    ozmsdk_vec3_c position;
    ozmsdk_vec3_c direction;  // unit
    float target;
    float hfov;  // degrees
};

// The active camera of the current frame; null when the scene has no
// current frame or no camera at its active index.
lvx_camera_c* viewport_active_camera(const lvx_scene_c* scene);

// The view of the scene's active camera in a window of that size. Without
// such a camera (no scene, no frame, no camera at the active index) a
// default view: a 35 mm lens focused at 1 m, from above the floor at
// (-1.25, -1.25, 0.75) m looking at the origin, the place camera players
// use when a scene has no camera to start from.
viewport_view_t viewport_fetch_view(const lvx_scene_c* scene, int32_t window_w, int32_t window_h);

// Writes a viewport camera into the active camera's rows ("Target dist",
// position, viewing and right axes) and refreshes their controls; the
// focal length stays. False, writing nothing, without an active camera.
bool viewport_hold_view(lvx_scene_c* scene, const ozmsdk_vec3_c& position, const ozmsdk_vec3_c& forward,
                        const ozmsdk_vec3_c& right, float target);
