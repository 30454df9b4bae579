// The heightfield form of the kd-tree: a displacement map sampled into a
// grid of heights over the unit square, two triangles per cell, and the
// query that follows a texture-space segment across the repeating tiles.

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "foundation/cpu.h"
#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "foundation/task_team.h"
#include "foundation/trace.h"
#include "foundation/vector.h"
#include "render/engine/kdtree.h"
#include "render/engine/kdtree_walk.h"
#include "render/engine/ray_hit.h"
#include "render/material/map.h"

namespace {

using kd_walk::cross;
using kd_walk::dot;
using kd_walk::far_plane;
using kd_walk::tiny;

constexpr double almost_one = 0.9999999999;
constexpr int32_t max_refine = 4096;

int32_t wrap(int32_t i, int32_t r) { return ((i % r) + r) % r; }

}  // namespace

void lvx_kdtree_c::build_heightfield(trace_c* sink, const lvx_map_c* map, int32_t r) {
    trace = sink;
    scene = nullptr;
    r = std::clamp(r, 1, max_refine);
    refine = r;
    delete heightfield;
    heightfield = new img_c;
    heightfield->create(r, r, OZMSDK_IMG_FORMAT_R32F);
    auto* texels = reinterpret_cast<float*>(heightfield->buf());
    // 4 x 4 samples centred on each grid point, their mean mapped into the
    // heights the shell's offsets leave room for. Big grids sample their
    // rows on several threads: maps may be read by many at once.
    auto sample_rows = [&](int32_t first, int32_t step) {
        for (int32_t y = first; y < r; y += step)
            for (int32_t x = 0; x < r; ++x) {
                float sum = 0;
                for (int32_t j = 0; j < 4; ++j)
                    for (int32_t k = 0; k < 4; ++k) {
                        const double uv[2] = {(4.0 * x - 2 + k + 0.5) / (4.0 * r), (4.0 * y - 2 + j + 0.5) / (4.0 * r)};
                        sum += map ? map->sample_scalar(nullptr, nullptr, nullptr, uv) : 0.0f;
                    }
                const float h = std::clamp(sum * 0.0625f, 0.0f, 1.0f);
                texels[size_t(y) * size_t(r) + size_t(x)] = (h * 253.0f + 1.0f) / 255.0f;
            }
    };
    const int32_t threads = r >= 128 ? std::clamp(logical_processor_count(), 1, 64) : 1;
    std::vector<std::thread> helpers;
    for (int32_t i = 1; i < threads; ++i) helpers.emplace_back(sample_rows, i, threads);
    sample_rows(0, threads);
    for (std::thread& helper : helpers) helper.join();
    // The corners' heights, mapped once more, kept for the build and the
    // queries, which read them for every triangle they test.
    heights.resize(size_t(r) * size_t(r));
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = (double(texels[i]) * 253.0 + 1.0) / 255.0;
    for (int32_t a = 0; a < 3; ++a) {
        box_min[a] = -tiny;
        box_max[a] = 1.0000000001;
    }
    const int64_t n = 2 * int64_t(r) * r;
    team = std::make_unique<task_team_c>(build_threads());
    const int32_t elapsed = build_tree(int32_t(n), int32_t(sizeof(int32_t)));
    team.reset();
    delete[] placed;
    placed = nullptr;
    trace->end("Warm up time: %.1fs", elapsed / 1000.0);
}

double lvx_kdtree_c::height_at(int32_t column, int32_t row) const {
    return heights[size_t(row) * size_t(refine) + size_t(column)];
}

void lvx_kdtree_c::heightfield_corner(double out[3], int32_t t, int32_t k) const {
    const int32_t r = refine;
    const int32_t cell = t / 2, x = cell % r, y = cell / r;
    const int32_t x1 = (x + 1) % r, y1 = (y + 1) % r;
    // Grid offsets of the corner: odd triangles lie below the diagonal.
    static constexpr int32_t odd[3][2] = {{0, 0}, {1, 1}, {1, 0}};
    static constexpr int32_t even[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    const int32_t* o = (t & 1) ? odd[k] : even[k];
    out[0] = double(x + o[0]) / r;
    out[1] = double(y + o[1]) / r;
    out[2] = height_at(o[0] ? x1 : x, o[1] ? y1 : y);
}

void lvx_kdtree_c::heightfield_face_normal(double out[3], int32_t column, int32_t row, int32_t parity) const {
    const int32_t t = 2 * (wrap(row, refine) * refine + wrap(column, refine)) + (parity & 1);
    double c[3][3], e1[3], e2[3];
    for (int32_t k = 0; k < 3; ++k) heightfield_corner(c[k], t, k);
    for (int32_t i = 0; i < 3; ++i) {
        e1[i] = c[1][i] - c[0][i];
        e2[i] = c[2][i] - c[0][i];
    }
    cross(out, e1, e2);
}

void lvx_kdtree_c::heightfield_vertex_normal(double out[3], int32_t t, int32_t k) const {
    static constexpr int32_t odd[3][2] = {{0, 0}, {1, 1}, {1, 0}};
    static constexpr int32_t even[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    const int32_t cell = t / 2;
    const int32_t* o = (t & 1) ? odd[k] : even[k];
    const int32_t X = cell % refine + o[0], Y = cell / refine + o[1];
    // The six triangles around the grid vertex.
    const int32_t around[6][3] = {{X - 1, Y - 1, 0}, {X - 1, Y - 1, 1}, {X, Y - 1, 0},
                                  {X - 1, Y, 1},     {X, Y, 0},         {X, Y, 1}};
    double sum[3] = {0, 0, 0};
    for (const auto& a : around) {
        double n[3];
        heightfield_face_normal(n, a[0], a[1], a[2]);
        for (int32_t i = 0; i < 3; ++i) sum[i] += n[i];
    }
    const double l = std::sqrt(dot(sum, sum));
    for (int32_t i = 0; i < 3; ++i) out[i] = l >= tiny ? sum[i] / l : sum[i];
}

// Front to back through one tile, as the scene traversal, testing the
// heightfield triangles of each leaf. Hits before `lowest` (where the ray
// rises out of the water) are under the water level: a leaf reaching
// below it would otherwise show them.
void lvx_kdtree_c::traverse_heightfield(kd_ray_t& ray, double tmin, double tmax, double lowest) const {
    const auto* node_array = static_cast<const kd_node_t*>(nodes->buf());
    const auto* leaf_items = static_cast<const int32_t*>(items->buf());
    const double* o = ray.origin;
    const double* d = ray.direction;
    ray_hit_t& hit = *ray.hit;
    auto split = [d](int32_t axis, double gap) {
        return std::fabs(d[axis]) < tiny ? (gap < 0 ? -far_plane : far_plane) : gap / d[axis];
    };
    auto leaf = [&](const kd_node_t& node, double leaf_tmax) {
        const int32_t first = node.first, count = node.axis_or_count;
        const double limit = std::min(leaf_tmax, ray.max_distance);
        for (int32_t k = count - 1; k >= 0; --k) {
            const int32_t tri = leaf_items[first + k];
            double c0[3], c1[3], c2[3], e1[3], e2[3];
            heightfield_corner(c0, tri, 0);
            heightfield_corner(c1, tri, 1);
            heightfield_corner(c2, tri, 2);
            for (int32_t i = 0; i < 3; ++i) {
                e1[i] = c1[i] - c0[i];
                e2[i] = c2[i] - c0[i];
            }
            double b1, b2, t;
            if (!kd_walk::hit_triangle(o, d, c0, e1, e2, b1, b2, t)) continue;
            if (!(t > 0 && t >= lowest && t < limit && t < ray.distance)) continue;
            double n[3];
            cross(n, e1, e2);
            ray.found = true;
            ray.distance = t;
            hit.hit = 1;
            hit.face = tri;
            hit.distance = t;
            hit.back_face = dot(n, d) > 0;
            hit.uv[0] = c0[0] + (c1[0] - c0[0]) * b1 + (c2[0] - c0[0]) * b2;
            hit.uv[1] = c0[1] + (c1[1] - c0[1]) * b1 + (c2[1] - c0[1]) * b2;
            std::copy(e1, e1 + 3, hit.tangent_u);
            std::copy(e2, e2 + 3, hit.tangent_v);
            hit.normal[0] = b1;
            hit.normal[1] = b2;
        }
    };
    kd_walk::walk(node_array, nodes->cnt() - 1, ray, tmin, tmax, split, leaf);
}

void lvx_kdtree_c::intersect_periodic(ray_hit_t& hit, const double origin[3], const double direction[3],
                                      const float* water_level) const {
    hit.hit = 0;
    if (!heightfield || !nodes || !nodes->cnt()) return;
    const double w = water_level ? std::clamp(double(*water_level), 0.0, 1.0) : 0.0;
    double m = 1;
    // The start point folded into the first tile, and the whole tiles it
    // was moved by, so that the hit's map coordinates can be given on the
    // caller's own segment.
    // Heights do not repeat: a start a rounding error above the top stays
    // at the top.
    double p[3] = {0, 0, origin[2]}, tile[2];
    for (int32_t a = 0; a < 2; ++a) {
        tile[a] = std::floor(origin[a]);
        p[a] = origin[a] - tile[a];
        const double d = direction[a];
        if (d < 0 && p[a] < tiny) p[a] += 1, tile[a] -= 1;
        else if (d > 0 && p[a] > almost_one) p[a] -= 1, tile[a] += 1;
    }
    kd_ray_t ray{};
    ray.hit = &hit;
    ray.found = false;
    ray.distance = std::numeric_limits<double>::infinity();
    for (int32_t a = 0; a < 3; ++a) ray.direction[a] = direction[a];
    double lifted_min[3] = {box_min[0], box_min[1], std::max(box_min[2], w)};
    // Every tile crossed takes a step of at least one cell edge, bar
    // rounding; the cap keeps a rounding loop from running on.
    for (int32_t tiles = 0; tiles < 1 << 20; ++tiles) {
        std::copy(p, p + 3, ray.origin);
        ray.max_distance = m;
        double e0, e1;
        ray_box_range(p, direction, box_min, box_max, e0, e1);
        e1 = std::min(e1, m);
        e0 = std::max(e0, 0.0);
        if (!(e1 > e0)) break;
        double f0 = e0, f1 = e1;
        if (w > 0) {
            ray_box_range(p, direction, lifted_min, box_max, f0, f1);
            f1 = std::min(f1, m);
            f0 = std::max(f0, 0.0);
            // The slab test takes a level segment for one crossing every
            // height: under the water it stays under.
            if (std::fabs(direction[2]) < tiny && p[2] < w) f1 = f0;
        }
        if (f1 > f0) {
            traverse_heightfield(ray, f0, f1, w > 0 ? f0 : 0.0);
            if (ray.found) break;
        }
        for (int32_t a = 0; a < 3; ++a) p[a] += direction[a] * e1;
        m -= e1;
        if (p[2] < tiny || p[2] > almost_one) break;
        bool leave = false;
        for (int32_t a = 0; a < 2 && !leave; ++a) {
            // A segment that does not move along u (or v) never leaves
            // through its sides.
            if (std::fabs(direction[a]) < tiny) continue;
            if (direction[a] < 0) {
                if (p[a] > almost_one) leave = true;
                else if (p[a] < tiny) p[a] += 1, tile[a] -= 1;
            } else {
                if (p[a] < tiny) leave = true;
                else if (p[a] > almost_one) p[a] -= 1, tile[a] += 1;
            }
        }
        if (leave || !(m > tiny)) break;
    }
    if (!ray.found) {
        hit.hit = 0;
        return;
    }
    hit.distance += 1 - m;
    hit.uv[0] += tile[0];
    hit.uv[1] += tile[1];
}
