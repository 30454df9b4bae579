/*
 * Checks storage order, the builders, products and inversion against references computed
 * independently in double precision: Rodrigues' formula for rotations and explicit sums for
 * products. The random cases use seeded mt19937 generators, so every run sees the same matrices.
 */
#include "rt/math/mat4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

void expect_point_near(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Reports which of the sixteen flat elements is off.
void expect_mat4_near(const ozmsdk_mat4_c& a, const ozmsdk_mat4_c& b, float tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.buf()[i], b.buf()[i], tolerance) << what << ", element " << i;
}

// A helper is needed because the default constructor leaves the elements unset.
ozmsdk_mat4_c identity() {
    ozmsdk_mat4_c m;
    m.identity();
    return m;
}

// Rodrigues' formula for turning v by angle t about the unit axis a.
ozmsdk_vec3_c turned(const ozmsdk_vec3_c& v, const ozmsdk_vec3_c& a, double t) {
    // Computed in double, so the reference's own error stays well inside the tolerances used.
    const double c = std::cos(t), s = std::sin(t);
    const double d = double(a.x) * v.x + double(a.y) * v.y + double(a.z) * v.z;
    const double cross[3] = {double(a.y) * v.z - double(a.z) * v.y, double(a.z) * v.x - double(a.x) * v.z,
                             double(a.x) * v.y - double(a.y) * v.x};
    return {float(v.x * c + cross[0] * s + a.x * d * (1 - c)), float(v.y * c + cross[1] * s + a.y * d * (1 - c)),
            float(v.z * c + cross[2] * s + a.z * d * (1 - c))};
}

TEST(Matrices, ElementsAreStoredRowByRow) {
    // Values 0 to 15 make each element equal its flat index.
    ozmsdk_mat4_c m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.buf()[i], float(i));
    EXPECT_EQ(m.m(2, 1), 9);
    // m(3, 0) is flat index 12.
    m.m(3, 0) = -1;
    EXPECT_EQ(m.buf()[12], -1);
    const ozmsdk_vec4_c column = m.col(1);
    EXPECT_EQ(column.x, 1);
    EXPECT_EQ(column.y, 5);
    EXPECT_EQ(column.z, 9);
    EXPECT_EQ(column.w, 13);
    // Transposing moves 9 from (2, 1) to (1, 2), and -1 from (3, 0) to (0, 3).
    m.transpose();
    EXPECT_EQ(m.m(1, 2), 9);
    EXPECT_EQ(m.m(0, 3), -1);
    m.set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    expect_mat4_near(m, identity(), 0, "set");
}

TEST(Matrices, BuildersTransformPoints) {
    ozmsdk_mat4_c rz;
    rz.rotate_z(std::numbers::pi_v<float> / 2);
    // Turns by minus pi/2. The tolerance allows for cos(pi/2) in float not being exactly 0.
    expect_point_near(rz * ozmsdk_vec3_c(1, 0, 0), {0, -1, 0}, 1e-7f, "rotate_z(pi/2) (1, 0, 0)");

    ozmsdk_mat4_c t;
    t.translate({1, 2, 3});
    expect_point_near(t * ozmsdk_vec3_c(0, 0, 0), {1, 2, 3}, 0, "translate");
    expect_point_near(t.mul4({0, 0, 0}), {1, 2, 3}, 0, "translate, projective");

    ozmsdk_mat4_c s;
    s.scale({2, -1, 0.5f});
    expect_point_near(s * ozmsdk_vec3_c(1, 2, 4), {2, -2, 2}, 0, "scale");

    // The product applies the right-hand factor first.
    t.translate({10, 0, 0});
    // Rotating (1, 0, 0) gives (0, -1, 0), and translating then gives (10, -1, 0). In the reverse
    // order the point would give (0, -11, 0).
    const ozmsdk_vec3_c p = (t * rz) * ozmsdk_vec3_c(1, 0, 0);
    expect_point_near(p, {10, -1, 0}, 1e-6f, "rotated, then translated");
    ozmsdk_mat4_c both = t;
    both *= rz;
    expect_mat4_near(both, t * rz, 0, "*=");

    // The projective form divides by w; the affine one ignores row 3.
    ozmsdk_mat4_c w2 = identity();
    w2.m(3, 3) = 2;
    w2.m(3, 0) = 1;
    // Row 3 becomes (1, 0, 0, 2), so w = 1 * 2 + 2 = 4.
    expect_point_near(w2.mul4({2, 4, 6}), {2.0f / 4, 4.0f / 4, 6.0f / 4}, 1e-7f, "mul4");
    expect_point_near(w2 * ozmsdk_vec3_c(2, 4, 6), {2, 4, 6}, 0, "affine");
}

TEST(Matrices, RotationsTurnByMinusTheAngle) {
    std::mt19937 random(11);
    std::normal_distribution<float> normal;
    std::uniform_real_distribution<float> angle(-4, 4);
    for (int i = 0; i < 200; ++i) {
        // Normal components made unit give axis directions spread evenly over the sphere.
        const ozmsdk_vec3_c axis = ozmsdk_vec3_c(normal(random), normal(random), normal(random)).unit();
        const ozmsdk_vec3_c v(normal(random), normal(random), normal(random));
        const float t = angle(random);
        ozmsdk_mat4_c r;
        r.rotate(axis, t);
        // The reference angle is -t, which confirms the turn by minus the angle. The tolerance
        // grows with the vector's length.
        expect_point_near(r * v, turned(v, axis, -double(t)), 1e-5f * (1 + v.length()), "rotate");
    }
    // The named axes give exactly the general rotation.
    const float t = 0.7f;
    ozmsdk_mat4_c named, general;
    const ozmsdk_vec3_c axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Each builder replaces the whole matrix, so named and general can be reused on each pass.
    // Zero tolerance holds because both sides compute the same formula from the same values.
    for (int a = 0; a < 3; ++a) {
        if (a == 0) named.rotate_x(t);
        if (a == 1) named.rotate_y(t);
        if (a == 2) named.rotate_z(t);
        general.rotate(axes[a], t);
        expect_mat4_near(named, general, 0, "named axis");
    }
    // A longer axis is used as it is, so the result no longer keeps lengths.
    ozmsdk_mat4_c stretched;
    // Here c is about 0, s = 1 and k is about 1. Row 1, column 0 is a.x a.y k - a.z s = -2, so (1,
    // 0, 0) lands on (0, -2, 0).
    stretched.rotate({0, 0, 2}, std::numbers::pi_v<float> / 2);
    expect_point_near(stretched * ozmsdk_vec3_c(1, 0, 0), {0, -2, 0}, 1e-6f, "unnormalised axis");
}

TEST(Matrices, ProductMatchesTheSumOfProducts) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> element(-3, 3);
    ozmsdk_mat4_c a, b;
    // Filled through buf, since default-constructed elements are unset.
    for (int i = 0; i < 16; ++i) {
        a.buf()[i] = element(random);
        b.buf()[i] = element(random);
    }
    const ozmsdk_mat4_c ab = a * b;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            // A sum in double serves as the reference for each element.
            for (int k = 0; k < 4; ++k) sum += double(a.m(r, k)) * b.m(k, c);
            EXPECT_NEAR(ab.m(r, c), sum, 1e-5) << r << ", " << c;
        }
    }
}

TEST(Matrices, InverseOfTranslationAndOfSingularMatrices) {
    ozmsdk_mat4_c t, back;
    // The inverse of a translation is the negated translation.
    t.translate({1.5f, -2, 30});
    back.translate({-1.5f, 2, -30});
    ASSERT_TRUE(t.invert());
    expect_mat4_near(t, back, 1e-6f, "translate(t) inverted");

    // Every element is 0; the check below shows that a failed inversion leaves them in place.
    ozmsdk_mat4_c zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(zero.invert());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(zero.buf()[i], 0);

    // Row 3 becomes all zeros, so the matrix is singular.
    ozmsdk_mat4_c flat = identity();
    flat.m(3, 3) = 0;
    const ozmsdk_mat4_c before = flat;
    EXPECT_FALSE(flat.invert());
    expect_mat4_near(flat, before, 0, "singular, unchanged");
}

// Random matrices of bounded condition: a rotation, scales between 0.5 and
// 2, another rotation and a translation.
TEST(Matrices, InverseTimesMatrixIsIdentity) {
    std::mt19937 random(5);
    std::normal_distribution<float> normal;
    std::uniform_real_distribution<float> scale(0.5f, 2), angle(-3, 3), offset(-10, 10);
    for (int i = 0; i < 300; ++i) {
        ozmsdk_mat4_c r1, s, r2, t;
        r1.rotate(ozmsdk_vec3_c(normal(random), normal(random), normal(random)).unit(), angle(random));
        s.scale({scale(random), scale(random), scale(random)});
        r2.rotate(ozmsdk_vec3_c(normal(random), normal(random), normal(random)).unit(), angle(random));
        t.translate({offset(random), offset(random), offset(random)});
        // r2 is applied first, then the scale, r1 and the translation.
        const ozmsdk_mat4_c m = t * r1 * s * r2;
        ozmsdk_mat4_c inverse = m;
        ASSERT_TRUE(inverse.invert());
        // Both orders are checked, so the result is a left and a right inverse.
        expect_mat4_near(inverse * m, identity(), 1e-5f, "inverse * m");
        expect_mat4_near(m * inverse, identity(), 1e-5f, "m * inverse");
    }
}

}  // namespace
