#pragma once
// The running engine's line renderer: batches of world-space lines drawn
// with the engine's view-projection. Borrows the engine like ozmsdk_hal_c.

#include "ozmsdk_wrapper.h"
#include "rt/math/vec.h"

class ozmsdk_engine_c;

class OZMSDK_API ozmsdk_helper_c : public ozmsdk_wrapper_c {
public:
    explicit ozmsdk_helper_c(ozmsdk_engine_c* engine);
    ~ozmsdk_helper_c() override;

    // A batch in one colour, depth-tested.
    void begin_lines(float r, float g, float b, float a);
    void draw_line(const ozmsdk_vec3_c* p0, const ozmsdk_vec3_c* p1);
    // From p to p + s d.
    void draw_line(const ozmsdk_vec3_c* p, const ozmsdk_vec3_c* d, float s);
    void end_lines();
    // The pivot gizmo: axes x, y and their cross product from the origin.
    void draw_pivot(const ozmsdk_vec3_c* origin, const ozmsdk_vec3_c* x, const ozmsdk_vec3_c* y, float size);
};
