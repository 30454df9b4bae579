/*
 * Checks the rotation submap's block, the angle helper at the axes, the diagonals and the origin,
 * and the values both map types give at chosen points of the tile.
 */
#include "render/material/submap_rotation.h"

#include <gtest/gtest.h>

#include "foundation/image/img_format.h"
#include "render/material/procedural_testing.h"

TEST(RotationSubmap, BuildsItsBlock) {
    lvx_submap_rotation_c rotation;
    EXPECT_EQ(rotation.type_id(), SUBMAP_ROTATION);
    EXPECT_EQ(rotation.block_count(), 3);
    EXPECT_EQ(rotation.get_format(), OZMSDK_IMG_FORMAT_R32F);
    EXPECT_STREQ(rotation.blocks[2].name, "image");
    EXPECT_STREQ(rotation.blocks[2].description, "Rotation map type");
    EXPECT_STREQ(rotation.blocks[2].value(ROTATION_TYPE_VALUE)->list_texts[1], "Concentric sheet metal");
}

// The origin case takes the x == 0 branch and gives pi/2; (0, -1) gives 3 pi/2, the closed top of
// the range.
TEST(RotationSubmap, AngleCoversHalfOpenTurnFromMinusQuarter) {
    const float pi = 3.1415927f;
    const struct {
        float x, y, angle;
    } cases[] = {{1, 0, 0},         {0, 1, pi / 2},       {-1, 0, pi},          {0, -1, 3 * pi / 2},
                 {1, 1, pi / 4},    {1, -1, -pi / 4},     {-1, 1, 3 * pi / 4},  {-1, -1, 5 * pi / 4},
                 {2, 1, 0.4636476f}, {1, 2, 1.1071487f}, {0, 0, pi / 2}};
    for (const auto& c : cases) EXPECT_NEAR(rotation_angle(c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
}

TEST(RotationSubmap, CurlTurnsAboutTheTileCentre) {
    lvx_submap_rotation_c rotation;
    const struct {
        double u, v;
        float turn;
    } cases[] = {{0.75, 0.5, 0.25f}, {0.5, 0.25, 0.5f}, {0.25, 0.5, 0.75f}, {0.5, 0.75, 1.0f},
                 {1.75, -0.5, 0.25f}, {0.75, 0.25, 0.375f}};
    // (1.75, -0.5) lands where (0.75, 0.5) does, one tile over; (0.75, 0.25) has c = d = 0.25 and
    // angle pi/4, so (pi/4 + pi/2) / 2 pi = 0.375; (0.5, 0.75) reaches 3 pi/2 and so 1.
    for (const auto& c : cases) expect_grey(evaluate_at(rotation, c.u, c.v), c.turn, 1e-6f);
}

TEST(RotationSubmap, SheetMetalTurnsAboutTheNearestCircle) {
    lvx_submap_rotation_c rotation;
    rotation.blocks[2].set_int(ROTATION_TYPE_VALUE, ROTATION_SHEET_METAL);
    const struct {
        double u, v;
        float turn;
    } cases[] = {
        {0.5, 0.5, 0.5f},            // the centre
        {0.6, 0.7, 0.07379180f},     // inside the centre circle, lower half
        {0.95, 0.95, 0.625f},        // corner at v = 1, right
        {0.05, 0.95, 0.375f},        // corner at v = 1, left
        {0.9, 0.1, 0.875f},          // corner at v = 0, right
        {0.1, 0.1, 0.125f},          // corner at v = 0, left
        {0.75, 0.25, 0.875f},        // corner at v = 0, right, near its edge
        {0.6, 0.4, 0.375f},          // upper half, outside the corner circles
    };
    // (0.6, 0.4) lies in the upper half and to the right, but its distance squared to corner (1,
    // 0) is 0.32, not under 0.25, so it turns about the centre at pi/4 and gives 0.375.
    for (const auto& c : cases) expect_grey(evaluate_at(rotation, c.u, c.v), c.turn, 1e-6f);
}

TEST(RotationSubmap, TypeFromOutsideTheListGivesZero) {
    lvx_submap_rotation_c rotation;
    rotation.blocks[2].set_int(ROTATION_TYPE_VALUE, 5);
    // Type 5 falls to the default branch, which writes black.
    expect_grey(evaluate_at(rotation, 0.3, 0.3), 0);
}
