#include "render/material/blackbody_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/image/img.h"
#include "render/material/spectrum.h"

namespace {

// The colours the picker's strip is known by, at five of 256 columns;
// ours come from this renderer's colour matching, within a few steps.
TEST(blackbody_ramp, runs_from_orange_through_white_to_pale_blue) {
    init_spectral_tables();
    img_c ramp;
    ASSERT_TRUE(ramp.create(256, 2, OZMSDK_IMG_FORMAT_RGB8));
    draw_blackbody_ramp(ramp);
    struct column_t {
        int32_t k;
        int r, g, b;
    } columns[] = {{0, 246, 37, 0}, {64, 255, 187, 112}, {128, 255, 239, 221}, {192, 229, 234, 254}, {255, 202, 214, 255}};
    for (const column_t& c : columns) {
        const uint8_t* pixel = ramp.pixel_at(c.k, 1);
        EXPECT_LE(std::abs(pixel[0] - c.r), 13) << c.k;
        EXPECT_LE(std::abs(pixel[1] - c.g), 13) << c.k;
        EXPECT_LE(std::abs(pixel[2] - c.b), 13) << c.k;
        EXPECT_EQ(std::max({pixel[0], pixel[1], pixel[2]}), 255) << "raised to full brightness";
    }
    // Red falls and blue rises along the strip.
    for (int32_t k = 1; k < 256; ++k) {
        EXPECT_LE(ramp.pixel_at(k, 0)[0], ramp.pixel_at(k - 1, 0)[0]) << k;
        EXPECT_GE(ramp.pixel_at(k, 0)[2], ramp.pixel_at(k - 1, 0)[2]) << k;
    }
}

}  // namespace
