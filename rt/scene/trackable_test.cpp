/*
 * Checks the frame rules by fixed cases and random ones: the start values, both axis conventions,
 * origin-only moves, scaling without straightening, turns about the world axes, and matrices that
 * invert each other and map the axes correctly.
 */
#include "rt/scene/trackable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

// Compares component by component within a tolerance and tags each failure with the name given.
void expect_frame_vec_near(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

void expect_mat4_eq(const ozmsdk_mat4_c& a, const ozmsdk_mat4_c& b, const char* what) {
    // Exact comparison of all 16 floats, read through buf.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.buf()[i], b.buf()[i]) << what << ", element " << i;
}

ozmsdk_mat4_c identity_matrix() {
    ozmsdk_mat4_c m;
    m.identity();
    return m;
}

// A new frame at the world origin yields exact identities, because each matrix is written straight
// from the unit axes and a zero origin.
TEST(Trackable, ConventionZeroStartsAtTheWorldFrame) {
    const ozm_trackable_c t(0);
    expect_frame_vec_near(t.O, {0, 0, 0}, 0, "O");
    expect_frame_vec_near(t.X, {1, 0, 0}, 0, "X");
    expect_frame_vec_near(t.Y, {0, 1, 0}, 0, "Y");
    expect_frame_vec_near(t.Z, {0, 0, 1}, 0, "Z");
    EXPECT_FALSE(t.selected);
    for (const ozmsdk_mat4_c* m : {&t.lcs, &t.lcs0, &t.ilcs, &t.ilcs0}) expect_mat4_eq(*m, identity_matrix(), "matrix");
}

// Under convention 1, Z = Y x X = (0, 0, -1). It shows up as row 2 of lcs0 and as column 2 of its
// transpose ilcs0.
TEST(Trackable, ConventionOneTurnsZAround) {
    const ozm_trackable_c t(1);
    expect_frame_vec_near(t.Z, {0, 0, -1}, 0, "Z");
    const ozmsdk_vec4_c row = t.lcs0.row[2];
    EXPECT_EQ(row.x, 0);
    EXPECT_EQ(row.y, 0);
    EXPECT_EQ(row.z, -1);
    EXPECT_EQ(row.w, 0);
    const ozmsdk_vec4_c column = t.ilcs0.col(2);
    EXPECT_EQ(column.x, 0);
    EXPECT_EQ(column.y, 0);
    EXPECT_EQ(column.z, -1);
    EXPECT_EQ(column.w, 0);
}

// Moving the origin leaves the rotation-only matrices as identities. Only the last columns change:
// -O in lcs and O in ilcs.
TEST(Trackable, OriginMovesOnlyTheTranslations) {
    ozm_trackable_c t(0);
    t.set_O({1, 2, 3});
    expect_mat4_eq(t.lcs0, identity_matrix(), "lcs0");
    expect_mat4_eq(t.ilcs0, identity_matrix(), "ilcs0");
    const ozmsdk_vec4_c to_local = t.lcs.col(3), to_world = t.ilcs.col(3);
    EXPECT_EQ(to_local.x, -1);
    EXPECT_EQ(to_local.y, -2);
    EXPECT_EQ(to_local.z, -3);
    EXPECT_EQ(to_local.w, 1);
    EXPECT_EQ(to_world.x, 1);
    EXPECT_EQ(to_world.y, 2);
    EXPECT_EQ(to_world.z, 3);
    EXPECT_EQ(to_world.w, 1);

    ozm_trackable_c offset(0);
    offset.set_O_offset({1, 2, 3}, {0, 0, 0});
    expect_mat4_eq(offset.lcs, t.lcs, "offset 0");
    expect_mat4_eq(offset.ilcs, t.ilcs, "offset 0");
    // (1, 2, 3) plus (-1, 0.5, 2) gives (0, 2.5, 5), which must hold exactly.
    offset.set_O_offset({1, 2, 3}, {-1, 0.5f, 2});
    expect_frame_vec_near(offset.O, {0, 2.5f, 5}, 0, "offset");
}

TEST(Trackable, AxesAreScaledButNotStraightened) {
    ozm_trackable_c t(0);
    t.set_XY({2, 0, 0}, {0, 0, -2});
    expect_frame_vec_near(t.X, {1, 0, 0}, 0, "X");
    expect_frame_vec_near(t.Y, {0, 0, -1}, 0, "Y");
    expect_frame_vec_near(t.Z, {0, 1, 0}, 0, "Z = X x Y");

    // Y stays at 45 degrees instead of being made perpendicular. Z = (1, 0, 0) x (1, 1, 0) = (0,
    // 0, 1) already has unit length.
    t.set_XY({1, 0, 0}, {1, 1, 0});
    const float h = std::sqrt(0.5f);
    expect_frame_vec_near(t.Y, {h, h, 0}, 1e-7f, "Y at 45 degrees");
    expect_frame_vec_near(t.Z, {0, 0, 1}, 1e-7f, "Z");
}

TEST(Trackable, RotatedAxesTurnAboutTheWorldAxes) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct case_t {
        ozmsdk_vec3_c angles, X, Y;
    };
    // One unit of angle turns clockwise by 0.1 radian about a world axis;
    // the z turn comes first, the x turn last.
    const case_t cases[] = {
        {{0, 0, -5 * pi}, {0, 1, 0}, {-1, 0, 0}},
        {{-5 * pi, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -5 * pi, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 5 * pi, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-5 * pi, -5 * pi, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    // -5 pi units is a quarter turn. In the first case X goes to +Y and Y goes to -X. In the last
    // case the y turn first carries X to -Z, then the x turn carries it to +Y.
    for (const case_t& c : cases) {
        ozm_trackable_c t(0);
        // The origin is set before turning, to show that the axes turn in place and O is left
        // exactly as it was.
        t.set_O({4, 5, 6});
        t.set_XY_rotated({1, 0, 0}, {0, 1, 0}, c.angles);
        expect_frame_vec_near(t.X, c.X, 1e-6f, "X");
        expect_frame_vec_near(t.Y, c.Y, 1e-6f, "Y");
        expect_frame_vec_near(t.O, {4, 5, 6}, 0, "O");
    }
}

// For any orthonormal frame the matrices invert each other and take the
// origin and the axes where they belong.
TEST(Trackable, MatricesAgreeWithTheAxes) {
    // The fixed seed makes every run draw the same 200 frames.
    std::mt19937 random(17);
    // Angles of up to 40 units reach 4 radians. This covers turns past a half turn on each axis.
    std::uniform_real_distribution<float> angle(-40, 40), offset(-100, 100);
    for (int flag : {0, 1}) {
        for (int i = 0; i < 100; ++i) {
            ozm_trackable_c t(flag);
            t.set_O({offset(random), offset(random), offset(random)});
            t.set_XY_rotated({1, 0, 0}, {0, 1, 0}, {angle(random), angle(random), angle(random)});
            // The product of lcs and ilcs is identity only while the axes stay orthonormal, which
            // the rotations ensure.
            const ozmsdk_mat4_c product = t.lcs * t.ilcs;
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(product.buf()[k], identity_matrix().buf()[k], 1e-5f);
            // The looser 1e-4 tolerance allows for float error on origins up to 100 units out.
            expect_frame_vec_near(t.lcs * t.O, {0, 0, 0}, 1e-4f, "O to local");
            expect_frame_vec_near(t.lcs * (t.O + t.Y * 2), {0, 2, 0}, 1e-4f, "O + 2Y to local");
            expect_frame_vec_near(t.ilcs * ozmsdk_vec3_c(0, 0, 3), t.O + t.Z * 3, 1e-4f, "local z to world");
            expect_frame_vec_near(t.lcs0 * t.X, {1, 0, 0}, 1e-6f, "X without translation");
            expect_frame_vec_near(t.Z, flag == 0 ? t.X ^ t.Y : t.Y ^ t.X, 1e-6f, "convention");
        }
    }
}

}  // namespace
