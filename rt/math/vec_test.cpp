/*
 * Pins down the vector types and the ray with gtest: construction, the dot, cross, line and plane
 * products, componentwise arithmetic, lengths and unit vectors, strict extremes, and the frame
 * that basis builds. Most checks use zero tolerance because the inputs are picked so every step is
 * exactly representable; unit vectors and basis results get a few ulps.
 */
#include "rt/math/vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "rt/math/ray3.h"

namespace {

// Checks each component separately so a failure names the axis and the label; a tolerance of 0
// demands exact equality.
void expect_vec3_near(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(Vectors, ConstructorsFillTheComponents) {
    const ozmsdk_vec3_c five(5);
    EXPECT_EQ(five.x, 5);
    EXPECT_EQ(five.y, 5);
    EXPECT_EQ(five.z, 5);
    // Three arguments give a point with w = 1, while the one-float constructor fills w as well.
    const ozmsdk_vec4_c point(1, 2, 3);
    EXPECT_EQ(point.w, 1);
    EXPECT_EQ(ozmsdk_vec4_c(7).w, 7);
    EXPECT_EQ(ozmsdk_vec2_c(-2).y, -2);
}

TEST(Vectors, ArraysAreConsecutiveFloats) {
    ozmsdk_vec3_c points[2] = {{1, 2, 3}, {4, 5, 6}};
    const float* floats = points[0].buf();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(floats[i], float(i + 1));
    points[1][2] = 9;
    EXPECT_EQ(points[1].z, 9);
    ozmsdk_vec4_c plane(1, 2, 3, 4);
    plane.buf()[3] = 8;
    EXPECT_EQ(plane[3], 8);
}

TEST(Vectors, ProductsOfEqualAndOfSmallerTypes) {
    struct case_t {
        const char* what;
        float got, expected;
    };
    // Worked values: (1,2).(3,4) = 3 + 8 = 11; the line (1,2,3) at (4,5) is 4 + 10 + 3 = 17; the
    // vec4 dot is 1 + 2 + 3 + 8 = 14; the plane at (1,1,1) is 1 + 2 + 3 + 4 = 10.
    const case_t cases[] = {
        {"vec2 . vec2", ozmsdk_vec2_c(1, 2) * ozmsdk_vec2_c(3, 4), 11},
        {"vec2 ^ vec2", ozmsdk_vec2_c(1, 0) ^ ozmsdk_vec2_c(0, 1), 1},
        {"vec2 ^ vec2 reversed", ozmsdk_vec2_c(0, 1) ^ ozmsdk_vec2_c(1, 0), -1},
        {"vec3 . vec3", ozmsdk_vec3_c(1, 2, 3) * ozmsdk_vec3_c(4, 5, 6), 32},
        {"line vec3 at vec2", ozmsdk_vec3_c(1, 2, 3) * ozmsdk_vec2_c(4, 5), 17},
        {"vec4 . vec4", ozmsdk_vec4_c(1, 2, 3, 4) * ozmsdk_vec4_c(1, 1, 1, 2), 14},
        {"plane vec4 at vec3", ozmsdk_vec4_c(1, 2, 3, 4) * ozmsdk_vec3_c(1, 1, 1), 10},
    };
    for (const case_t& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    const ozmsdk_vec3_c z = ozmsdk_vec3_c(1, 0, 0) ^ ozmsdk_vec3_c(0, 1, 0);
    expect_vec3_near(z, {0, 0, 1}, 0, "x ^ y");
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    const ozmsdk_vec3_c c = ozmsdk_vec3_c(1, 2, 3) ^ ozmsdk_vec3_c(4, 5, 6);
    expect_vec3_near(c, {-3, 6, -3}, 0, "cross");
}

TEST(Vectors, ArithmeticIsComponentwise) {
    ozmsdk_vec3_c a(1, 2, 3);
    const ozmsdk_vec3_c b(2, 4, 8);
    expect_vec3_near(a + b, {3, 6, 11}, 0, "+");
    expect_vec3_near(a - b, {-1, -2, -5}, 0, "-");
    expect_vec3_near(-a, {-1, -2, -3}, 0, "negated");
    expect_vec3_near(a * 2, {2, 4, 6}, 0, "* s");
    expect_vec3_near(b / 2, {1, 2, 4}, 0, "/ s");
    a *= b;
    expect_vec3_near(a, {2, 8, 24}, 0, "*= vector");
    a /= b;
    expect_vec3_near(a, {1, 2, 3}, 0, "/= vector");
    // From (1,2,3): adding (2,4,8) gives (3,6,11), minus 1 gives (2,5,10), doubled (4,10,20),
    // quartered (1,2.5,5).
    a += b;
    a -= ozmsdk_vec3_c(1);
    a *= 2;
    a /= 4;
    expect_vec3_near(a, {1, 2.5f, 5}, 0, "in place");
    a.neg();
    expect_vec3_near(a, {-1, -2.5f, -5}, 0, "neg");
    a.zero();
    expect_vec3_near(a, {0, 0, 0}, 0, "zero");

    ozmsdk_vec2_c p(1, 2);
    p *= ozmsdk_vec2_c(3, 4);
    p -= ozmsdk_vec2_c(1, 1);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 7);
    // p is (2,7) here: p/2 + 1 = (2,4.5), negated and doubled gives (-4,-9).
    const ozmsdk_vec2_c r = -(p / 2 + ozmsdk_vec2_c(1)) * 2;
    EXPECT_EQ(r.x, -4);
    EXPECT_EQ(r.y, -9);
    // (2,7)/(2,7) = (1,1), plus (1,2) = (2,3), halved (1,1.5), then negated.
    p /= ozmsdk_vec2_c(2, 7);
    p += ozmsdk_vec2_c(1, 2);
    p /= 2;
    p.neg();
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1.5f);
}

TEST(Vectors, LengthsAndUnitVectors) {
    EXPECT_EQ(ozmsdk_vec3_c(2, 3, 6).length(), 7);
    EXPECT_EQ(ozmsdk_vec3_c(2, 3, 6).length2(), 49);
    EXPECT_EQ(ozmsdk_vec2_c(3, 4).length(), 5);
    // unit multiplies by a rounded reciprocal of the length, so the components may miss 0.6 and
    // 0.8 by an ulp.
    expect_vec3_near(ozmsdk_vec3_c(3, 4, 0).unit(), {0.6f, 0.8f, 0}, 2e-7f, "unit");
    ozmsdk_vec3_c n(0, -2, 0);
    n.normalize();
    expect_vec3_near(n, {0, -1, 0}, 0, "normalize");
    // The two-component normalize divides, rounding each component once.
    ozmsdk_vec2_c q(3, 4);
    q.normalize();
    EXPECT_EQ(q.x, 3.0f / 5.0f);
    EXPECT_EQ(q.y, 4.0f / 5.0f);
    const ozmsdk_vec2_c u = ozmsdk_vec2_c(-5, 12).unit();
    EXPECT_NEAR(u.x, -5.0f / 13, 1e-7f);
    EXPECT_NEAR(u.y, 12.0f / 13, 1e-7f);
}

TEST(Vectors, ExtremesReplaceOnlyWhenStrictlyBeyond) {
    EXPECT_EQ(ozmsdk_vec3_c(4, -1, 2).minv(), -1);
    EXPECT_EQ(ozmsdk_vec3_c(4, -1, 2).maxv(), 4);
    EXPECT_EQ(ozmsdk_vec2_c(4, -1).minv(), -1);
    EXPECT_EQ(ozmsdk_vec2_c(4, -1).maxv(), 4);

    // Signed zeros compare equal, so they show which component was kept.
    ozmsdk_vec3_c high(-0.0f, 1, 5);
    // 0 > -0 is false, so x keeps its negative zero; 2 > 1 replaces y, while 4 leaves z at 5.
    high.maxp({0.0f, 2, 4});
    EXPECT_TRUE(std::signbit(high.x));
    expect_vec3_near(high, {0, 2, 5}, 0, "maxp");
    ozmsdk_vec3_c low(0.0f, 1, 5);
    low.minp({-0.0f, 2, 4});
    EXPECT_FALSE(std::signbit(low.x));
    expect_vec3_near(low, {0, 1, 4}, 0, "minp");

    // Both corners start at (1,1); after (3,-2) and (-1,5) they span (-1,-2) to (3,5).
    ozmsdk_vec2_c box_min(1, 1), box_max(1, 1);
    for (const ozmsdk_vec2_c& p : {ozmsdk_vec2_c(3, -2), ozmsdk_vec2_c(-1, 5)}) {
        box_min.minp(p);
        box_max.maxp(p);
    }
    EXPECT_EQ(box_min.x, -1);
    EXPECT_EQ(box_min.y, -2);
    EXPECT_EQ(box_max.x, 3);
    EXPECT_EQ(box_max.y, 5);
}

TEST(Vectors, BasisOfTheAxes) {
    struct case_t {
        ozmsdk_vec3_c n, u, v;
    };
    const case_t cases[] = {
        {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const case_t& c : cases) {
        ozmsdk_vec3_c u, v;
        c.n.basis(u, v);
        expect_vec3_near(u, c.u, 1e-7f, "u");
        expect_vec3_near(v, c.v, 1e-7f, "v");
        expect_vec3_near(u ^ v, c.n, 1e-7f, "u ^ v");
    }
}

TEST(Vectors, BasisCompletesARightHandedFrame) {
    // A fixed seed repeats the same 500 directions on every run.
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 500; ++i) {
        const ozmsdk_vec3_c n = ozmsdk_vec3_c(normal(random), normal(random), normal(random)).unit();
        ozmsdk_vec3_c u, v;
        n.basis(u, v);
        EXPECT_NEAR(u.length(), 1, 1e-6f);
        EXPECT_NEAR(v.length(), 1, 1e-6f);
        EXPECT_NEAR(u * v, 0, 1e-6f);
        EXPECT_NEAR(u * n, 0, 1e-6f);
        EXPECT_NEAR(v * n, 0, 1e-6f);
        expect_vec3_near(u ^ v, n, 2e-6f, "u ^ v");
    }
}

TEST(Rays, DirectionIsStoredAsUnitVector) {
    const ozmsdk_ray3_c ray({1, 2, 3}, {0, 3, -4});
    expect_vec3_near(ray.origin, {1, 2, 3}, 0, "origin");
    expect_vec3_near(ray.direction, {0, 0.6f, -0.8f}, 2e-7f, "direction");
}

}  // namespace
