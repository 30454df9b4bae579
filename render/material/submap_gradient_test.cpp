/*
 * Tests for the gradient submap. The fixture blends from black to white, so the green channel is
 * the weight g itself. The tests cover the default blocks, linear blends at several midpoints, the
 * sigmoid and the step, Swap, and values from a file that lie outside the control ranges.
 */
#include "render/material/submap_gradient.h"

#include <gtest/gtest.h>

#include "foundation/image/img_format.h"
#include "render/material/procedural_testing.h"

namespace {

// A gradient from black to white, so every component is g.
class GradientSubmap : public ::testing::Test {
protected:
    void SetUp() override {
        set_plain_color(gradient.blocks[3], GRADIENT_COLOR1, 0, 0, 0);
        set_plain_color(gradient.blocks[3], GRADIENT_COLOR2, 1, 1, 1);
    }
    void set(int32_t type, int32_t midpoint) {
        gradient.blocks[2].set_int(GRADIENT_TYPE_VALUE, type);
        gradient.blocks[2].set_int(GRADIENT_MIDPOINT, midpoint);
    }
    // V is passed but never affects the result, since the gradient reads only u.
    float g(double u) { return evaluate_at(gradient, u, 0.3)[1]; }

    lvx_submap_gradient_c gradient;
};

TEST_F(GradientSubmap, BuildsItsBlocksAtTheirDefaults) {
    EXPECT_EQ(gradient.type_id(), SUBMAP_GRADIENT);
    EXPECT_EQ(gradient.block_count(), 4);
    EXPECT_EQ(gradient.get_format(), OZMSDK_IMG_FORMAT_R32F);
    EXPECT_STREQ(gradient.blocks[2].description, "Gradient control");
    EXPECT_STREQ(gradient.blocks[3].description, "Color mixing");
    EXPECT_FLOAT_EQ(gradient.blocks[2].get_float(GRADIENT_EXPONENT), 2.0f);
    EXPECT_EQ(gradient.blocks[2].get_int(GRADIENT_MIDPOINT), 50);
    lvx_submap_gradient_c fresh;
    // A fresh gradient is linear with its midpoint at 50. At u = 0, g is 0, so the output is the
    // default first colour.
    expect_grey(evaluate_at(fresh, 0.0, 0.5), 16 / 255.0f);
}

TEST_F(GradientSubmap, LinearRisesToOneHalfAtTheMidpoint) {
    set(GRADIENT_LINEAR, 50);
    const double us[] = {0, 0.25, 0.5, 0.75, 1.25};
    // U = 1.25 wraps to 0.25 within the tile.
    const float expected[] = {0, 0.25f, 0.5f, 0.75f, 0.25f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(g(us[i]), expected[i], 1e-6) << us[i];
    set(GRADIENT_LINEAR, 20);
    EXPECT_NEAR(g(0.2), 0.5f, 1e-6);
    EXPECT_NEAR(g(0.1), 0.25f, 1e-6);
    EXPECT_NEAR(g(0.6), 0.75f, 1e-6);
    set(GRADIENT_LINEAR, 0);
    // With midpoint 0, a = 1 and nothing lies below, so u = 0 gives 1 - 50/100 = 0.5.
    EXPECT_NEAR(g(0.0), 0.5f, 1e-6) << "the midpoint at the very start";
    set(GRADIENT_LINEAR, 100);
    // With midpoint 100, a = 100, so u = 0.5 gives 0.5 * 50 / 100 = 0.25.
    EXPECT_NEAR(g(0.5), 0.25f, 1e-6);
}

TEST_F(GradientSubmap, SigmoidAndClampFunction) {
    EXPECT_FLOAT_EQ(gradient_sigmoid(0.25f, 2), 0.125f);
    EXPECT_FLOAT_EQ(gradient_sigmoid(0.75f, 2), 0.875f);
    set(GRADIENT_SIGMOID, 50);
    EXPECT_NEAR(g(0.5), 0.5f, 1e-6);
    EXPECT_NEAR(g(0.25), 0.25f, 1e-6);
    EXPECT_NEAR(g(0.125), 0.0625f, 1e-6);
    EXPECT_NEAR(g(0.875), 0.9375f, 1e-6);
    set(GRADIENT_CLAMP, 30);
    EXPECT_EQ(g(0.1), 1.0f) << "Color2 left of the midpoint";
    EXPECT_EQ(g(0.3), 0.0f) << "Color1 from it on";
    EXPECT_EQ(g(0.9), 0.0f);
    set(7, 30);
    EXPECT_NEAR(g(0.4), 0.4f, 1e-6) << "an unknown type ramps with u";
}

TEST_F(GradientSubmap, SwapExchangesTheColours) {
    set(GRADIENT_LINEAR, 50);
    gradient.blocks[3].set_int(GRADIENT_SWAP, 1);
    // With the colours exchanged, a weight of 0.25 leans towards the white, giving 0.75.
    EXPECT_NEAR(g(0.25), 0.75f, 1e-6);
}

TEST_F(GradientSubmap, ValuesFromAFileAreKeptInRange) {
    set(GRADIENT_SIGMOID, 50);
    gradient.blocks[2].set_float(GRADIENT_EXPONENT, -3);
    // The exponent is limited to 1, where k = 1 and the sigmoid is t itself, so the blend turns
    // linear.
    EXPECT_NEAR(g(0.25), 0.25f, 1e-6) << "exponent 1 at the least: linear";
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    // Both midpoints are limited to 0..100.
    for (int32_t midpoint : {5000, -2147483647 - 1}) {
        set(GRADIENT_LINEAR, midpoint);
        for (double u = 0; u < 1; u += 0.125) {
            EXPECT_GE(g(u), 0.0f) << midpoint << " " << u;
            EXPECT_LE(g(u), 1.0f) << midpoint << " " << u;
        }
    }
}

}  // namespace
