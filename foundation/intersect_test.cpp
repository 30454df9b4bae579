/*
 * Unit tests for the ray and overlap routines. Each test builds a small scene whose answers follow
 * by hand (a plane at z = 2, a unit cylinder or sphere, the unit right triangle, boxes of side 2
 * and 1) and compares the returned flag and distance. Distances are measured in units of the
 * direction vector, and negative ones are expected to be reported rather than rejected. The float
 * and double triangle routines share one templated check, each with its own epsilon.
 */
#include "foundation/intersect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plain three-component dot product, used to check the lengths and right angles of the basis
// vectors.
float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// In each case the expected return equals the length of v with its smallest-magnitude component
// dropped; for example, {3, 1, 0.5} gives sqrt(9 + 1).
TEST(Vec3Basis, GivesAnOrthonormalPairForEveryBranch) {
    const struct {
        float v[3];
        float b_length;
    } cases[] = {
        {{3, 1, 0.5f}, std::sqrt(10.0f)},  // z smallest
        {{2, 0.5f, 1}, std::sqrt(5.0f)},   // x largest
        {{0, 0, 2}, 2},                    // y not below x
        {{-0.2f, 0.9f, 0.1f}, std::sqrt(0.85f)},
    };
    for (const auto& c : cases) {
        float a[3], b[3];
        EXPECT_FLOAT_EQ(vec3_basis(c.v, a, b), c.b_length);
        EXPECT_NEAR(dot3(a, a), 1, 1e-6);
        EXPECT_NEAR(dot3(b, b), 1, 1e-6);
        EXPECT_NEAR(dot3(a, b), 0, 1e-6);
        // a and b must be perpendicular to the input as well as to each other.
        EXPECT_NEAR(dot3(a, c.v), 0, 1e-6);
        EXPECT_NEAR(dot3(b, c.v), 0, 1e-6);
    }
}

// a and b start at 9 so the test can see that they are overwritten with zeros.
TEST(Vec3Basis, ZeroVectorGivesZeroLengthWithoutNaNs) {
    const float v[3] = {0, 0, 0};
    float a[3] = {9, 9, 9}, b[3] = {9, 9, 9};
    EXPECT_EQ(vec3_basis(v, a, b), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i], 0);
        EXPECT_EQ(b[i], 0);
    }
}

TEST(RayPlaneHit, HitsAheadAndBehindButNotParallel) {
    const float plane[4] = {0, 0, 1, 2};  // z = 2
    const float origin[3] = {1, 1, 0};
    float t = 0;
    const float up[3] = {0, 0, 0.5f};
    EXPECT_TRUE(ray_plane_hit(origin, up, plane, t));
    // The distance counts direction lengths: 2 units up at 0.5 per unit of t gives t = 4.
    EXPECT_FLOAT_EQ(t, 4);
    const float down[3] = {0, 0, -1};
    EXPECT_TRUE(ray_plane_hit(origin, down, plane, t));
    // A plane behind the origin still counts as a hit, with a negative t.
    EXPECT_FLOAT_EQ(t, -2);
    const float along[3] = {1, 0, 0};
    EXPECT_FALSE(ray_plane_hit(origin, along, plane, t));
}

// The axis runs through (0, 0, 3) along z with radius 1, and the cylinder is unbounded, so the
// origin's z never matters. From x = -5 along +x the surface is met at x = -1, so t = 4. At y =
// 0.5 it is met at x = -sqrt(0.75). On the diagonal only the x speed s counts, so t = 4 / s.
TEST(RayCylinderHit, EntryDistanceIntoInfiniteCylinder) {
    const float axis_point[3] = {0, 0, 3};
    const float axis[3] = {0, 0, 2};  // need not be unit length
    const float s = std::sqrt(0.5f);
    const struct {
        float origin[3];
        float direction[3];
        bool hit;
        float t;
    } cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4},
        {{-5, 0.5f, 7}, {1, 0, 0}, true, 5 - std::sqrt(0.75f)},
        {{-5, 0, 0}, {s, 0, s}, true, 4 * std::sqrt(2.0f)},
        {{-5, 1.5f, 0}, {1, 0, 0}, false, 0},  // passes beside
        {{0.5f, 0, 0}, {0, 0, 1}, false, 0},   // parallel to the axis
    };
    for (const auto& c : cases) {
        // t starts far from any expected value, so a hit that leaves it unwritten fails the check.
        float t = -100;
        EXPECT_EQ(ray_cylinder_hit(c.origin, c.direction, axis_point, axis, 1, t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5);
        }
    }
}

// Both sphere routines get the same rays at a unit sphere around the origin. The float one expects
// the smaller root even when it is negative. The double one expects the larger root when the
// smaller is negative: from inside the roots are -1 and 1, and behind they are -6 and -4.
TEST(RaySphereHit, NearIntersectionInFloatFarOneInsideInDouble) {
    const struct {
        double origin[3];
        double direction[3];
        bool hit;
        float t;
        double t_d;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 1}, true, 4, 4},
        {{0, 0, 0}, {0, 0, 1}, true, -1, 1},   // from inside
        {{0, 0, 5}, {0, 0, 1}, true, -6, -4},  // sphere behind
        {{0, 1, -5}, {0, 0, 1}, true, 5, 5},   // grazing
        {{0, 2, -5}, {0, 0, 1}, false, 0, 0},
    };
    const double centre_d[3] = {0, 0, 0};
    const float centre[3] = {0, 0, 0};
    for (const auto& c : cases) {
        const float origin[3] = {float(c.origin[0]), float(c.origin[1]), float(c.origin[2])};
        const float direction[3] = {float(c.direction[0]), float(c.direction[1]),
                                    float(c.direction[2])};
        float t = 0;
        double t_d = 0;
        EXPECT_EQ(ray_sphere_hit(origin, direction, centre, 1, t), c.hit);
        EXPECT_EQ(ray_sphere_hit_d(c.origin, c.direction, centre_d, 1, t_d), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
            EXPECT_DOUBLE_EQ(t_d, c.t_d);
        }
    }
}

// Triangle (0,0,0), (1,0,0), (0,1,0) hit by rays along +z from (x, y, -1):
// u = x and v = y exactly, so the epsilon bounds can be probed.
template <typename T, typename Hit>
void check_triangle(Hit hit, T eps) {
    // The edges p1 - p0 and p2 - p0 are the x and y unit vectors, so a hit's u and v equal the
    // origin's x and y, and every t is 1.
    const T p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    const T up[3] = {0, 0, 1};
    const struct {
        T x, y;
        bool hit;
    } cases[] = {
        {0.25, 0.25, true},
        {0, 0, true},  // vertices
        {1, 0, true},
        {0, 1, true},
        {-eps / 2, 0.5, true},  // just outside, within epsilon
        {0.5, -eps / 2, true},
        {0.5, T(0.5) + eps / 2, true},
        {1 + eps / 2, 0, true},
        {-eps * 2, 0.5, false},
        {0.5, -eps * 2, false},
        {0.5, T(0.5) + eps * 4, false},
        {1 + eps * 4, 0, false},
    };
    for (const auto& c : cases) {
        const T origin[3] = {c.x, c.y, -1};
        T t = 0, u = -9, v = -9;
        EXPECT_EQ(hit(origin, up, p0, p1, p2, t, u, v), c.hit) << c.x << ", " << c.y;
        if (c.hit) {
            EXPECT_EQ(t, 1);
            // Exact equality is expected even for hits that lie outside the triangle but within
            // the epsilon margin.
            EXPECT_EQ(u, c.x);
            EXPECT_EQ(v, c.y);
        }
    }

    // The hit distance keeps its sign: the triangle lies behind this origin.
    const T behind[3] = {0.25, 0.25, 2};
    T t = 0, u = 0, v = 0;
    EXPECT_TRUE(hit(behind, up, p0, p1, p2, t, u, v));
    EXPECT_EQ(t, -2);

    // Parallel to the plane, and so nearly parallel that |det| < eps.
    const T origin[3] = {0.25, 0.25, 0};
    const T along[3] = {1, 0, 0};
    EXPECT_FALSE(hit(origin, along, p0, p1, p2, t, u, v));
    const T grazing[3] = {1, 0, eps / 4};
    EXPECT_FALSE(hit(origin, grazing, p0, p1, p2, t, u, v));
}

// The check probes this epsilon at half its size (hit) and at two or four times its size (miss).
TEST(RayTriangleHit, SinglePrecision) { check_triangle<float>(ray_triangle_hit, 1e-6f); }

TEST(RayTriangleHit, DoublePrecision) { check_triangle<double>(ray_triangle_hit_d, 1e-10); }

// The box is given as its minimum corner, then its maximum: (0, 0, 0) to (2, 2, 2). An origin
// inside the box, even one on a face, expects t = 0 rather than the exit distance. Touching an
// edge counts as a hit.
TEST(RayBoxHit, SlabTest) {
    const float box[6] = {0, 0, 0, 2, 2, 2};
    const struct {
        const char* name;
        float origin[3];
        float direction[3];
        bool hit;
        float t;
    } cases[] = {
        {"inside", {1, 1, 1}, {0, 0, -1}, true, 0},
        {"inside on a face", {2, 1, 1}, {1, 0, 0}, true, 0},
        {"straight at a face", {-4, 1, 1}, {1, 0, 0}, true, 4},
        {"from above", {1, 1, 6}, {0, 0, -2}, true, 2},
        {"diagonal", {-1, -1, 1}, {1, 1, 0}, true, 1},
        {"grazing an edge", {-1, 2, 1}, {1, 0, 0}, true, 1},
        {"pointing away", {-4, 1, 1}, {-1, 0, 0}, false, 0},
        {"passing beside", {-4, 3, 1}, {1, 0, 0}, false, 0},
        {"outside on an axis it does not move along", {-4, 3, 1}, {1, 0, 0.1f}, false, 0},
        {"missing past a corner", {-1, -1, 1}, {1, 4, 0}, false, 0},
    };
    // In the corner miss, y is within its slab only for t in [0.25, 0.75], while x enters its slab
    // at t = 1, so the two intervals never overlap.
    for (const auto& c : cases) {
        float t = -100;
        EXPECT_EQ(ray_box_hit(c.origin, c.direction, box, t), c.hit) << c.name;
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        }
    }
}

// The box is the unit cube. The plane x + y + z = 3 passes through the corner (1, 1, 1) and counts
// as touching, while at 3.2 it misses. In the last case the triangle's bounds overlap the box in x
// and y and z = 0.5 cuts through it, but the long edge lies on x + y = 2.6 and the box reaches at
// most 2.
TEST(TriBoxOverlap, SeparatingAxes) {
    const float box[6] = {0, 0, 0, 1, 1, 1};
    const struct {
        const char* name;
        float p0[3], p1[3], p2[3];
        bool overlap;
    } cases[] = {
        {"inside", {0.2f, 0.2f, 0.5f}, {0.8f, 0.2f, 0.5f}, {0.5f, 0.8f, 0.5f}, true},
        {"slicing through", {-5, -5, 0.5f}, {5, -5, 0.5f}, {0, 5, 0.5f}, true},
        {"vertex touching a face", {1, 0.5f, 0.5f}, {2, 0.2f, 0.2f}, {2, 0.8f, 0.8f}, true},
        {"plane touching a corner", {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, true},
        {"beyond a face", {1.5f, 0.5f, 0.5f}, {2, 0.2f, 0.2f}, {2, 0.8f, 0.8f}, false},
        {"plane past a corner", {3.2f, 0, 0}, {0, 3.2f, 0}, {0, 0, 3.2f}, false},
        // Bounds and plane overlap; only the long edge's axis separates.
        {"edge past a corner", {0.6f, 2, 0.5f}, {2, 0.6f, 0.5f}, {2, 2, 0.5f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(tri_box_overlap(c.p0, c.p1, c.p2, box), c.overlap) << c.name;
}

}  // namespace
