/*
 * Fills 30-float triangle-list buffers for the compass rose and the focus plane: each square is
 * the two triangles a-b-c and a-c-d, written vertex by vertex as position then texture coordinate.
 * The heading is read from a camera aimed along the direction, and the compass turns by the
 * negated sum of pi and that heading.
 */
#include "app/viewport/viewport_quads.h"

#include <cmath>

#include "rt/scene/camera.h"

namespace {

constexpr float pi_f = 3.14159265358979f;

// Writes five floats and advances out, so the six calls per square fill exactly the 30 floats the
// caller must provide.
void put(float*& out, const ozmsdk_vec3_c& p, float u, float v) {
    *out++ = p.x;
    *out++ = p.y;
    *out++ = p.z;
    *out++ = u;
    *out++ = v;
}

}  // namespace

float viewport_heading(const ozmsdk_vec3_c& forward) {
    ozm_camera_c camera;
    camera.set_from_dir(forward);
    return camera.pan;
}

float viewport_compass_rotation(const ozmsdk_vec3_c& forward) { return -(pi_f + viewport_heading(forward)); }

void viewport_compass_quad(const ozmsdk_vec3_c& forward, float* out) {
    const float a = viewport_compass_rotation(forward);
    const float c = std::cos(a), s = std::sin(a);
    // Rotates local (i, j) by a, scales by 1.2 and centres at (4.4, 0); looking along +X, a = -pi,
    // so (1, -1) lands at (3.2, 1.2).
    const auto corner = [&](float i, float j) {
        return ozmsdk_vec3_c(4.4f + 1.2f * (c * i - s * j), 1.2f * (s * i + c * j), -2.2f);
    };
    put(out, corner(1, -1), 0, 0);
    put(out, corner(1, 1), 0, 1);
    put(out, corner(-1, 1), 1, 1);
    put(out, corner(1, -1), 0, 0);
    put(out, corner(-1, 1), 1, 1);
    put(out, corner(-1, -1), 1, 0);
}

void viewport_focus_quad(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& fwd, const ozmsdk_vec3_c& strf,
                         const ozmsdk_vec3_c& lift, float t, float* out) {
    // Corners step t along each axis from p, so with unit axes the square is 2t wide at distance
    // t; texture coordinates running 0 to 10 repeat the texture.
    const ozmsdk_vec3_c a = p + (fwd + strf + lift) * t;
    const ozmsdk_vec3_c b = p + (fwd + strf - lift) * t;
    const ozmsdk_vec3_c c = p + (fwd - strf - lift) * t;
    const ozmsdk_vec3_c d = p + (fwd - strf + lift) * t;
    put(out, a, 10, 0);
    put(out, b, 10, 10);
    put(out, c, 0, 10);
    put(out, a, 10, 0);
    put(out, c, 0, 10);
    put(out, d, 0, 0);
}
