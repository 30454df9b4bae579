#include "rt/world/entity_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "testing/trace_lines.h"

namespace {

void expect_vec3_near(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-6f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6f) << what;
}

TEST(EntityCamera, BlocksAndDefaults) {
    const ozm_entity_camera_c cam;
    EXPECT_EQ(cam.block_count(), 3);
    EXPECT_EQ(cam.type_id(), OZMSDK_ENTITY_CAMERA);
    const pblock_c& optics = cam.blocks[CAMERA_ENTITY_OPTICS];
    EXPECT_STREQ(optics.name, "optics");
    ASSERT_EQ(optics.value_count(), 6);
    EXPECT_NE(optics.custom_data(CAMERA_ENTITY_LENS), nullptr);
    EXPECT_NE(optics.custom_data(CAMERA_ENTITY_DIAPHRAGM), nullptr);
    EXPECT_EQ(optics.get_int(CAMERA_ENTITY_AUTO_FOCUS), 0);
    EXPECT_EQ(optics.get_float(CAMERA_ENTITY_TARGET_DIST), 100.0f);
    EXPECT_EQ(optics.get_float(CAMERA_ENTITY_Z_CLIP), 0.0f);
    const pblock_c& exposure = cam.blocks[CAMERA_ENTITY_EXPOSURE];
    EXPECT_STREQ(exposure.name, "exposure");
    EXPECT_EQ(exposure.get_float(CAMERA_ENTITY_SHUTTER), 125.0f);
    EXPECT_EQ(exposure.get_int(CAMERA_ENTITY_ISO), 100);
    // Two values share the "Target dist" row and two the "Z-Clip" row.
    EXPECT_EQ(optics.row_count(), 4);
}

TEST(EntityCamera, CompileLooksAlongTheEntityX) {
    ozm_entity_camera_c cam;
    trace_lines_c trace;
    cam.compile(&trace);
    expect_vec3_near(cam.camera.X, {0, 1, 0}, "X'");
    expect_vec3_near(cam.camera.Y, {0, 0, -1}, "Y'");
    expect_vec3_near(cam.camera.Z, {1, 0, 0}, "viewing axis");

    // Turned a quarter about world Z and moved: the camera follows.
    cam.set_O({1, 2, 3});
    cam.set_XY({0, 1, 0}, {-1, 0, 0});
    cam.compile(&trace);
    expect_vec3_near(cam.camera.O, {1, 2, 3}, "O");
    expect_vec3_near(cam.camera.Z, {0, 1, 0}, "viewing axis");
    EXPECT_TRUE(trace.lines.empty());
}

TEST(EntityCamera, FrustumOnlyWhileSelected) {
    ozm_entity_camera_c cam;
    cam.compile(nullptr);
    camera_frustum_t f;
    EXPECT_FALSE(cam.frustum(0, f));
    cam.selected = true;
    ASSERT_TRUE(cam.frustum(0, f));
    EXPECT_EQ(f.color[0], 1.0f);
    EXPECT_EQ(f.color[1], 1.0f);
    EXPECT_EQ(f.color[2], 0.0f);
    EXPECT_EQ(f.color[3], 1.0f);
    // The corner rays of the default 70 degrees: half-width tan 35 at unit
    // depth, the half-height 240 / 320 of it; all four meet the plane 40.96 units ahead.
    const float e = std::tan(35 * std::numbers::pi_v<float> / 180);
    const float norm = std::sqrt(1 + e * e * (1 + 0.5625f));
    // Screen right is world +Y and screen up world -Z.
    expect_vec3_near(f.rays[0], ozmsdk_vec3_c(1, -e, -0.75f * e) * (1 / norm), "top left");
    expect_vec3_near(f.rays[2], ozmsdk_vec3_c(1, e, 0.75f * e) * (1 / norm), "bottom right");
    EXPECT_NEAR(f.dist * f.rays[1].x, 40.96f, 1e-4f);
    EXPECT_NEAR(f.dist, 40.96f * norm, 1e-3f);

    ASSERT_TRUE(cam.frustum(int32_t(100 * std::numbers::pi_v<float> + 0.5f), f));
    EXPECT_NEAR(f.color[0], 0.0f, 1e-5f);  // black half a period on
}

}  // namespace
