/*
 * Tests the ear clipper mostly on whole-polygon properties: n - 2 triangles, each
 * counter-clockwise, whose signed areas sum to the polygon's shoelace area, so an overlap or a gap
 * would show. Concave shapes are run in both ear modes and reversed in clockwise mode. Exact
 * triangles are traced for a kite (the best-ear choice) and for a clockwise loop (the forced fan).
 * Short inputs check the empty result, and two square holes check the bridging.
 */
#include "rt/world/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

struct point_t {
    float x, y;
};

// Half the cross product of the two edges from corner 0: positive for counter-clockwise triangles,
// e.g. (0,0), (1,0), (0,1) gives 0.5.
float signed_area(const std::vector<point_t>& p, const mdl_tri_t& t) {
    const point_t &a = p[t.v[0]], &b = p[t.v[1]], &c = p[t.v[2]];
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// Shoelace area of the loop, positive when it runs counter-clockwise; e.g. 6 for the L (4 x 1 plus
// 1 x 2).
float polygon_area(const std::vector<point_t>& p, const std::vector<int32_t>& loop) {
    float sum = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const point_t &a = p[loop[i]], &b = p[loop[(i + 1) % loop.size()]];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Both sign cases count so either orientation is accepted; zero on any side counts as outside, so
// a point on an edge is not inside.
bool strictly_inside(const std::vector<point_t>& p, const mdl_tri_t& t, point_t q) {
    const point_t &a = p[t.v[0]], &b = p[t.v[1]], &c = p[t.v[2]];
    auto side = [&](const point_t& u, const point_t& v) {
        return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
    };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

std::vector<int32_t> iota(int32_t n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(TriangulatePolygon, ConcavePolygonsAreCoveredByCounterClockwiseTriangles) {
    const std::vector<std::vector<point_t>> polygons = {
        {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}},                                // an L
        {{0, 0}, {2, 1}, {4, 0}, {3, 2}, {4, 4}, {2, 3}, {0, 4}, {1, 2}},                // a four-pointed star
        {{0, 0}, {6, 0}, {6, 4}, {5, 4}, {5, 1}, {4, 1}, {4, 4}, {3, 4}, {3, 1}, {2, 1}, {2, 4}, {0, 4}},  // a comb
    };
    for (size_t k = 0; k < polygons.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<point_t>& p = polygons[k];
        const int32_t n = static_cast<int32_t>(p.size());
        const std::vector<int32_t> loop = iota(n);
        for (bool best : {true, false}) {
            std::vector<mdl_tri_t> tris;
            EXPECT_FALSE(triangulate_polygon(n, &p[0].x, loop.data(), sizeof(point_t), false, best, tris));
            ASSERT_EQ(tris.size(), static_cast<size_t>(n - 2));
            float sum = 0;
            for (const mdl_tri_t& t : tris) {
                EXPECT_GT(signed_area(p, t), 0);
                sum += signed_area(p, t);
            }
            EXPECT_NEAR(sum, polygon_area(p, loop), 1e-5f);
        }
        // The same polygon listed clockwise, in clockwise mode.
        std::vector<int32_t> reversed(loop.rbegin(), loop.rend());
        std::vector<mdl_tri_t> tris;
        EXPECT_FALSE(triangulate_polygon(n, &p[0].x, reversed.data(), sizeof(point_t), true, true, tris));
        float sum = 0;
        for (const mdl_tri_t& t : tris) sum += signed_area(p, t);
        EXPECT_NEAR(sum, polygon_area(p, loop), 1e-5f);
    }
}

TEST(TriangulatePolygon, BestEarTakesTheLeastObtuseTriangle) {
    // A kite: cutting along the short diagonal B-D gives two acute
    // triangles, along A-C two with a 127 degree angle.
    const std::vector<point_t> p = {{0, 0}, {2, -1}, {4, 0}, {2, 1}};
    const std::vector<int32_t> loop = iota(4);
    std::vector<mdl_tri_t> best, first;
    triangulate_polygon(4, &p[0].x, loop.data(), sizeof(point_t), false, true, best);
    triangulate_polygon(4, &p[0].x, loop.data(), sizeof(point_t), false, false, first);
    ASSERT_EQ(best.size(), 2u);
    ASSERT_EQ(first.size(), 2u);
    // Best-ear scans from node 1: ear 1 (A,B,C) has a 126.87 degree angle, quality 0.6; ear 2
    // (B,C,D) has 63.4 degrees at most, quality -0.447, and wins; ear 0 scores the same but comes
    // later. Clipping 2 leaves 1, 3, 0. First-ear mode takes node 1, leaving 0, 2, 3.
    const int32_t best_expected[2][3] = {{1, 2, 3}, {1, 3, 0}}, first_expected[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(best[t].v[c], best_expected[t][c]);
            EXPECT_EQ(first[t].v[c], first_expected[t][c]);
        }
    }
}

TEST(TriangulatePolygon, ClockwiseLoopInCounterClockwiseModeIsForcedIntoAFanAroundTheLastEntry) {
    // In counter-clockwise mode every corner turns right or goes straight, so no ear is convex:
    // node 0 is clipped as (4,0,1), then node 1 as (4,1,2), leaving (4,2,3).
    const std::vector<point_t> p = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 0}};
    const std::vector<int32_t> loop = iota(5);
    std::vector<mdl_tri_t> tris;
    EXPECT_TRUE(triangulate_polygon(5, &p[0].x, loop.data(), sizeof(point_t), false, true, tris));
    ASSERT_EQ(tris.size(), 3u);
    const int32_t expected[3][3] = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}};
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(tris[t].v[c], expected[t][c]);
}

TEST(TriangulatePolygon, FewerThanThreeIndicesGiveNothing) {
    const std::vector<point_t> p = {{0, 0}, {1, 0}};
    const std::vector<int32_t> loop = iota(2);
    std::vector<mdl_tri_t> tris;
    for (int32_t n : {0, 1, 2}) {
        EXPECT_FALSE(triangulate_polygon(n, &p[0].x, loop.data(), sizeof(point_t), false, true, tris));
        EXPECT_FALSE(triangulate_with_holes(n, 0, &p[0].x, loop.data(), sizeof(point_t), false, true, tris));
    }
    // One vector serves all six calls, so none of them may append.
    EXPECT_TRUE(tris.empty());
}

TEST(TriangulateWithHoles, TwoHolesHangOnBridgesAndStayUncovered) {
    // An outer square counter-clockwise, two square holes clockwise.
    std::vector<point_t> p = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    std::vector<int32_t> list = iota(4);
    const point_t centres[2] = {{3, 3}, {7, 3}};
    for (const point_t& c : centres) {
        list.push_back(-1);
        const point_t corners[4] = {{c.x - 1, c.y - 1}, {c.x - 1, c.y + 1}, {c.x + 1, c.y + 1}, {c.x + 1, c.y - 1}};
        for (const point_t& q : corners) {
            list.push_back(static_cast<int32_t>(p.size()));
            p.push_back(q);
        }
    }
    // 12 points; the bridged loop has 16 entries (4 outer, plus each hole's 4 and its two repeated
    // bridge ends), so 14 triangles.
    const int32_t vertices = 12;
    std::vector<mdl_tri_t> tris;
    EXPECT_FALSE(triangulate_with_holes(static_cast<int32_t>(list.size()), 2, &p[0].x, list.data(), sizeof(point_t),
                                        false, true, tris));
    ASSERT_EQ(tris.size(), static_cast<size_t>(vertices + 2));
    float sum = 0;
    for (const mdl_tri_t& t : tris) {
        // GE rather than GT allows zero-area triangles along the two-way bridges.
        EXPECT_GE(signed_area(p, t), 0);
        sum += signed_area(p, t);
        for (const point_t& c : centres) EXPECT_FALSE(strictly_inside(p, t, c));
    }
    // Outer 10 x 6 = 60, less the two 2 x 2 holes.
    EXPECT_NEAR(sum, 60 - 2 * 4, 1e-4f);
}

}  // namespace
