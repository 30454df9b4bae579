// The transform trackers of the helper: axis lines, plane outlines and
// patches, and solid heads whose size follows the view distance.
#include <cmath>
#include <numbers>

#include "rt/engine/engine_helper.h"
#include "rt/scene/trackable.h"

namespace {

// Tracker length: the depth of O in front of the camera times the factor.
float tracker_length(const ozmsdk_vec3_c& O, const ozm_trackable_c& camera, float scale) {
    // The length is proportional to the depth along camera.Z: at twice the depth the tracker is
    // twice as long.
    return ((O - camera.O) * camera.Z) * scale;
}

// The axis colours: red, dark green, blue, each yellow when its bit is set.
void axis_colors(int32_t flags, float (&colors)[3][4]) {
    // Bits 1, 2 and 4 highlight X, Y and Z respectively.
    const float x = (flags & 1) ? 1.0f : 0.0f, y = (flags & 2) ? 1.0f : 0.0f, z = (flags & 4) ? 1.0f : 0.0f;
    // With its bit set each row becomes (1, 1, 0, 1). Unset, the rows are (1, 0, 0, 1), (0, 0.5,
    // 0, 1) and (0, 0, 1, 1).
    const float c[3][4] = {{1, x, 0, 1}, {y, 0.5f + y / 2, 0, 1}, {z, z, 1 - z, 1}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) colors[i][k] = c[i][k];
}

// The plane named by flags 3, 5 or 6 as (U, V); false for any other value.
bool tracker_plane(int32_t flags, const ozmsdk_vec3_c (&axes)[3], ozmsdk_vec3_c& U, ozmsdk_vec3_c& V) {
    // Each case has two axis bits set: 3 is X and Y, 5 is X and Z, 6 is Y and Z. Single axes and
    // 255 fall to the default.
    switch (flags) {
    case 3: U = axes[0], V = axes[1]; return true;
    case 5: U = axes[2], V = axes[0]; return true;
    case 6: U = axes[1], V = axes[2]; return true;
    default: return false;
    }
}

ozmsdk_vec3_c ring_point(const ozmsdk_vec3_c& base, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float a, int k) {
    // k is taken modulo 16, so k = 16 gives point 0 again. For example, k = 4 gives t = pi/2, the
    // point base + Q * a.
    const float t = 2 * std::numbers::pi_v<float> * float(k % 16) / 16;
    return base + P * (a * std::cos(t)) + Q * (a * std::sin(t));
}

}  // namespace

void ozm_engine_helper_c::draw_tracker_cone(float r, float g, float b, const ozmsdk_vec3_c& base,
                                            const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float length,
                                            bool depth_test) {
    // The apex lies length along P ^ Q from base, and the base ring's radius is one fifth of
    // length.
    const ozmsdk_vec3_c apex = base + (P ^ Q) * length;
    const float a = 0.2f * length;
    ozmsdk_vec3_c c[16];
    for (int k = 0; k < 16; ++k) c[k] = ring_point(base, P, Q, a, k);
    begin_triangles(r, g, b, 1, depth_test);
    // The side triangles use full colour; the base below is drawn in a second batch at a third of
    // the brightness.
    for (int k = 0; k < 16; ++k) draw_triangle(apex, c[k], c[(k + 1) % 16]);
    end_triangles();
    begin_triangles(r / 3, g / 3, b / 3, 1, depth_test);
    // Fanning from c[0], the 16-gon needs 14 triangles, (0, 2, 1) through (0, 15, 14), wound
    // opposite to the side triangles.
    for (int j = 0; j < 14; ++j) draw_triangle(c[0], c[j + 2], c[j + 1]);
    end_triangles();
}

void ozm_engine_helper_c::draw_tracker_cap(float r, float g, float b, const ozmsdk_vec3_c& base,
                                           const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float length,
                                           bool depth_test) {
    // The cap is a 16-sided cylinder of height length and radius 0.2 * length; t is the top ring,
    // c the bottom ring.
    const ozmsdk_vec3_c up = (P ^ Q) * length;
    const float a = 0.2f * length;
    ozmsdk_vec3_c c[16], t[16];
    for (int k = 0; k < 16; ++k) {
        c[k] = ring_point(base, P, Q, a, k);
        t[k] = c[k] + up;
    }
    begin_triangles(r, g, b, 1, depth_test);
    for (int k = 0; k < 16; ++k) {
        // Each side quad between c[k], c[k+1], t[k+1] and t[k] is split into two triangles.
        draw_triangle(t[k], c[k], c[(k + 1) % 16]);
        draw_triangle(t[k], c[(k + 1) % 16], t[(k + 1) % 16]);
    }
    end_triangles();
    begin_triangles(r / 3, g / 3, b / 3, 1, depth_test);
    for (int j = 0; j < 14; ++j) draw_triangle(c[0], c[j + 2], c[j + 1]);
    // The top fan is wound opposite to the bottom fan, so the two discs face away from each other.
    for (int j = 0; j < 14; ++j) draw_triangle(t[0], t[j + 1], t[j + 2]);
    end_triangles();
}

void ozm_engine_helper_c::draw_tracker_cube(float r, float g, float b, const ozmsdk_vec3_c& C,
                                            const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float s,
                                            bool depth_test) {
    // q[0..3] form a square of side s centred on C in the P, Q plane. For P = (1,0,0), Q =
    // (0,1,0), C = 0 and s = 2, the corners are (1,1,0), (-1,1,0), (-1,-1,0), (1,-1,0).
    const float h = s / 2;
    const ozmsdk_vec3_c R = (P ^ Q) * s;
    ozmsdk_vec3_c q[8] = {C + (P + Q) * h, C + (Q - P) * h, C - (P + Q) * h, C + (P - Q) * h};
    // The top four corners are the bottom square moved by s along P ^ Q.
    for (int k = 0; k < 4; ++k) q[k + 4] = q[k] + R;
    begin_triangles(r, g, b, 1, depth_test);
    // Side face k joins bottom edge k to k+1 with the matching top edge; n wraps 3 to 0.
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        draw_triangle(q[k], q[n], q[n + 4]);
        draw_triangle(q[k], q[n + 4], q[k + 4]);
    }
    end_triangles();
    begin_triangles(r / 3, g / 3, b / 3, 1, depth_test);
    // The bottom and top squares are drawn darker, each wound opposite to the other.
    draw_triangle(q[3], q[2], q[1]);
    draw_triangle(q[3], q[1], q[0]);
    draw_triangle(q[4], q[5], q[6]);
    draw_triangle(q[4], q[6], q[7]);
    end_triangles();
}

void ozm_engine_helper_c::axis_lines(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c (&axes)[3],
                                     const float (&colors)[3][4], float L, bool depth_test) {
    // Each axis gets its own line batch, because begin_lines sets one colour per batch.
    for (int i = 0; i < 3; ++i) {
        begin_lines(colors[i][0], colors[i][1], colors[i][2], colors[i][3], depth_test);
        draw_ray(O, axes[i], L);
        end_lines();
    }
}

void ozm_engine_helper_c::draw_tracker_move(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                            int32_t flags, const ozm_trackable_c& camera, float scale,
                                            bool depth_test) {
    // d = L / 3 is the side of the plane patches and outlines.
    const float L = tracker_length(O, camera, scale), d = L / 3;
    const ozmsdk_vec3_c axes[3] = {X, Y, X ^ Y};
    float colors[3][4];
    axis_colors(flags, colors);
    ozmsdk_vec3_c U, V;
    // When flags name a plane, its square of side d from O is filled in half-transparent yellow;
    // single-axis flags draw no patch.
    if (tracker_plane(flags, axes, U, V)) {
        begin_triangles(1, 1, 0, 0.5f, depth_test);
        draw_triangle(O, O + U * d, O + (U + V) * d);
        draw_triangle(O, O + (U + V) * d, O + V * d);
        end_triangles();
    }
    axis_lines(O, axes, colors, L, depth_test);
    // The plane outlines keep the plain axis colours.
    const float outline[3][3] = {{1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}};
    // For axis i, segments of length d run parallel to it from the point d along each other axis.
    // For i = 0 they start at O + Y * d and O + Z * d. Together these close the three plane
    // squares.
    for (int i = 0; i < 3; ++i) {
        begin_lines(outline[i][0], outline[i][1], outline[i][2], 1, depth_test);
        for (int k = 0; k < 3; ++k)
            if (k != i) draw_ray(O + axes[k] * d, axes[i], d);
        end_lines();
    }
    // Each cone starts at 0.8 L and is 0.2 L long, with its ring spanned by the other two axes.
    // For i = 0 these are Y and Z.
    for (int i = 0; i < 3; ++i)
        draw_tracker_cone(colors[i][0], colors[i][1], colors[i][2], O + axes[i] * (0.8f * L), axes[(i + 1) % 3],
                          axes[(i + 2) % 3], 0.2f * L, depth_test);
}

void ozm_engine_helper_c::draw_tracker_rotate(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                              int32_t flags, const ozm_trackable_c& camera, float scale,
                                              bool depth_test) {
    const float L = tracker_length(O, camera, scale);
    const ozmsdk_vec3_c axes[3] = {X, Y, X ^ Y};
    float colors[3][4];
    axis_colors(flags, colors);
    // The rotate tracker draws the same axis lines as move, with no plane patch or outline, and
    // caps in place of cones.
    axis_lines(O, axes, colors, L, depth_test);
    for (int i = 0; i < 3; ++i)
        draw_tracker_cap(colors[i][0], colors[i][1], colors[i][2], O + axes[i] * (0.8f * L), axes[(i + 1) % 3],
                         axes[(i + 2) % 3], 0.2f * L, depth_test);
}

void ozm_engine_helper_c::draw_tracker_scale(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                             int32_t flags, const ozm_trackable_c& camera, float scale,
                                             bool depth_test) {
    // Plane bands run between d = 0.45 L and e = 0.65 L along the two chosen axes.
    const float L = tracker_length(O, camera, scale), d = 0.45f * L, e = 0.65f * L;
    const ozmsdk_vec3_c axes[3] = {X, Y, X ^ Y};
    float colors[3][4];
    axis_colors(flags, colors);
    // flags 255 fills the triangle through the three axis points at distance d.
    if (flags == 255) {
        begin_triangles(1, 1, 0, 0.5f, depth_test);
        draw_triangle(O + axes[0] * d, O + axes[1] * d, O + axes[2] * d);
        end_triangles();
    }
    axis_lines(O, axes, colors, L, depth_test);
    ozmsdk_vec3_c U, V;
    if (tracker_plane(flags, axes, U, V)) {
        begin_triangles(1, 1, 0, 0.5f, depth_test);
        draw_triangle(O + U * d, O + U * e, O + V * e);
        draw_triangle(O + U * d, O + V * e, O + V * d);
        end_triangles();
    }
    // Each band edge joins the two other axes, in the plain colour of the third.
    const float edge[3][3] = {{1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        // For i = 0 the edges join Y and Z, for i = 1 X and Z, for i = 2 X and Y, so the colour is
        // that of the axis left out.
        const ozmsdk_vec3_c& A = axes[i == 0 ? 1 : 0];
        const ozmsdk_vec3_c& B = axes[i == 2 ? 1 : 2];
        begin_lines(edge[i][0], edge[i][1], edge[i][2], 1, depth_test);
        draw_line(O + A * d, O + B * d);
        draw_line(O + A * e, O + B * e);
        end_lines();
    }
    // The cubes start at 0.9 L with side 0.1 L.
    for (int i = 0; i < 3; ++i)
        draw_tracker_cube(colors[i][0], colors[i][1], colors[i][2], O + axes[i] * (0.9f * L), axes[(i + 1) % 3],
                          axes[(i + 2) % 3], 0.1f * L, depth_test);
}

void ozm_engine_helper_c::draw_tracker_pivot(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                             const ozm_trackable_c& camera, float scale, bool depth_test) {
    // Arrowheads are two lines from each tip back to 0.9 L, offset by 0.1 L sideways. The pivot
    // takes no flags, so nothing is highlighted.
    const float L = tracker_length(O, camera, scale), e = 0.9f * L, f = 0.1f * L;
    const ozmsdk_vec3_c Z = X ^ Y;
    begin_lines(1, 0, 0, 1, depth_test);
    draw_ray(O, X, L);
    draw_line(O + X * L, O + X * e + Y * f);
    draw_line(O + X * L, O + X * e - Y * f);
    draw_ray(O, Y, L);
    draw_line(O + Y * L, O + Y * e + X * f);
    draw_line(O + Y * L, O + Y * e - X * f);
    end_lines();
    // Z, the cross of X and Y, is drawn in grey, with its arrowhead offset along Y.
    begin_lines(0.25f, 0.25f, 0.25f, 1, depth_test);
    draw_ray(O, Z, L);
    draw_line(O + Z * L, O + Z * e + Y * f);
    draw_line(O + Z * L, O + Z * e - Y * f);
    end_lines();
}
