/*
 * Checks the SDK camera through its public calls: the defaults of a new camera, that a pan reaches
 * the view axes only at update, and that aiming by direction sets the axes but keeps the stored
 * angles. It also checks that the centre pixel's ray matches the central ray, that projection
 * rejects points behind the eye, and that copies and assignments get cameras of their own.
 */
#include "ozmsdk_camera.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// A float pi, so set_pan(pi / 2) and get_pan can be compared exactly with EXPECT_EQ.
constexpr float pi = std::numbers::pi_v<float>;

void expect_vec(const ozmsdk_vec3_c& v, float x, float y, float z) {
    // A 1e-5 tolerance per component, because axes derived from angles are not exact.
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Forward, strafe and lift.
void expect_axes(ozmsdk_camera_c& camera, const ozmsdk_vec3_c& forward, const ozmsdk_vec3_c& strafe,
                 const ozmsdk_vec3_c& lift) {
    ozmsdk_vec3_c v;
    camera.get_wfwd(v);
    expect_vec(v, forward.x, forward.y, forward.z);
    camera.get_strf(v);
    expect_vec(v, strafe.x, strafe.y, strafe.z);
    camera.get_lift(v);
    expect_vec(v, lift.x, lift.y, lift.z);
}

TEST(SdkCamera, ANewCameraLooksAlongXWithZUp) {
    ozmsdk_camera_c camera;
    // Built from 7 rather than zero, so the origin check shows that get_pos wrote it.
    ozmsdk_vec3_c eye(7);
    camera.get_pos(eye);
    expect_vec(eye, 0, 0, 0);
    expect_axes(camera, {1, 0, 0}, {0, -1, 0}, {0, 0, 1});
    EXPECT_EQ(camera.get_hfov(), 70.0f);
    EXPECT_FLOAT_EQ(camera.get_znear(), 1.6384f);
    EXPECT_FLOAT_EQ(camera.get_zfar(), 163840.0f);
}

TEST(SdkCamera, PanReachesTheAxesOnlyAtUpdate) {
    ozmsdk_camera_c camera;
    camera.set_pan(pi / 2);
    ozmsdk_vec3_c forward;
    camera.get_wfwd(forward);
    // Still +X: set_pan only stores the angle.
    expect_vec(forward, 1, 0, 0);
    camera.update();
    camera.get_wfwd(forward);
    // After update the quarter turn has moved forward from +X to +Y.
    expect_vec(forward, 0, 1, 0);
    EXPECT_EQ(camera.get_pan(), pi / 2);
}

TEST(SdkCamera, AimingByAxesKeepsTheAngles) {
    ozmsdk_camera_c camera;
    camera.set_pan(0.25f);
    camera.set_from_dir(ozmsdk_vec3_c(0, 1, 0), ozmsdk_vec3_c(1, 0, 0));
    expect_axes(camera, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    // Aiming by axes did not rewrite the pan set before it.
    EXPECT_EQ(camera.get_pan(), 0.25f);
}

TEST(SdkCamera, TheCentrePixelRayIsTheCentralRay) {
    ozmsdk_camera_c camera;
    camera.set_position(ozmsdk_vec3_c(1, 2, 3));
    // 0.6² + 0.8² = 1, so the direction is already unit length and the central ray is expected to
    // carry it unchanged.
    camera.set_from_dir(ozmsdk_vec3_c(0.6f, 0, 0.8f));
    ozmsdk_ray3_c central, pixel;
    camera.get_hit_ray(central);
    // (320, 240) is the middle of a 640 x 480 image.
    camera.get_hit_ray(pixel, ozmsdk_vec2_c(320, 240), 640, 480);
    expect_vec(pixel.origin, 1, 2, 3);
    expect_vec(central.direction, 0.6f, 0, 0.8f);
    expect_vec(pixel.direction, central.direction.x, central.direction.y, central.direction.z);
}

TEST(SdkCamera, ProjectsAPointAheadAndRefusesOneBehind) {
    ozmsdk_camera_c camera;
    ozmsdk_vec2_c pixel(-1, -1);
    // A point on the default forward axis lands at the image centre.
    EXPECT_TRUE(camera.project(ozmsdk_vec3_c(100, 0, 0), pixel, 640, 480));
    EXPECT_NEAR(pixel.x, 320, 1e-3f);
    EXPECT_NEAR(pixel.y, 240, 1e-3f);
    ozmsdk_vec2_c untouched(7, 7);
    // A point behind the eye returns false and leaves the output as it was.
    EXPECT_FALSE(camera.project(ozmsdk_vec3_c(-100, 0, 0), untouched, 640, 480));
    EXPECT_EQ(untouched.x, 7);
}

TEST(SdkCamera, CopiesHoldCamerasOfTheirOwn) {
    ozmsdk_camera_c source;
    source.set_position(ozmsdk_vec3_c(5, 0, 0));
    source.set_hfov(40);
    {
        ozmsdk_camera_c copy(source);
        // Distinct internals, so the copy's later set_hfov cannot reach the source.
        EXPECT_NE(copy.get_internal(), source.get_internal());
        EXPECT_EQ(copy.get_hfov(), 40.0f);
        copy.set_hfov(90);
        ozmsdk_camera_c assigned;
        assigned = copy;
        EXPECT_EQ(assigned.get_hfov(), 90.0f);
    }
    // The copies are gone; the source's camera lives on unchanged.
    EXPECT_EQ(source.get_hfov(), 40.0f);
    ozmsdk_vec3_c eye;
    source.get_pos(eye);
    expect_vec(eye, 5, 0, 0);
}

}  // namespace
