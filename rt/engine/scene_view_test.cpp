/*
 * Checks the view maths against independent references: the projection's depth at the near and far
 * planes, the view matrices against the camera's own pixel projection, the engine's flat matrix
 * arrays after set_camera, the sub-frame count rules, the Halton jitter recomputed by a local
 * radical inverse, and the still-camera timing. Each test builds its own camera, engine or
 * still_camera_c, so no state passes from one test to another.
 */
#include "rt/engine/scene_view.h"

#include <gtest/gtest.h>

#include "rt/engine/ozm_engine.h"

#include <cmath>

namespace {

// The radical inverse of i in base b, digit by digit.
double jitter_radical_inverse(uint32_t i, uint32_t b) {
    // The base-b digits of i are mirrored past the point: i = 7 in base 5 is 12, so the loop adds
    // 2 x 0.2, then 1 x 0.04, giving 0.44; i = 0 gives 0.
    double value = 0, scale = 1.0 / b;
    for (; i; i /= b, scale /= b) value += (i % b) * scale;
    return value;
}

// A camera off the origin, panned and tilted, so that the matrices must carry rotation and
// translation together; the fields are set before update() is called.
ozm_camera_c test_camera() {
    ozm_camera_c camera;
    camera.set_O({3, -2, 5});
    camera.pan = 0.7f;
    camera.tilt = -0.3f;
    camera.hfov = 90;
    camera.update();
    return camera;
}

TEST(SceneView, ProjectionMapsTheNearAndFarPlanesToDepthZeroAndOne) {
    ozm_camera_c camera;
    camera.hfov = 90;  // t = 1
    camera.xshift = 0.25f;
    camera.yshift = -0.5f;
    // With hfov 90 the horizontal scale is 1 and the vertical one w/h, here 1024/768; the test
    // expects each shift to appear as four times itself in column 2: 0.25 gives 1 and -0.5 gives
    // -2.
    const ozmsdk_mat4_c proj = engine_projection(camera, 1024, 768);
    EXPECT_FLOAT_EQ(proj.m(0, 0), 1);
    EXPECT_FLOAT_EQ(proj.m(1, 1), 1024.0f / 768.0f);
    EXPECT_FLOAT_EQ(proj.m(0, 2), 1);
    EXPECT_FLOAT_EQ(proj.m(1, 2), -2);
    EXPECT_EQ(proj.m(3, 2), 1);
    EXPECT_EQ(proj.m(3, 3), 0);
    // Row 3 is (0, 0, 1, 0), so clip w equals view depth z and the depth after the divide is (m22
    // z + m23) / z, which must be 0 at znear and 1 at zfar.
    for (float z : {camera.znear, camera.zfar}) {
        const float depth = (proj.m(2, 2) * z + proj.m(2, 3)) / z;
        EXPECT_NEAR(depth, z == camera.znear ? 0.0f : 1.0f, 1e-5f) << z;
    }
}

TEST(SceneView, ViewMatricesAgreeWithTheCamerasOwnPixelMapping) {
    const ozm_camera_c camera = test_camera();
    const int32_t w = 640, h = 480;
    const engine_view_t view = engine_view(camera, w, h);
    // A world point in front of the camera lands on the pixel the camera
    // itself computes (y downwards).
    const ozmsdk_vec3_c p = camera.O + camera.Z * 40.0f + camera.X * 7.0f - camera.Y * 3.0f;
    ozmsdk_vec2_c pixel;
    ASSERT_TRUE(camera.project(p, pixel, w, h));
    // The result is compared as device coordinates: x goes from -1..1 to 0..w, and y is flipped
    // because pixel rows count downwards.
    const ozmsdk_vec3_c ndc = view.mvp.mul4(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * w, pixel.x, 0.01f);
    EXPECT_NEAR((1 - ndc.y) * 0.5f * h, pixel.y, 0.01f);
    // mvp0 ignores the eye's position: a direction maps like the point one
    // unit away from the eye does through mvp.
    const ozmsdk_vec3_c d = camera.Z * 0.8f + camera.X * 0.6f;
    const ozmsdk_vec3_c at_infinity = view.mvp0.mul4(d), near_eye = view.mvp.mul4(camera.O + d);
    EXPECT_NEAR(at_infinity.x, near_eye.x, 1e-4f);
    EXPECT_NEAR(at_infinity.y, near_eye.y, 1e-4f);
    // The line matrix differs by the depth bias alone.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(view.mvpb.m(r, c), view.mvp.m(r, c) - (r == 2 && c == 3 ? 0.01024f : 0.0f)) << r << c;
}

TEST(SceneView, TheEngineDrawsThroughTheCameraItIsGiven) {
    const ozm_camera_c camera = test_camera();
    ozm_engine_c engine;
    engine.set_camera(camera, 800, 600);
    EXPECT_EQ(engine.camera.O.x, 3);
    const ozmsdk_vec3_c p = camera.O + camera.Z * 25.0f - camera.X * 4.0f + camera.Y * 2.0f;
    ozmsdk_vec2_c pixel;
    ASSERT_TRUE(camera.project(p, pixel, 800, 600));
    float clip[4];
    // The engine's matrices are flat arrays of 16 floats held row by row, so row r starts at 4r
    // and the divide by clip[3] is done here by hand.
    for (int r = 0; r < 4; ++r) {
        const float* row = engine.mvp + 4 * r;
        clip[r] = row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3];
    }
    EXPECT_NEAR((clip[0] / clip[3] + 1) * 0.5f * 800, pixel.x, 0.01f);
    EXPECT_NEAR((1 - clip[1] / clip[3]) * 0.5f * 600, pixel.y, 0.01f);
    // Index 11 is row 2, column 3, the element the line depth bias is subtracted from.
    EXPECT_EQ(engine.mvpb[11], engine.mvp[11] - 0.01024f);
    // Index 3 is row 0, column 3; index 14 below is row 3, column 2, the 1 that copies view depth
    // into w.
    EXPECT_EQ(engine.mvp0[3], 0.0f);  // no translation before the projection
    EXPECT_EQ(engine.proj[14], 1.0f);
}

TEST(SceneView, SubframesFollowTheLargerCountOfThoseSwitchedOn) {
    struct row_t {
        bool use_fsaa;
        int32_t fsaa;
        bool use_dof;
        int32_t dof, n;
    };
    // A switched-off count is ignored, both off gives 1, the larger of two that are on wins (9
    // against 4 gives 9), 2000 is held to 1024 and negative counts are raised to 1.
    const row_t rows[] = {{false, 9, false, 50, 1}, {true, 9, false, 50, 9}, {false, 9, true, 50, 50},
                          {true, 9, true, 4, 9},    {true, 1, true, 1, 1},    {false, 0, true, 2000, 1024},
                          {true, -3, true, -8, 1}};
    for (const row_t& row : rows)
        EXPECT_EQ(subframe_count(row.use_fsaa, row.fsaa, row.use_dof, row.dof), row.n) << row.fsaa << " " << row.dof;
}

TEST(SceneView, JitterIsTheHaltonSequenceOfFiveAndSevenShiftedByOneHalf) {
    // Sub-frame 0 has radical inverse 0, so its jitter is the pixel centre and its shift and lens
    // offset are 0.
    EXPECT_EQ(subframe_jitter_x(0), 0.5f);
    EXPECT_EQ(subframe_jitter_y(0), 0.5f);
    EXPECT_EQ(subframe_xshift(0, 1024), 0.0f);
    EXPECT_EQ(lens_offset_y(0), 0.0f);
    for (int32_t i = 0; i < subframe_jitter_count; ++i) {
        // Subtracting the floor wraps the half-shifted value back into [0, 1): a radical inverse
        // of 0.6 becomes 1.1, then 0.1.
        const double x = jitter_radical_inverse(i, 5) + 0.5, y = jitter_radical_inverse(i, 7) + 0.5;
        ASSERT_NEAR(subframe_jitter_x(i), x - std::floor(x), 1e-6) << i;
        ASSERT_NEAR(subframe_jitter_y(i), y - std::floor(y), 1e-6) << i;
        ASSERT_LE(std::fabs(subframe_xshift(i, 800)), 0.5f * 0.5f / 800);  // half a pixel of 2/w
        ASSERT_LE(std::fabs(lens_offset_x(i)), 0.4096f);
    }
    // Sub-frame 1: r5 = 0.2, r7 = 1/7.
    EXPECT_NEAR(subframe_jitter_x(1), 0.7f, 1e-6f);
    // The jitter 0.7 is 0.2 from the centre, so the shift is 0.2 x 0.5 / 100 = 0.001 and the lens
    // offsets are 0.2 x 0.8192 = 0.16384 and (1/7) x 0.8192, about 0.117.
    EXPECT_NEAR(subframe_xshift(1, 100), 0.2f * 0.5f / 100, 1e-7f);
    EXPECT_NEAR(lens_offset_x(1), 0.2f * 2 * 0.4096f, 1e-6f);
    EXPECT_NEAR(lens_offset_y(1), (1.0f / 7) * 2 * 0.4096f, 1e-6f);
}

TEST(SceneView, DepthOfFieldWaitsHalfASecondAfterTheCameraLastMoved) {
    still_camera_c still;
    // The eye moves by only 0.01, so any change of position, however small, counts as a move.
    const ozmsdk_vec3_c eye{0, 0, 0}, dir{1, 0, 0}, moved_eye{0, 0.01f, 0}, turned{0, 1, 0};
    struct step_t {
        ozmsdk_vec3_c eye, dir;
        int32_t clk;
        bool full;
    };
    // At 500 the wait is exactly 500 ms and the frame is full again, so the limit counts as
    // reached; 1499 against 1500 checks the same edge after a move.
    const step_t steps[] = {
        {eye, dir, 100, true},          // first frame
        {eye, dir, 120, false},         // 120 - 0 < 500: the change clock starts at 0
        {eye, dir, 500, true},
        {moved_eye, dir, 1000, false},  // moved: clock 1000
        {moved_eye, dir, 1499, false},
        {moved_eye, dir, 1500, true},
        {moved_eye, turned, 1600, false},  // turning in place counts as moving
        {moved_eye, turned, 2100, true},
    };
    // One still_camera_c serves every step, so the steps must run in this order for each
    // expectation to hold.
    for (const step_t& s : steps) EXPECT_EQ(still.full_mode(s.eye, s.dir, s.clk), s.full) << s.clk;
}

}  // namespace
