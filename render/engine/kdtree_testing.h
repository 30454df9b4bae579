#pragma once
// Test support: scenes of plain triangles for the kd-tree, and the answer a
// query must give, found by testing every triangle. The references, which
// do far more work than the tree they check, are in kdtree_testing.cpp,
// compiled optimised.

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

// The reference_hit_t of a ray (mode as the tree's queries take it; a
// negative max_distance: none) against every triangle of the scene's
// objects, or of `only`.
reference_hit_t brute_force(const lvx_scene_c& scene, const double o[3], const double d[3], int32_t mode,
                            double max_distance, const lvx_object_c* only = nullptr);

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
    static double area(const double lo[3], const double hi[3]);
    int32_t build(const double lo[3], const double hi[3], const std::vector<int32_t>& list, int32_t depth);

    std::vector<double> corners;  // 3 x 3 per item
    double root_extent[3];
    // Each node's scratch, kept for the next: allocations are most of a
    // sanitizer build's time here.
    std::vector<double> mins, maxs;
    std::vector<int32_t> starts, weighed;
};

// Where the tree first differs from the plain one, or empty when they are
// the same node for node and item for item; item_at(k) is the triangle of
// the tree's item k.
std::string first_difference(const lvx_kdtree_c& tree, const plain_kdtree_t& plain,
                             const std::function<int32_t(int32_t)>& item_at);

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
