/*
 * Checks the colour-temperature tint in three ways. Neutral settings must leave a colour bit for
 * bit as it was. Full density must select the 200 K row by truncation and clamp to the table's
 * ends. A partial density must mix the row with white before the weights are scaled to sum to 3.
 */
#include "render/frame/color_temperature.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(color_temperature, neutral_settings_change_nothing) {
    const struct {
        int32_t kelvin, density;
    } cases[] = {{6500, 0}, {6500, 25}, {6500, 100}, {2100, 0}, {9900, 0}, {-7, 0}};
    for (const auto& c : cases) {
        float color[3] = {0.3f, 1.7f, -0.2f};
        apply_color_temperature(color, c.kelvin, c.density);
        EXPECT_EQ(color[0], 0.3f) << c.kelvin << " " << c.density;
        EXPECT_EQ(color[1], 1.7f);
        EXPECT_EQ(color[2], -0.2f);
        float tint[3];
        EXPECT_FALSE(color_temperature_tint(c.kelvin, c.density, tint));
        EXPECT_EQ(tint[0], 1.0f);
    }
}

// At full density the weights are the table row scaled to sum 3.
TEST(color_temperature, full_density_uses_the_row_of_the_temperature) {
    const struct {
        int32_t kelvin;
        float r, g, b;
    } cases[] = {
        {1100, 252, 64, 19},      {1299, 252, 64, 19},  {1300, 255, 76, 1},     {2100, 255, 133, 12},
        {2299, 255, 133, 12},     {6700, 253, 248, 255}, {9900, 206, 218, 254}, {9700, 203, 215, 255},
        // Beyond the table: its ends.
        {1000, 252, 64, 19},      {500, 252, 64, 19},   {INT_MIN, 252, 64, 19}, {10100, 206, 218, 254},
        {INT_MAX, 206, 218, 254},
    };
    for (const auto& c : cases) {
        // The expected factor scales the row's three values to sum to 3. 1299 K and 1300 K fall on
        // either side of a row edge, and INT_MIN and INT_MAX must land on the table's two ends.
        const float n = 3.0f / (c.r + c.g + c.b);
        float color[3] = {1.0f, 2.0f, 4.0f};
        apply_color_temperature(color, c.kelvin, 100);
        EXPECT_NEAR(color[0], 1.0f * c.r * n, 1e-5f) << c.kelvin;
        EXPECT_NEAR(color[1], 2.0f * c.g * n, 1e-5f) << c.kelvin;
        EXPECT_NEAR(color[2], 4.0f * c.b * n, 1e-5f) << c.kelvin;
    }
}

TEST(color_temperature, density_mixes_the_filter_with_white) {
    // 2100 K at 50 %: each weight T / 510 + 0.5, then normalised.
    const float w[3] = {255.0f / 510 + 0.5f, 133.0f / 510 + 0.5f, 12.0f / 510 + 0.5f};
    const float n = 3.0f / (w[0] + w[1] + w[2]);
    float tint[3];
    ASSERT_TRUE(color_temperature_tint(2100, 50, tint));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tint[c], w[c] * n, 1e-6f) << c;
    EXPECT_NEAR(tint[0] + tint[1] + tint[2], 3.0f, 1e-6f);
}

}  // namespace
