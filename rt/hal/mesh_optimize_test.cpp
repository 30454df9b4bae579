// The optimiser is checked by what must hold whatever order it picks: the
// same triangles, every vertex kept once, and fewer vertex-cache misses
// than the order it was given, counted by a cache simulated here.

#include "rt/hal/mesh_optimize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <vector>

#include "rt/hal/hal.h"

namespace {

using tri_t = std::array<uint32_t, 3>;

// An n x n grid of quads, two triangles each, rows of triangles shuffled.
std::vector<uint32_t> grid(int n, bool shuffled) {
    std::vector<tri_t> tris;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint32_t a = uint32_t(y * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            tris.push_back({a, b, c});
            tris.push_back({b, d, c});
        }
    }
    if (shuffled) std::shuffle(tris.begin(), tris.end(), std::mt19937(7));
    std::vector<uint32_t> indices;
    for (const tri_t& t : tris) indices.insert(indices.end(), t.begin(), t.end());
    return indices;
}

// Average misses per triangle of a FIFO cache of 16 vertices, the kind of
// cache the ordering is meant for.
double misses_per_triangle(const std::vector<uint32_t>& indices) {
    std::deque<uint32_t> cache;
    int misses = 0;
    for (uint32_t v : indices) {
        if (std::find(cache.begin(), cache.end(), v) != cache.end()) continue;
        ++misses;
        cache.push_back(v);
        if (cache.size() > 16) cache.pop_front();
    }
    return double(misses) / double(indices.size() / 3);
}

bool is_permutation_of_count(const std::vector<uint32_t>& remap, size_t n) {
    std::vector<uint32_t> sorted = remap;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < n; ++i) {
        if (sorted[i] != i) return false;
    }
    return sorted.size() == n;
}

// A triangle with its corners rotated so that the smallest comes first:
// the winding is kept, the starting corner is not.
tri_t canonical(tri_t t) {
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

TEST(MeshOptimize, KeepsTheTrianglesAndFindsACacheFriendlyOrder) {
    const int n = 24;
    const int32_t faces = 2 * n * n, vertices = (n + 1) * (n + 1) + 5;  // five vertices no face uses
    std::vector<uint32_t> indices = grid(n, true);
    std::vector<uint32_t> face_remap(size_t(faces), 0), vertex_remap(size_t(vertices), 0);
    ASSERT_TRUE(hal_c::optimize_mesh(indices.data(), faces, vertices, true, face_remap.data(), vertex_remap.data()));
    ASSERT_TRUE(is_permutation_of_count(face_remap, size_t(faces)));
    ASSERT_TRUE(is_permutation_of_count(vertex_remap, size_t(vertices)));

    // The new mesh: faces in the new order, vertices renumbered.
    std::vector<uint32_t> new_of_old(static_cast<size_t>(vertices));
    for (int32_t i = 0; i < vertices; ++i) new_of_old[vertex_remap[size_t(i)]] = uint32_t(i);
    std::vector<uint32_t> optimised;
    for (uint32_t f : face_remap) {
        for (int k = 0; k < 3; ++k) optimised.push_back(new_of_old[indices[3 * f + k]]);
    }

    // Mapped back, the same triangles with the same windings.
    std::vector<tri_t> before, after;
    for (int32_t f = 0; f < faces; ++f) {
        before.push_back(canonical({indices[3 * f], indices[3 * f + 1], indices[3 * f + 2]}));
        after.push_back(canonical({vertex_remap[optimised[3 * f]], vertex_remap[optimised[3 * f + 1]],
                                   vertex_remap[optimised[3 * f + 2]]}));
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);

    // Vertices are numbered by first use; the unused ones come last.
    uint32_t next = 0;
    for (uint32_t v : optimised) {
        ASSERT_LE(v, next);
        if (v == next) ++next;
    }
    EXPECT_EQ(next, uint32_t(vertices - 5));

    // A shuffled grid misses nearly every corner (close to 3 a triangle),
    // the grid drawn row by row about 1; a cache order gets near the ideal
    // of a little over 0.5.
    double shuffled = misses_per_triangle(indices), ordered = misses_per_triangle(optimised);
    EXPECT_GT(shuffled, 2.5);
    EXPECT_LT(ordered, 0.8);
}

TEST(MeshOptimize, TakesSixteenBitIndices) {
    const uint16_t quad[] = {0, 1, 2, 2, 1, 3};
    uint32_t face_remap[2], vertex_remap[4];
    ASSERT_TRUE(hal_c::optimize_mesh(quad, 2, 4, false, face_remap, vertex_remap));
    EXPECT_TRUE(is_permutation_of_count({face_remap[0], face_remap[1]}, 2));
    EXPECT_TRUE(is_permutation_of_count({vertex_remap, vertex_remap + 4}, 4));
}

TEST(MeshOptimize, RefusesIndicesOutOfRange) {
    const uint32_t bad[] = {0, 1, 4};
    uint32_t face_remap[1] = {77}, vertex_remap[4] = {77, 77, 77, 77};
    EXPECT_FALSE(hal_c::optimize_mesh(bad, 1, 4, true, face_remap, vertex_remap));
    EXPECT_EQ(face_remap[0], 77u);
    EXPECT_FALSE(mesh_optimize_faces(bad, -1, 4, face_remap));
    EXPECT_FALSE(mesh_optimize_vertices(bad, 1, 4, vertex_remap));
    EXPECT_TRUE(hal_c::optimize_mesh(nullptr, 0, 0, true, nullptr, nullptr));  // an empty mesh is in order
}

}  // namespace
