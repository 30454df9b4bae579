#pragma once
// The engine's immediate-mode drawer of editor overlays: the reference
// grid, boxes, pivots, the axis tripod, camera frusta, the debug shapes of
// lights and the transform trackers. Geometry in world space (or in the
// space of line_transform) is queued as segments or triangles in a fixed
// scratch array and drawn from memory in one flat colour per batch; a
// batch flushes itself at 256 primitives. Used on the engine's thread only.

#include <cstdint>

#include "rt/math/vec.h"

class hal_c;
class ozm_trackable_c;
struct ozm_engine_resources_t;

class ozm_engine_helper_c {
public:
    // The HAL, the engine's view-projection matrix (16 floats, read at each
    // batch) and the engine's resources (the flat-colour shader and its
    // vertex format) are borrowed.
    ozm_engine_helper_c(hal_c* hal, const float* view_projection, const ozm_engine_resources_t* resources);
    ozm_engine_helper_c(const ozm_engine_helper_c&) = delete;
    ozm_engine_helper_c& operator=(const ozm_engine_helper_c&) = delete;
    virtual ~ozm_engine_helper_c();

    // A line batch in one colour; segments queued before are dropped.
    // Alpha above 0.999999 replaces, anything less blends; without the
    // depth test the lines are drawn over everything.
    void begin_lines(float r, float g, float b, float a, bool depth_test);
    void draw_line(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b);
    void draw_ray(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& d, float s);  // p to p + s d
    // 32 segments; P and Q are used as given.
    void draw_circle(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float r);
    // The base circle at apex - D length and four lines to the apex.
    void draw_cone(const ozmsdk_vec3_c& apex, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, const ozmsdk_vec3_c& D,
                   float length, float radius);
    // Circles at c -+ D half_length joined by four lines.
    void draw_cylinder(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q,
                       const ozmsdk_vec3_c& D, float half_length, float radius);
    // A square of half side s along P and Q, with its diagonals.
    void draw_rect(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float s);
    void end_lines();

    // These run batches of their own and leave nothing queued.
    // 28 grey lines every 4.096 units in the plane z = 0, then the two black centre lines.
    void draw_grid();
    // box: min x, y, z then max x, y, z in the frame (O, X, Y, X x Y).
    void draw_box(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y, const float box[6],
                  const float rgba[4], bool depth_test);
    // X red, Y dark green, X x Y blue.
    void draw_axes(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y, float length,
                   bool depth_test);
    // Three line arrows with square shafts and pyramid heads, coloured as the axes.
    void draw_pivot(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y, float size,
                    bool depth_test);
    // The frustum: eye to eye + s d1..d4, and the far rectangle.
    void draw_camera(const ozmsdk_vec3_c& eye, const ozmsdk_vec3_c& d1, const ozmsdk_vec3_c& d2,
                     const ozmsdk_vec3_c& d3, const ozmsdk_vec3_c& d4, float s, const float rgba[4], bool depth_test);

    // Transform trackers at O with the axes X, Y and X x Y, sized by the
    // depth of O in front of the camera times scale, so that they keep
    // their size on screen. flags: 1 X, 2 Y, 4 Z highlighted in yellow;
    // 3, 5, 6 also the X-Y, Z-X, Y-Z plane; 255 every axis (scale).
    void draw_tracker_move(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y, int32_t flags,
                           const ozm_trackable_c& camera, float scale, bool depth_test);
    void draw_tracker_rotate(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y, int32_t flags,
                             const ozm_trackable_c& camera, float scale, bool depth_test);
    void draw_tracker_scale(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y, int32_t flags,
                            const ozm_trackable_c& camera, float scale, bool depth_test);
    void draw_tracker_pivot(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                            const ozm_trackable_c& camera, float scale, bool depth_test);
    // Solid shapes of the trackers, sides in the colour and ends in a third
    // of it: a cone of radius 0.2 length pointing along P x Q, a cylinder
    // of the same size, a cube of the edge standing on its centre along P x Q.
    void draw_tracker_cone(float r, float g, float b, const ozmsdk_vec3_c& base, const ozmsdk_vec3_c& P,
                           const ozmsdk_vec3_c& Q, float length, bool depth_test);
    void draw_tracker_cap(float r, float g, float b, const ozmsdk_vec3_c& base, const ozmsdk_vec3_c& P,
                          const ozmsdk_vec3_c& Q, float length, bool depth_test);
    void draw_tracker_cube(float r, float g, float b, const ozmsdk_vec3_c& centre, const ozmsdk_vec3_c& P,
                           const ozmsdk_vec3_c& Q, float edge, bool depth_test);

    // Set by a caller that draws in another space, and reset to null by it.
    const float* line_transform = nullptr;

private:
    static constexpr int32_t batch_max = 256;

    // The state of one batch in one colour; count 0.
    void begin_batch(float r, float g, float b, float a, bool depth_test);
    void begin_triangles(float r, float g, float b, float a, bool depth_test);
    void draw_triangle(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, const ozmsdk_vec3_c& c);
    void end_triangles();
    void arrow(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& A, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q,
               float s);
    void axis_lines(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c (&axes)[3], const float (&colors)[3][4], float L,
                    bool depth_test);

    hal_c* hal;
    const float* view_projection;
    const ozm_engine_resources_t* resources;
    int32_t count = 0;
    ozmsdk_vec3_c* scratch;  // 768 vertices
};
