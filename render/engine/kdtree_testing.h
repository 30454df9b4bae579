#pragma once
// Test support: scenes of plain triangles for the kd-tree, and the answer a
// query must give, found by testing every triangle.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/trace.h"
#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

struct test_triangle_t {
    double p[3][3];
};

// Counts progress steps as they come.
class step_counter_c : public trace_c {
public:
    void step() override {
        ++steps;
        trace_c::step();
    }
    int32_t steps = 0;
};

// One frame of objects, each one mesh of separate triangles with a material
// of its own (two-sided unless told).
class kd_test_scene_c {
public:
    kd_test_scene_c() { scene.add_frame(); }

    lvx_object_c* add_object(const std::vector<test_triangle_t>& triangles, int32_t exclude = EXCLUDE_NONE,
                             bool one_sided = false) {
        auto* object = new lvx_object_c();
        object->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_EXCLUDE, exclude);
        materials.push_back(std::make_unique<material_c>());
        material_c* material = materials.back().get();
        material->blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, one_sided ? 0 : 1);
        lvx_mesh_c* mesh = object->add_mesh(material);
        const auto n = int32_t(triangles.size());
        mesh->allocate(3 * n, n);
        for (int32_t f = 0; f < n; ++f) {
            mesh_face_t& face = mesh->faces[f];
            for (int32_t c = 0; c < 3; ++c) {
                mesh_vertex_t& v = mesh->vertices[3 * f + c];
                for (int32_t i = 0; i < 3; ++i) {
                    v.position[i] = triangles[size_t(f)].p[c][i];
                    v.tangent_u[i] = i == 0 ? 1 + c : 0;
                    v.tangent_v[i] = i == 1 ? 1 + c : 0;
                }
                face.vertex_index[c] = 3 * f + c;
                face.uv[c][0] = c == 1 ? 1 : 0;
                face.uv[c][1] = c == 2 ? 1 : 0;
                face.normal[c][c] = 1;  // corner normals along x, y, z
            }
        }
        scene.current()->add_object(object);
        object->update();
        return object;
    }

    int32_t triangle_count() const {
        int32_t n = 0;
        for (lvx_object_c* object : scene.current()->objects) n += object->face_count();
        return n;
    }

    void build(lvx_kdtree_c& tree) { tree.build_scene(&trace, &scene, triangle_count()); }

    std::vector<std::unique_ptr<material_c>> materials;  // outlive the scene's meshes
    lvx_scene_c scene;
    step_counter_c trace;
};

// The closest triangle a query must report, by the same triangle test.
struct reference_hit_t {
    bool found = false;
    double distance = std::numeric_limits<double>::infinity();
    const lvx_mesh_c* mesh = nullptr;
    int32_t face = -1;
    double b1 = 0, b2 = 0;
    bool tie = false;  // another triangle lies at (nearly) the same distance
};

inline bool counts_for(const lvx_object_c& object, int32_t mode) {
    const int32_t exclude = object.blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_EXCLUDE);
    if (exclude == EXCLUDE_ALL) return false;
    if (object.material_flags & MATERIAL_GHOST) return mode <= 0;
    if (mode == 0) return exclude != EXCLUDE_CAMERA;
    return exclude != EXCLUDE_GI;
}

inline reference_hit_t brute_force(const lvx_scene_c& scene, const double o[3], const double d[3], int32_t mode,
                                   double max_distance, const lvx_object_c* only = nullptr) {
    reference_hit_t best;
    for (const lvx_object_c* object : scene.current()->objects) {
        if (!counts_for(*object, mode) || (only && only != object)) continue;
        for (list_node_t* node = object->meshes.first; node; node = node->next) {
            const lvx_mesh_c* mesh = *static_cast<lvx_mesh_c**>(node->data);
            const bool one_sided = mesh->material->blocks[MATERIAL_BLOCK_PARAMS].get_int(PARAMS_TWOSIDED) == 0;
            for (int32_t f = 0; f < mesh->face_count; ++f) {
                const double* p0 = mesh->vertices[mesh->faces[f].vertex_index[0]].position;
                const double* p1 = mesh->vertices[mesh->faces[f].vertex_index[1]].position;
                const double* p2 = mesh->vertices[mesh->faces[f].vertex_index[2]].position;
                double e1[3], e2[3], s[3];
                for (int i = 0; i < 3; ++i) e1[i] = p1[i] - p0[i], e2[i] = p2[i] - p0[i], s[i] = o[i] - p0[i];
                const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                                     d[0] * e2[1] - d[1] * e2[0]};
                const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
                if (det > -1e-10 && det < 1e-10) continue;
                const double inv = 1.0 / det;
                const double b1 = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
                if (b1 < -1e-10 || b1 > 1.0000000001) continue;
                const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                                     s[0] * e1[1] - s[1] * e1[0]};
                const double b2 = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
                if (b2 < -1e-10 || b1 + b2 > 1.0000000001) continue;
                const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
                if (!(t > 4.096e-5) || (max_distance >= 0 && !(t < max_distance))) continue;
                const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                     e1[0] * e2[1] - e1[1] * e2[0]};
                if (one_sided && n[0] * d[0] + n[1] * d[1] + n[2] * d[2] > 0) continue;
                if (std::fabs(t - best.distance) <= 1e-9 * std::max(1.0, t)) best.tie = true;
                if (t < best.distance) {
                    if (best.distance - t > 1e-9 * std::max(1.0, t)) best.tie = false;
                    best = {true, t, mesh, f, b1, b2, best.tie};
                }
            }
        }
    }
    return best;
}

// Uniform in [lo, hi).
inline double uniform(std::mt19937_64& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

inline void random_direction(std::mt19937_64& rng, double d[3]) {
    double length;
    do {
        for (int i = 0; i < 3; ++i) d[i] = uniform(rng, -1, 1);
        length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    } while (length < 0.1 || length > 1);
    for (int i = 0; i < 3; ++i) d[i] /= length;
}

// n triangles with corners anywhere in the cube [0, size]^3, edges up to
// `edge` long.
inline std::vector<test_triangle_t> random_soup(std::mt19937_64& rng, int32_t n, double size, double edge) {
    std::vector<test_triangle_t> out(static_cast<size_t>(n));
    for (test_triangle_t& t : out) {
        double c[3];
        for (double& x : c) x = uniform(rng, 0, size);
        for (auto& corner : t.p)
            for (int i = 0; i < 3; ++i) corner[i] = c[i] + uniform(rng, -edge, edge);
    }
    return out;
}

// The cells of a cols x rows grid at height z over [0, cols] x [0, rows],
// two triangles each (with heights from f when given).
template <class F>
std::vector<test_triangle_t> grid(int32_t cols, int32_t rows, F height) {
    std::vector<test_triangle_t> out;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < cols; ++x) {
            const double a[3] = {double(x), double(y), height(x, y)};
            const double b[3] = {double(x + 1), double(y), height(x + 1, y)};
            const double c[3] = {double(x + 1), double(y + 1), height(x + 1, y + 1)};
            const double d[3] = {double(x), double(y + 1), height(x, y + 1)};
            out.push_back({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
            out.push_back({{{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}});
        }
    return out;
}

// The tree the build must make, built the plain way: the candidate planes
// of every axis placed among the sorted bounds by bisection, the counts
// found by searching the sorted bounds, each triangle's sides found from
// its corners. Nodes come
// out in post-order and the leaves' items in leaf order, as in the tree.
struct plain_kdtree_t {
    // Corner k (0..2) of item p.
    using corners_t = std::function<void(int32_t p, int32_t k, double out[3])>;

    plain_kdtree_t(int32_t count, const corners_t& corners_of, const double root_lo[3], const double root_hi[3])
        : corners(static_cast<size_t>(count) * 9) {
        for (int32_t p = 0; p < count; ++p)
            for (int32_t k = 0; k < 3; ++k) corners_of(p, k, &corners[static_cast<size_t>(p * 9 + k * 3)]);
        for (int32_t a = 0; a < 3; ++a) root_extent[a] = root_hi[a] - root_lo[a];
        std::vector<int32_t> all(static_cast<size_t>(count));
        for (int32_t p = 0; p < count; ++p) all[static_cast<size_t>(p)] = p;
        build(root_lo, root_hi, all, 0);
    }

    std::vector<kd_node_t> nodes;
    std::vector<int32_t> items;

private:
    static double area(const double lo[3], const double hi[3]) {
        const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return 2.0 * (dx * dy + dx * dz + dy * dz);
    }

    int32_t build(const double lo[3], const double hi[3], const std::vector<int32_t>& list, int32_t depth) {
        const auto n = static_cast<int32_t>(list.size());
        kd_node_t node{};
        node.left = node.right = -1;
        if (n > 1 && (depth < 20 || (n > 20 && depth < 24))) {
            int32_t axis = -1;
            double best = 0, split = 0;
            for (int32_t a = 0; a < 3; ++a) {
                std::vector<double> mins, maxs;
                for (int32_t p : list) {
                    const double* c = &corners[static_cast<size_t>(p) * 9];
                    mins.push_back(std::min({c[a], c[3 + a], c[6 + a]}));
                    maxs.push_back(std::max({c[a], c[3 + a], c[6 + a]}));
                }
                std::sort(mins.begin(), mins.end());
                std::sort(maxs.begin(), maxs.end());
                auto candidates = static_cast<int32_t>((hi[a] - lo[a]) / root_extent[a] * 32768.0);
                candidates = std::max(candidates, 64);
                auto plane = [&](int32_t j) { return lo[a] + (hi[a] - lo[a]) * j / (candidates + 1); };
                // The counts change only at the first candidate above a
                // bound; between such changes the cost is linear in the
                // position, so only the first and the last candidate of each
                // run are weighed.
                std::vector<int32_t> starts{1};
                for (const std::vector<double>* bounds : {&mins, &maxs})
                    for (double v : *bounds) {
                        int32_t low = 1, high = candidates + 1;
                        while (low < high) {
                            const int32_t mid = (low + high) / 2;
                            if (v < plane(mid)) high = mid;
                            else low = mid + 1;
                        }
                        if (low > 1 && low <= candidates) starts.push_back(low);
                    }
                std::sort(starts.begin(), starts.end());
                starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
                std::vector<int32_t> weighed;
                for (size_t r = 0; r < starts.size(); ++r) {
                    const int32_t last = r + 1 < starts.size() ? starts[r + 1] - 1 : candidates;
                    weighed.push_back(starts[r]);
                    if (last > starts[r]) weighed.push_back(last);
                }
                for (int32_t j : weighed) {
                    const double w = plane(j);
                    const auto below_min = size_t(std::lower_bound(mins.begin(), mins.end(), w) - mins.begin());
                    const auto below_max = size_t(std::lower_bound(maxs.begin(), maxs.end(), w) - maxs.begin());
                    double left_hi[3] = {hi[0], hi[1], hi[2]}, right_lo[3] = {lo[0], lo[1], lo[2]};
                    left_hi[a] = right_lo[a] = w;
                    const double cost = 16.0 * (area(lo, left_hi) / area(lo, hi) * static_cast<int32_t>(below_min) +
                                                area(right_lo, hi) / area(lo, hi) *
                                                    static_cast<int32_t>(list.size() - below_max)) +
                                        1.0;
                    if (cost < 16.0 * n && (axis < 0 || cost < best)) axis = a, best = cost, split = w;
                }
            }
            if (axis >= 0) {
                std::vector<int32_t> sides[2];
                for (int32_t p : list) {
                    bool left = false, right = false;
                    for (int32_t k = 0; k < 3; ++k) {
                        const double e = corners[static_cast<size_t>(p) * 9 + static_cast<size_t>(k * 3 + axis)] - split;
                        if (std::fabs(e) > 1e-10) (e < 0 ? left : right) = true;
                    }
                    if (left || !right) sides[0].push_back(p);
                    if (right || !left) sides[1].push_back(p);
                }
                double left_hi[3] = {hi[0], hi[1], hi[2]}, right_lo[3] = {lo[0], lo[1], lo[2]};
                left_hi[axis] = right_lo[axis] = split;
                if (!sides[0].empty()) node.left = build(lo, left_hi, sides[0], depth + 1);
                if (!sides[1].empty()) node.right = build(right_lo, hi, sides[1], depth + 1);
                node.axis_or_count = axis;
                node.split = split;
                nodes.push_back(node);
                return static_cast<int32_t>(nodes.size()) - 1;
            }
        }
        node.axis_or_count = n;
        node.first = static_cast<int32_t>(items.size());
        items.insert(items.end(), list.begin(), list.end());
        nodes.push_back(node);
        return static_cast<int32_t>(nodes.size()) - 1;
    }

    std::vector<double> corners;  // 3 x 3 per item
    double root_extent[3];
};

// Where the tree first differs from the plain one, or empty when they are
// the same node for node and item for item; item_at(k) is the triangle of
// the tree's item k.
inline std::string first_difference(const lvx_kdtree_c& tree, const plain_kdtree_t& plain,
                                    const std::function<int32_t(int32_t)>& item_at) {
    if (tree.nodes->cnt() != static_cast<int32_t>(plain.nodes.size()))
        return "node count " + std::to_string(tree.nodes->cnt()) + ", plainly " + std::to_string(plain.nodes.size());
    if (tree.items->cnt() != static_cast<int32_t>(plain.items.size()))
        return "item count " + std::to_string(tree.items->cnt()) + ", plainly " + std::to_string(plain.items.size());
    for (int32_t i = 0; i < tree.nodes->cnt(); ++i) {
        const kd_node_t built = static_cast<const kd_node_t*>(tree.nodes->buf())[i];
        const kd_node_t& want = plain.nodes[static_cast<size_t>(i)];
        const bool leaf = want.left < 0 && want.right < 0;
        if (built.left != want.left || built.right != want.right || built.axis_or_count != want.axis_or_count ||
            (leaf ? built.first != want.first : built.split != want.split))
            return "node " + std::to_string(i);
    }
    for (int32_t k = 0; k < tree.items->cnt(); ++k)
        if (item_at(k) != plain.items[static_cast<size_t>(k)]) return "item " + std::to_string(k);
    return {};
}

// Builds one object of these triangles on up to spawn_limit more threads and
// expects the plain tree of the same box, node for node.
inline void expect_the_plain_tree(const std::vector<test_triangle_t>& triangles, int32_t spawn_limit) {
    kd_test_scene_c scene;
    scene.add_object(triangles);
    lvx_kdtree_c tree;
    tree.spawn_limit = spawn_limit;
    scene.build(tree);
    double lo[3], hi[3];
    for (int32_t a = 0; a < 3; ++a) {
        lo[a] = hi[a] = triangles[0].p[0][a];
        for (const test_triangle_t& t : triangles)
            for (const auto& p : t.p) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
        lo[a] -= 0.004096;
        hi[a] += 0.004096;
    }
    const plain_kdtree_t plain(
        static_cast<int32_t>(triangles.size()),
        [&](int32_t p, int32_t k, double out[3]) {
            for (int32_t a = 0; a < 3; ++a) out[a] = triangles[static_cast<size_t>(p)].p[k][a];
        },
        lo, hi);
    EXPECT_EQ(first_difference(tree, plain,
                               [&](int32_t k) {
                                   const kd_prim_t prim = static_cast<const kd_prim_t*>(tree.items->buf())[k];
                                   return prim.face;
                               }),
              "");
}
