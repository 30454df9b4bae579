/*
 * Tests the heightfield tree. field_t builds one from a test submap at refinement 8 unless told
 * otherwise, and the tests check its layout, its equality with the plain build, its corner heights
 * and wrapping, and its normals. intersect_periodic is checked against brute_force, which tests
 * every triangle of every tile around the segment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "foundation/intersect.h"
#include "foundation/vector.h"
#include "render/engine/kdtree.h"
#include "render/engine/kdtree_testing.h"
#include "render/engine/ray_hit.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"

namespace {

// One sine period across the tile for the slope field.
constexpr double two_pi = 6.283185307179586;

std::unique_ptr<lvx_map_c> scalar_map(test_submap_c::field_t field) {
    auto map = std::make_unique<lvx_map_c>(MAP_KIND_SCALAR);
    map->submap = std::make_unique<test_submap_c>(std::move(field));
    map->factor_block.set_int(MAP_ACTIVE, 1);
    return map;
}

struct field_t {
    explicit field_t(test_submap_c::field_t f, int32_t refine = 8) : map(scalar_map(std::move(f))) {
        tree.build_heightfield(&trace, map.get(), refine);
    }
    std::unique_ptr<lvx_map_c> map;
    step_counter_c trace;
    lvx_kdtree_c tree;
};

// Mean heights are mapped twice by (h * 253 + 1) / 255: mean 0 gives 1/255, then this lowest
// value; mean 1 gives 254/255, then the highest one.
double lowest() { return (253.0 / 255.0 + 1.0) / 255.0; }
double highest() { return (254.0 / 255.0 * 253.0 + 1.0) / 255.0; }

TEST(KdtreeHeightfield, HoldsTwoTrianglesPerCellInPostOrder) {
    field_t f(relief(), 32);
    // 2 * 32 * 32 triangles; items are 4-byte triangle indices, not triangle records.
    EXPECT_EQ(f.tree.prim_count, 2048);
    EXPECT_EQ(f.trace.steps, 100);
    EXPECT_EQ(f.tree.items->element_size(), 4);
    // Children before parents; the leaves' items cover the array in order.
    const auto* nodes = static_cast<const kd_node_t*>(f.tree.nodes->buf());
    int32_t next_item = 0;
    std::vector<bool> seen(2048);
    for (int32_t i = 0; i < f.tree.nodes->cnt(); ++i) {
        const kd_node_t& n = nodes[i];
        EXPECT_LT(n.left, i);
        EXPECT_LT(n.right, i);
        if (n.left >= 0 || n.right >= 0) continue;
        EXPECT_EQ(n.first, next_item);
        for (int32_t k = 0; k < n.axis_or_count; ++k)
            seen[size_t(static_cast<const int32_t*>(f.tree.items->buf())[n.first + k])] = true;
        next_item += n.axis_or_count;
    }
    EXPECT_EQ(next_item, f.tree.items->cnt());
    // Every triangle index appears in some leaf.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 2048);
}

// The same tree as weighing the candidates the plain way over the corners
// gives, node for node and triangle for triangle.
TEST(KdtreeHeightfield, EqualsTheTreeBuiltThePlainWay) {
    for (int32_t refine : {8, 32}) {
        SCOPED_TRACE(refine);
        field_t f(relief(), refine);
        const plain_kdtree_t plain(
            2 * refine * refine, [&](int32_t p, int32_t k, double out[3]) { f.tree.heightfield_corner(out, p, k); },
            f.tree.box_min, f.tree.box_max);
        // plain_kdtree_t is built from the same corners and box; the expected empty string means
        // no node or triangle differs.
        EXPECT_EQ(first_difference(f.tree, plain,
                                   [&](int32_t k) { return static_cast<const int32_t*>(f.tree.items->buf())[k]; }),
                  "");
    }
}

TEST(KdtreeHeightfield, CornerHeightsMapTheMeanTwiceAndWrapAtTheEdges) {
    for (const float value : {0.0f, 1.0f, -3.0f, 7.0f}) {
        // Means are clamped to 0..1, so 0 and -3 give the lowest height and 1 and 7 the highest.
        field_t f(test_submap_c::constant(value));
        const double want = value > 0.5f ? highest() : lowest();
        // At refinement 8: the first cell's two triangles, the last triangle (127) and cell 7, the
        // last of the first row.
        for (int32_t t : {0, 1, 127, 14, 15}) {
            for (int32_t k = 0; k < 3; ++k) {
                double c[3];
                f.tree.heightfield_corner(c, t, k);
                EXPECT_NEAR(c[2], want, 1e-7) << value;
            }
        }
    }
    // The last cell of the first row reaches u = 1 and takes its heights
    // from column 0.
    field_t f([](double u, double, bool) {
        const float h = u < 0.01 || u > 0.99 ? 1.0f : 0.0f;
        return color3_t{{h, h, h}};
    });
    double c[3];
    // Cell 7 lies at x = 7, y = 0; corner 2 of its odd triangle sits at u = 8 / 8 = 1 and takes
    // its height from column (7 + 1) % 8 = 0, the same point as corner 0 of triangle 0.
    f.tree.heightfield_corner(c, 2 * 7 + 1, 2);  // odd: corner 2 at (x + 1, y)
    EXPECT_DOUBLE_EQ(c[0], 1.0);
    EXPECT_DOUBLE_EQ(c[1], 0.0);
    double first[3];
    f.tree.heightfield_corner(first, 0, 0);
    EXPECT_DOUBLE_EQ(c[2], first[2]);
}

TEST(KdtreeHeightfield, NormalsOfAFlatFieldPointDown) {
    field_t f(test_submap_c::constant(0.3f));
    double n[3];
    // Column -1 wraps to 7 and row 40 to 0; on a flat field the odd edges (1/8, 1/8, 0) and (1/8,
    // 0, 0) cross to (0, 0, -1/64).
    f.tree.heightfield_face_normal(n, -1, 40, 1);  // wrapped into the grid
    EXPECT_NEAR(n[0], 0, 1e-15);
    EXPECT_NEAR(n[1], 0, 1e-15);
    EXPECT_DOUBLE_EQ(n[2], -1.0 / (8.0 * 8.0));
    for (int32_t k = 0; k < 3; ++k) {
        // Six face normals, each (0, 0, -1/64) for either parity, summed and normalised to (0, 0,
        // -1).
        f.tree.heightfield_vertex_normal(n, 1, k);
        EXPECT_NEAR(n[0], 0, 1e-12);
        EXPECT_NEAR(n[1], 0, 1e-12);
        EXPECT_NEAR(n[2], -1, 1e-12);
    }
    // A slope tilts them against it: heights rising with u.
    field_t slope([](double u, double, bool) {
        // Heights rise with u at u = 0, so the normal there tilts towards +u and keeps a negative
        // z.
        const float h = float(0.5 + 0.3 * std::sin(two_pi * u));
        return color3_t{{h, h, h}};
    });
    slope.tree.heightfield_vertex_normal(n, 0, 0);  // at u = 0 the slope is steepest upwards
    EXPECT_GT(n[0], 0.1);
    EXPECT_LT(n[2], 0);
}

// Every triangle of every tile the segment's box touches, tested alone.
struct reference_t {
    bool found = false;
    double s = std::numeric_limits<double>::infinity();
    double uv[2] = {};
};

// Tiles reach one past the segment's span: u from 0.3 to -0.9 gives tiles -2 to 1.
reference_t brute_force(const lvx_kdtree_c& tree, const double o[3], const double d[3], double water) {
    reference_t best;
    const int32_t n = tree.prim_count;
    const int32_t u0 = int32_t(std::floor(std::min(o[0], o[0] + d[0]))) - 1;
    const int32_t u1 = int32_t(std::floor(std::max(o[0], o[0] + d[0]))) + 1;
    const int32_t v0 = int32_t(std::floor(std::min(o[1], o[1] + d[1]))) - 1;
    const int32_t v1 = int32_t(std::floor(std::max(o[1], o[1] + d[1]))) + 1;
    for (int32_t tu = u0; tu <= u1; ++tu)
        for (int32_t tv = v0; tv <= v1; ++tv)
            for (int32_t t = 0; t < n; ++t) {
                double c[3][3];
                for (int32_t k = 0; k < 3; ++k) {
                    tree.heightfield_corner(c[k], t, k);
                    c[k][0] += tu;
                    c[k][1] += tv;
                }
                double s, b1, b2;
                if (!ray_triangle_hit_d(o, d, c[0], c[1], c[2], s, b1, b2)) continue;
                // Only hits strictly inside the segment, the nearest kept; hits whose point lies
                // below the water are skipped.
                if (!(s > 0 && s < 1 && s < best.s)) continue;
                if (o[2] + d[2] * s < water) continue;
                best.found = true;
                best.s = s;
                for (int32_t a = 0; a < 2; ++a)
                    best.uv[a] = c[0][a] + (c[1][a] - c[0][a]) * b1 + (c[2][a] - c[0][a]) * b2;
            }
    return best;
}

TEST(KdtreeHeightfield, PeriodicQueryMatchesEveryTileTestedByHand) {
    field_t f(relief());
    std::mt19937_64 rng(7);
    int32_t hits = 0, crossings = 0;
    for (const float water : {0.0f, 0.45f}) {
        for (int32_t i = 0; i < 150; ++i) {
            double o[3] = {uniform(rng, -2, 2), uniform(rng, -2, 2), uniform(rng, 0, 1)};
            double d[3] = {uniform(rng, -2.5, 2.5), uniform(rng, -2.5, 2.5), uniform(rng, -1, 1)};
            if (i % 10 == 0) d[i % 20 == 0 ? 0 : 1] = 0;  // along a tile side
            if (i % 7 == 0) o[0] = std::round(o[0]);      // starting on a tile border
            // Counts segments whose u span crosses a tile border.
            crossings += std::floor(o[0]) != std::floor(o[0] + d[0]);
            ray_hit_t hit;
            f.tree.intersect_periodic(hit, o, d, &water);
            const reference_t want = brute_force(f.tree, o, d, water);
            ASSERT_EQ(bool(hit.hit), want.found) << i << " water " << water;
            if (!want.found) continue;
            ++hits;
            EXPECT_NEAR(hit.distance, want.s, 1e-9) << i << " water " << water;
            // Map coordinates on the caller's segment, tile included.
            EXPECT_NEAR(hit.uv[0], o[0] + d[0] * hit.distance, 1e-9) << i;
            EXPECT_NEAR(hit.uv[1], o[1] + d[1] * hit.distance, 1e-9) << i;
            EXPECT_NEAR(hit.uv[0], want.uv[0], 1e-9) << i;
            EXPECT_GE(hit.face, 0);
            // A tile holds 2 * 8 * 8 = 128 triangles, and the face is given within one tile
            // whichever tile was hit.
            EXPECT_LT(hit.face, 128);
        }
    }
    // Floors that keep the comparison from passing on too few hits or crossings.
    EXPECT_GT(hits, 60);
    EXPECT_GT(crossings, 50);
}

TEST(KdtreeHeightfield, WaterAboveTheFieldOrASegmentUnderItFindsNothing) {
    field_t f(relief());
    const double down[3] = {0.3, 0.2, -1};
    const double start[3] = {0.1, 0.7, 1};
    ray_hit_t hit;
    // 254/255 lies above the highest height, about 0.9922, so that water covers the whole field.
    const float none = 0, full = float(254.0 / 255.0);
    f.tree.intersect_periodic(hit, start, down, &none);
    EXPECT_TRUE(hit.hit);
    f.tree.intersect_periodic(hit, start, down, &full);
    EXPECT_FALSE(hit.hit);
    // Just under the water and level with it: the field around is not seen.
    const float water = 0.75f;
    const double under[3] = {0.1, 0.7, 0.7};
    const double across[3] = {3.0, 1.0, 0.0};
    f.tree.intersect_periodic(hit, under, across, &none);
    EXPECT_TRUE(hit.hit);
    // The start is under the water and the segment stays level, so nothing is seen.
    f.tree.intersect_periodic(hit, under, across, &water);
    EXPECT_FALSE(hit.hit);
}

}  // namespace
