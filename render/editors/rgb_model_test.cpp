/*
 * Checks the 8-bit colour model against fixed numbers: the hue ramp's anchor colours, HSV
 * conversion both ways with its clamping and truncation, the wheel's mapping from direction to
 * hue, and hit testing on the palette. Each test calls the free functions directly, with no shared
 * state, so the tests can run in any order.
 */
#include "render/editors/rgb_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(rgb_model, ramp_runs_red_green_blue_with_its_largest_channel_at_255) {
    EXPECT_EQ(hue_ramp(0), (rgb_t{255, 0, 0}));
    EXPECT_EQ(hue_ramp(85), (rgb_t{0, 255, 0}));
    EXPECT_EQ(hue_ramp(170), (rgb_t{0, 1, 255}));
    EXPECT_EQ(hue_ramp_raw(170), (rgb_t{0, 1, 254}));
    EXPECT_EQ(hue_ramp(43), (rgb_t{249, 255, 0}));  // raw (126, 129, 0): 126 * 255 / 129
    // All 256 hues are checked, so no hue's normalisation can leave its largest channel short of
    // 255.
    for (int32_t h = 0; h < 256; ++h) {
        const rgb_t c = hue_ramp(h);
        EXPECT_EQ(std::max({c.r, c.g, c.b}), 255) << h;
    }
}

TEST(rgb_model, greys_have_hue_0_and_saturation_0) {
    // Greys at every level, black and white included, get hue 0 and saturation 0, with the value
    // equal to the grey level.
    for (int32_t n : {0, 1, 77, 128, 255}) EXPECT_EQ(rgb_to_hsv({n, n, n}), (hsv_t{0, 0, n})) << n;
    EXPECT_EQ(rgb_to_hsv({255, 0, 0}), (hsv_t{0, 255, 255}));
    EXPECT_EQ(rgb_to_hsv({0, 255, 0}), (hsv_t{85, 255, 255}));
    EXPECT_EQ(rgb_to_hsv({0, 0, 255}), (hsv_t{170, 255, 255}));
    // Half-dark, half-saturated orange: hue from the normalised form.
    EXPECT_EQ(rgb_to_hsv({128, 96, 64}), (hsv_t{28, 127, 128}));
    // -5 clamps to 0 and 300 clamps to 255, so the colour becomes pure green and gets green's hue,
    // 85.
    EXPECT_EQ(rgb_to_hsv({-5, 300, 0}), (hsv_t{85, 255, 255})) << "clamped first";
}

TEST(rgb_model, hsv_to_rgb_blends_from_white_and_scales_by_value) {
    EXPECT_EQ(hsv_to_rgb({0, 255, 255}), (rgb_t{255, 0, 0}));
    EXPECT_EQ(hsv_to_rgb({170, 255, 255}), (rgb_t{0, 1, 255}));
    EXPECT_EQ(hsv_to_rgb({99, 0, 200}), (rgb_t{200, 200, 200}));
    EXPECT_EQ(hsv_to_rgb({0, 128, 255}), (rgb_t{255, 127, 127}));  // (255 * 127) / 255 = 127
    EXPECT_EQ(hsv_to_rgb({0, 255, 128}), (rgb_t{128, 0, 0}));
    // Every field is out of range: saturation -1 clamps to 0, which gives white, and value 256
    // clamps to 255, which makes it full white whatever the hue.
    EXPECT_EQ(hsv_to_rgb({300, -1, 256}), (rgb_t{255, 255, 255}));
}

TEST(rgb_model, hue_of_a_direction_grows_counter_clockwise_from_the_right) {
    EXPECT_EQ(hue_of_direction(1, 0), 0);
    EXPECT_EQ(hue_of_direction(0, 1), 64);
    EXPECT_EQ(hue_of_direction(-1, 0), 128);
    EXPECT_EQ(hue_of_direction(0, -1), 192);
    // A direction just below the positive x axis wraps to the top of the range, 255, rather than
    // giving a negative hue.
    EXPECT_EQ(hue_of_direction(1, -0.001f), 255);
    // The 45-degree diagonal is an eighth of a turn: 256 / 8 = 32.
    EXPECT_EQ(hue_of_direction(1, 1), 32);
}

TEST(rgb_model, palette_cells_take_their_margins_and_gaps) {
    struct case_t {
        int32_t x, y;
        bool inside;
        int32_t column, row;
    } cases[] = {
        {5, 0, true, 0, 0},     // the top margin picks row 0
        {0, 20, true, 0, 0},    // the left margin picks column 0
        {25, 31, true, 0, 0},   // gaps belong to the cell before them
        {26, 32, true, 1, 1},
        {49, 343, true, 1, 13},
        {50, 20, false, 0, 0},  // column 2
        {10, 344, false, 0, 0}, // row 14
        {-30, 20, false, 0, 0},
    };
    // For a point outside every cell, only the return value is checked; column and row are not
    // read.
    for (const case_t& c : cases) {
        // Starting the outputs at -1, which no cell has, makes an output that was never written
        // show up as a mismatch.
        int32_t column = -1, row = -1;
        EXPECT_EQ(rgb_palette_cell(c.x, c.y, column, row), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    // The two corner entries fix the palette's first and last colours.
    EXPECT_EQ(rgb_palette[0][0], (rgb_t{240, 16, 16}));
    EXPECT_EQ(rgb_palette[1][13], (rgb_t{0, 0, 0}));
}

}  // namespace
