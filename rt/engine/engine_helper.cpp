/*
 * Implements the overlay drawer. begin_batch commits the HAL state of one flat colour and empties
 * the queue; draw_line and draw_triangle fill the scratch array and flush it on reaching
 * batch_max; end_lines and end_triangles draw whatever remains. The primitive shapes queue into
 * the caller's open batch, while grid, box, axes, pivot and camera open and close their own.
 * Because each begin resets count, anything queued and not yet flushed is lost when a new batch
 * starts.
 */
#include "rt/engine/engine_helper.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "rt/engine/engine_resources.h"
#include "rt/hal/hal.h"

// The scratch array is sized for a full triangle batch (3 x 256 = 768 vertices); line batches use
// only the first 512 of them.
ozm_engine_helper_c::ozm_engine_helper_c(hal_c* hal_, const float* view_projection_,
                                         const ozm_engine_resources_t* resources_)
    : hal(hal_), view_projection(view_projection_), resources(resources_),
      scratch(new ozmsdk_vec3_c[3 * batch_max]()) {}

ozm_engine_helper_c::~ozm_engine_helper_c() { delete[] scratch; }

void ozm_engine_helper_c::begin_batch(float r, float g, float b, float a, bool depth_test) {
    // Either matrix is 16 floats, matching the 64 bytes passed as mvp below.
    const float* transform = line_transform ? line_transform : view_projection;
    const float color[4] = {r, g, b, a};
    // The ray-traced back end projects its overlay lines through these.
    std::memcpy(hal->line_transform, transform, sizeof hal->line_transform);
    std::memcpy(hal->line_color, color, sizeof hal->line_color);
    // The full reset comes before the pending states are set, so no state from an earlier draw
    // carries into the batch; the depth state stays at its reset default unless the test is turned
    // off.
    hal->reset(HAL_RESET_ALL);
    if (!depth_test) hal->pending_depth_state = hal->defaults.dep_no_test;
    hal->pending_vertex_format = resources->vf_position;
    hal->pending_shader = resources->shd_color;
    // Sizes are in bytes: 64 for the 4 x 4 matrix and 16 for the four colour components.
    hal->set_shader_constant("mvp", transform, 64);
    hal->set_shader_constant("col", color, 16);
    // The float alpha is widened to double and compared with the double 0.999999; the tests expect
    // 1.0 to replace and 0.999999f to blend.
    hal->pending_blend_state = double(a) > 0.999999 ? hal->defaults.bnd_put : hal->defaults.bnd_bnd;
    hal->pending_rasterizer_state = hal->defaults.ras_cull_front;
    // The pending states take effect here, before any vertex is drawn.
    hal->apply();
    // Emptying the queue here drops segments queued before the begin without drawing them.
    count = 0;
}

void ozm_engine_helper_c::begin_lines(float r, float g, float b, float a, bool depth_test) {
    begin_batch(r, g, b, a, depth_test);
}

// count counts segments, two vertices each. On the 256th segment the 512 vertices are drawn at
// once, so end_lines after exactly 256 segments draws nothing more.
void ozm_engine_helper_c::draw_line(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b) {
    scratch[2 * count] = a;
    scratch[2 * count + 1] = b;
    if (++count == batch_max) {
        hal->draw_from_memory(OZMSDK_PRIM_LINE_LIST, scratch, 2 * batch_max, sizeof(ozmsdk_vec3_c));
        count = 0;
    }
}

void ozm_engine_helper_c::draw_ray(const ozmsdk_vec3_c& p, const ozmsdk_vec3_c& d, float s) { draw_line(p, p + d * s); }

// An empty batch issues no draw call.
void ozm_engine_helper_c::end_lines() {
    if (count) hal->draw_from_memory(OZMSDK_PRIM_LINE_LIST, scratch, 2 * count, sizeof(ozmsdk_vec3_c));
    count = 0;
}

void ozm_engine_helper_c::begin_triangles(float r, float g, float b, float a, bool depth_test) {
    begin_batch(r, g, b, a, depth_test);
}

// Triangles take three vertices each, so a full batch of 256 fills all 768 scratch vertices before
// it flushes.
void ozm_engine_helper_c::draw_triangle(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, const ozmsdk_vec3_c& c) {
    scratch[3 * count] = a;
    scratch[3 * count + 1] = b;
    scratch[3 * count + 2] = c;
    if (++count == batch_max) {
        hal->draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, scratch, 3 * batch_max, sizeof(ozmsdk_vec3_c));
        count = 0;
    }
}

// As with lines, only a non-empty remainder is drawn.
void ozm_engine_helper_c::end_triangles() {
    if (count) hal->draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, scratch, 3 * count, sizeof(ozmsdk_vec3_c));
    count = 0;
}

namespace {

// The angle is k 32nds of a turn: k = 32 lands on the same point as k = 0, which closes the
// circle, and k = 0, 8, 16 and 24 lie along P, Q, -P and -Q.
ozmsdk_vec3_c circle_point(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float r, int k) {
    const float t = float(k) * 2 * std::numbers::pi_v<float> / 32;
    return c + (P * std::cos(t) + Q * std::sin(t)) * r;
}

}  // namespace

void ozm_engine_helper_c::draw_circle(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q,
                                      float r) {
    // 32 segments, 64 vertices; each point is computed twice, as the end of one segment and the
    // start of the next.
    for (int k = 0; k < 32; ++k) draw_line(circle_point(c, P, Q, r, k), circle_point(c, P, Q, r, k + 1));
}

void ozm_engine_helper_c::draw_cone(const ozmsdk_vec3_c& apex, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q,
                                    const ozmsdk_vec3_c& D, float length, float radius) {
    // The base centre lies length behind the apex along -D; 32 circle segments plus 4 spokes give
    // 36 segments (72 vertices).
    const ozmsdk_vec3_c c = apex - D * length;
    draw_circle(c, P, Q, radius);
    for (int k = 0; k < 32; k += 8) draw_line(apex, circle_point(c, P, Q, radius, k));
}

void ozm_engine_helper_c::draw_cylinder(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q,
                                        const ozmsdk_vec3_c& D, float half_length, float radius) {
    // Two circles of 32 segments and four side lines give 68 segments (136 vertices).
    const ozmsdk_vec3_c c0 = c - D * half_length, c1 = c + D * half_length;
    draw_circle(c0, P, Q, radius);
    draw_circle(c1, P, Q, radius);
    for (int k = 0; k < 32; k += 8) draw_line(circle_point(c0, P, Q, radius, k), circle_point(c1, P, Q, radius, k));
}

void ozm_engine_helper_c::draw_rect(const ozmsdk_vec3_c& c, const ozmsdk_vec3_c& P, const ozmsdk_vec3_c& Q, float s) {
    // The corners run around the square: with P = x, Q = y and s = 1 they are (-1, -1), (1, -1),
    // (1, 1) and (-1, 1). Four sides and two diagonals give 6 segments.
    const ozmsdk_vec3_c k0 = c - (P + Q) * s, k1 = c + (P - Q) * s, k2 = c + (P + Q) * s, k3 = c - (P - Q) * s;
    draw_line(k0, k1);
    draw_line(k1, k2);
    draw_line(k2, k3);
    draw_line(k3, k0);
    draw_line(k0, k2);
    draw_line(k1, k3);
}

void ozm_engine_helper_c::draw_grid() {
    // The last single-precision value below 28.672, where the outer lines lie.
    const float E = std::nextafter(28.672f, 0.0f);
    begin_lines(0.1f, 0.1f, 0.1f, 1, true);
    for (int i = 0; i <= 14; ++i) {
        // i = 7 is x = 0, which is drawn in the black batch; the remaining 14 positions with two
        // lines each give 28 lines (56 vertices).
        if (i == 7) continue;
        // (10 i - 70) x 0.4096 = (i - 7) x 4.096, running from -28.672 at i = 0 to 28.672 at i =
        // 14.
        const float x = float(10 * i - 70) * 0.4096f;
        draw_line({x, -E, 0}, {x, E, 0});
        draw_line({-E, x, 0}, {E, x, 0});
    }
    end_lines();
    // The centre lines get a batch of their own because they are black.
    begin_lines(0, 0, 0, 1, true);
    draw_line({0, -E, 0}, {0, E, 0});
    draw_line({-E, 0, 0}, {E, 0, 0});
    end_lines();
}

void ozm_engine_helper_c::draw_box(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                   const float box[6], const float rgba[4], bool depth_test) {
    const ozmsdk_vec3_c Z = X ^ Y;
    const auto corner = [&](float a, float b, float c) { return O + X * a + Y * b + Z * c; };
    // The first four corners lie at box[2] and the next four at box[5], in the same order around,
    // so c[k] and c[k + 4] share a vertical edge. Together with the two rings of four, that makes
    // 12 edges (24 vertices).
    const ozmsdk_vec3_c c[8] = {corner(box[0], box[1], box[2]), corner(box[0], box[4], box[2]),
                                corner(box[3], box[4], box[2]), corner(box[3], box[1], box[2]),
                                corner(box[0], box[1], box[5]), corner(box[0], box[4], box[5]),
                                corner(box[3], box[4], box[5]), corner(box[3], box[1], box[5])};
    begin_lines(rgba[0], rgba[1], rgba[2], rgba[3], depth_test);
    for (int k = 0; k < 4; ++k) draw_line(c[k], c[k + 4]);
    for (int k = 0; k < 4; ++k) draw_line(c[k], c[(k + 1) % 4]);
    for (int k = 0; k < 4; ++k) draw_line(c[k + 4], c[(k + 1) % 4 + 4]);
    end_lines();
}

void ozm_engine_helper_c::draw_axes(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                    float length, bool depth_test) {
    // Each axis needs its own colour and so its own batch: three draws of one segment each.
    begin_lines(1, 0, 0, 1, depth_test);
    draw_ray(O, X, length);
    end_lines();
    begin_lines(0, 0.5f, 0, 1, depth_test);
    draw_ray(O, Y, length);
    end_lines();
    begin_lines(0, 0, 1, 1, depth_test);
    draw_ray(O, X ^ Y, length);
    end_lines();
}

void ozm_engine_helper_c::arrow(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& A, const ozmsdk_vec3_c& P,
                                const ozmsdk_vec3_c& Q, float s) {
    // The four offsets are the corners of a square in the P-Q plane, in order around. The head
    // ring sits at 0.8 s with half size 0.1 s, and the shaft's rings at 0.2 s and 0.8 s with half
    // size 0.05 s.
    const ozmsdk_vec3_c offsets[4] = {P + Q, P - Q, -P - Q, Q - P};
    ozmsdk_vec3_c head[4], top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        head[k] = O + A * (0.8f * s) + offsets[k] * (0.1f * s);
        top[k] = O + A * (0.8f * s) + offsets[k] * (0.05f * s);
        bottom[k] = O + A * (0.2f * s) + offsets[k] * (0.05f * s);
    }
    const ozmsdk_vec3_c tip = O + A * s;
    for (int k = 0; k < 4; ++k) draw_line(head[k], tip);
    for (int k = 0; k < 4; ++k) draw_line(head[k], head[(k + 1) % 4]);
    for (int k = 0; k < 4; ++k) draw_line(top[k], bottom[k]);
    for (int k = 0; k < 4; ++k) draw_line(top[k], top[(k + 1) % 4]);
    // 4 head edges to the tip, 4 head ring edges, 4 shaft edges and 2 rings of 4, plus these 4
    // joins to O, make 20 segments (40 vertices).
    for (int k = 0; k < 4; ++k) draw_line(bottom[k], O);
}

void ozm_engine_helper_c::draw_pivot(const ozmsdk_vec3_c& O, const ozmsdk_vec3_c& X, const ozmsdk_vec3_c& Y,
                                     float size, bool depth_test) {
    // Each arrow is given the other two axes as its cross plane: X with (Y, Z), Y with (Z, X), Z
    // with (X, Y).
    const ozmsdk_vec3_c Z = X ^ Y;
    begin_lines(1, 0, 0, 1, depth_test);
    arrow(O, X, Y, Z, size);
    end_lines();
    begin_lines(0, 0.5f, 0, 1, depth_test);
    arrow(O, Y, Z, X, size);
    end_lines();
    begin_lines(0, 0, 1, 1, depth_test);
    arrow(O, Z, X, Y, size);
    end_lines();
}

void ozm_engine_helper_c::draw_camera(const ozmsdk_vec3_c& eye, const ozmsdk_vec3_c& d1, const ozmsdk_vec3_c& d2,
                                      const ozmsdk_vec3_c& d3, const ozmsdk_vec3_c& d4, float s, const float rgba[4],
                                      bool depth_test) {
    // Four edges from the eye and four edges of the far rectangle: 8 segments (16 vertices).
    const ozmsdk_vec3_c c[4] = {eye + d1 * s, eye + d2 * s, eye + d3 * s, eye + d4 * s};
    begin_lines(rgba[0], rgba[1], rgba[2], rgba[3], depth_test);
    for (int k = 0; k < 4; ++k) draw_line(eye, c[k]);
    for (int k = 0; k < 4; ++k) draw_line(c[k], c[(k + 1) % 4]);
    end_lines();
}
