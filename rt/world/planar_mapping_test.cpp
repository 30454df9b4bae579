/*
 * Tests of the planar mapping scale, alignment axes and projection, plus the default camera pose
 * for a box.
 */
#include "rt/world/planar_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rt/world/default_camera.h"

namespace {

// Exact component equality, since the axes are built from literal 0 and 1.
bool same(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(PlanarMapping, TheScaleIsAMetreUnlessCentimetresAreGiven) {
    // With use_scale off the 50 cm is ignored and one metre gives 40.96, the same as 100 cm given;
    // 50 cm halves it.
    EXPECT_FLOAT_EQ(planar_mapping_scale(false, 50), 40.96f);
    EXPECT_FLOAT_EQ(planar_mapping_scale(true, 100), 40.96f);
    EXPECT_FLOAT_EQ(planar_mapping_scale(true, 50), 20.48f);
}

TEST(PlanarMapping, AlignmentsPickTwoWorldAxesAndOtherValuesNone) {
    const struct {
        int alignment;
        ozmsdk_vec3_c u, v;
    } cases[] = {{1, {0, 1, 0}, {0, 0, 1}}, {2, {1, 0, 0}, {0, 0, 1}}, {3, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& c : cases) {
        ozmsdk_vec3_c u, v;
        ASSERT_TRUE(planar_axes(c.alignment, u, v));
        EXPECT_TRUE(same(u, c.u) && same(v, c.v)) << c.alignment;
    }
    // Marker values, so the failing calls can be seen to leave u and v untouched.
    ozmsdk_vec3_c u(7, 7, 7), v(8, 8, 8);
    EXPECT_FALSE(planar_axes(0, u, v));
    EXPECT_FALSE(planar_axes(4, u, v));
    EXPECT_TRUE(same(u, ozmsdk_vec3_c(7, 7, 7)) && same(v, ozmsdk_vec3_c(8, 8, 8)));
}

TEST(PlanarMapping, APointProjectsOntoTheAxesInMappingUnits) {
    // 81.92 units right and 20.48 up of the origin, at 20.48 units a mapping unit.
    const ozmsdk_vec2_c uv = planar_project({91.92f, 5, 30.48f}, {10, 3, 10}, {1, 0, 0}, {0, 0, 1}, 20.48f);
    EXPECT_FLOAT_EQ(uv.x, 4.0f);
    EXPECT_FLOAT_EQ(uv.y, 1.0f);
}

TEST(DefaultCamera, StandsOutsideTheUpperCornerLookingAtTheCentre) {
    const ozmsdk_box3_c box{{0, 0, 0}, {10, 10, 10}};
    const default_camera_pose_t pose = default_camera_pose(box);
    EXPECT_FLOAT_EQ(pose.position.x, 13.5f);
    EXPECT_FLOAT_EQ(pose.position.y, 13.5f);
    EXPECT_FLOAT_EQ(pose.position.z, 11.375f);
    // The direction is the unit vector toward the box centre (5, 5, 5): 5 - 13.5 = -8.5 on x and
    // y, 5 - 11.375 = -6.375 on z.
    const float n = std::sqrt(8.5f * 8.5f * 2 + 6.375f * 6.375f);
    EXPECT_FLOAT_EQ(pose.direction.x, -8.5f / n);
    EXPECT_FLOAT_EQ(pose.direction.y, -8.5f / n);
    EXPECT_FLOAT_EQ(pose.direction.z, -6.375f / n);
}

}  // namespace
