/*
 * Checks the baked texture side against hand-worked sizes and the colour byte at both clamps and
 * the midpoint.
 */
#include "rt/engine/shader_bake.h"

#include <gtest/gtest.h>

namespace {

TEST(ShaderBake, BitmapsGoToTheNextPowerOfTwoSquare) {
    struct row_t {
        int32_t w, h, side;
    };
    // The larger side decides whichever it is, an exact power of two stays as it is, and 0 x 0
    // still gives 1.
    const row_t rows[] = {{300, 200, 512}, {200, 300, 512}, {1, 1, 1},     {0, 0, 1},
                          {256, 256, 256}, {257, 2, 512},   {2, 3, 4},     {1024, 768, 1024}};
    for (const row_t& row : rows) EXPECT_EQ(baked_texture_side(row.w, row.h), row.side) << row.w << "x" << row.h;
}

TEST(ShaderBake, ColourBytesScaleByTheWhiteLevelAndClampAtTheEnds) {
    EXPECT_EQ(baked_colour_byte(106.8f), 255);   // 255 > 254
    EXPECT_EQ(baked_colour_byte(200.0f), 255);
    EXPECT_EQ(baked_colour_byte(0.0f), 0);
    EXPECT_EQ(baked_colour_byte(0.4f), 0);       // 0.955 < 1
    EXPECT_EQ(baked_colour_byte(53.4f), 127);    // 127.5 truncated
    // A negative component scales below 1 and gives 0.
    EXPECT_EQ(baked_colour_byte(-3.0f), 0);
}

}  // namespace
