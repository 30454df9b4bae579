/*
 * Drives lvx_submap_c::sample and apply_rgb_modifiers through test_submap_c, which records the
 * coordinates handed to evaluate, and checks each modifier's arithmetic, their order, and that
 * defaults leave values untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "render/material/submap_testing.h"

namespace {

struct uvw_setting_t {
    UVW_VALUE value;
    float content;
};

// In holds the coordinates given to sample, out the ones evaluate must receive.
struct uvw_case_t {
    std::string name;
    std::vector<uvw_setting_t> settings;
    double in[2];
    double out[2];
};

TEST(submap_sample, uvw_modifiers_move_the_coordinates_before_evaluation) {
    // The expected values follow sample's order: tile before offset gives 0.1 * 2 + 0.25 = 0.45,
    // flip before tile (1 - 0.1) * 2 = 1.8, and flip, tile and offset on v (1 - 0.2) * 3 - 0.5 =
    // 1.9; angle 90 takes (1, 0.5), 0.5 right of the centre, to 0.5 above it, and flipping v
    // afterwards takes that to 0.
    const std::vector<uvw_case_t> cases = {
        {"defaults", {}, {0.3, -2.75}, {0.3, -2.75}},
        {"tile before offset", {{UVW_TILE_U, 2}, {UVW_OFFSET_U, 0.25f}}, {0.1, 0.5}, {0.45, 0.5}},
        {"flip before tile", {{UVW_FLIP_U, 1}, {UVW_TILE_U, 2}}, {0.1, 0.5}, {1.8, 0.5}},
        {"flip, tile and offset v", {{UVW_FLIP_V, 1}, {UVW_TILE_V, 3}, {UVW_OFFSET_V, -0.5f}}, {0.5, 0.2}, {0.5, 1.9}},
        {"offset of exactly one", {{UVW_OFFSET_U, 1}}, {0.1, 0.5}, {1.1, 0.5}},
        {"angle w 90", {{UVW_ANGLE_W, 90}}, {1.0, 0.5}, {0.5, 1.0}},
        {"rotation before flip", {{UVW_ANGLE_W, 90}, {UVW_FLIP_V, 1}}, {1.0, 0.5}, {0.5, 0.0}},
        {"w, angle u and angle v are only stored",
         {{UVW_FLIP_W, 1}, {UVW_OFFSET_W, 0.5f}, {UVW_TILE_W, 4}, {UVW_ANGLE_U, 30}, {UVW_ANGLE_V, 60}},
         {0.3, 0.7},
         {0.3, 0.7}},
        // Direction (0, -0.7071, 0.7071): s = 0.5 before the warp's scaling.
        {"mirror ball", {{UVW_WARP, 1}}, {0.75, 0.25}, {0.75, 0.25}},
        {"light probe", {{UVW_WARP, 2}}, {0.75, 0.25}, {0.5 + 0.25 * std::sqrt(0.5), 0.5 - 0.25 * std::sqrt(0.5)}},
        {"any other warp is the light probe", {{UVW_WARP, 7}}, {0.75, 0.25},
         {0.5 + 0.25 * std::sqrt(0.5), 0.5 - 0.25 * std::sqrt(0.5)}},
        // Direction (-0.7071, 0, 0.7071): alpha = 3 pi / 4.
        {"mirror ball off the axis", {{UVW_WARP, 1}}, {0.5, 0.25},
         {0.5, 0.5 - 0.5 * std::cos(3.0 * std::numbers::pi / 8.0)}},
    };
    // A fresh submap for each case, so no setting carries over.
    for (const uvw_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        test_submap_c submap;
        for (const uvw_setting_t& s : c.settings) submap.blocks[SUBMAP_BLOCK_UVW].set_float(s.value, s.content);
        double uv[2] = {c.in[0], c.in[1]};
        color3_t out{};
        submap.sample(nullptr, nullptr, nullptr, uv, out, false);
        // NEAR, since the float cosine of 90 degrees is not exactly 0.
        EXPECT_NEAR(submap.last_uv[0], c.out[0], 1e-6);
        EXPECT_NEAR(submap.last_uv[1], c.out[1], 1e-6);
        // The caller's array holds the coordinates that were evaluated.
        EXPECT_EQ(uv[0], submap.last_uv[0]);
        EXPECT_EQ(uv[1], submap.last_uv[1]);
    }
}

TEST(submap_sample, defaults_pass_coordinates_bit_for_bit) {
    test_submap_c submap;
    // EXPECT_EQ below needs both values exactly: a sum that is not exactly 0.3 and a value that
    // would become 0 if passed through a float.
    double uv[2] = {0.1 + 0.2, 1e-300};
    color3_t out{};
    submap.sample(nullptr, nullptr, nullptr, uv, out, false);
    EXPECT_EQ(submap.last_uv[0], 0.1 + 0.2);
    EXPECT_EQ(submap.last_uv[1], 1e-300);
}

struct rgb_setting_t {
    RGB_VALUE value;
    int32_t content;
};

struct rgb_case_t {
    std::string name;
    std::vector<rgb_setting_t> settings;
    color3_t in;
    color3_t out;
};

TEST(submap_sample, rgb_modifiers) {
    // Gamma 100 gives the exponent (220 - 100) / 220 = 120 / 220, under 1, so values brighten.
    const float g100 = std::pow(0.25f, 120.0f / 220.0f);  // gamma 100 on 0.25
    // Worked values: saturation 50 has mid (0.6 + 0.2) / 2 = 0.4 and factor 1.5, so 0.2 goes to
    // 0.1; the equaliser 20..70 takes 0.45 to (0.45 - 0.2) / 0.5 = 0.5 and 0.9 to 1.4, clamped to
    // 1; brightness 100 adds 0.5 and the clamp 20..150 keeps 1.5; the huge negative gamma gives an
    // exponent near ten million, so 0.5 becomes 0 and 1.5 becomes infinite, clamped to 1.
    const std::vector<rgb_case_t> cases = {
        {"defaults keep any colour", {}, {{1.5f, -0.2f, 0.3f}}, {{1.5f, -0.2f, 0.3f}}},
        {"invert, then clamp", {{RGB_INVERT, 1}}, {{0.2f, 0.5f, 1.2f}}, {{0.8f, 0.5f, 0.0f}}},
        {"gamma 100 brightens, negatives become 0", {{RGB_GAMMA, 100}}, {{0.25f, 0.5f, -0.1f}},
         {{g100, std::pow(0.5f, 120.0f / 220.0f), 0.0f}}},
        {"gamma -100 darkens", {{RGB_GAMMA, -100}}, {{0.5f, 1.0f, 0.0f}},
         {{std::pow(0.5f, 320.0f / 220.0f), 1.0f, 0.0f}}},
        {"levels per channel", {{RGB_RED, 75}, {RGB_GREEN, -75}}, {{0.4f, 0.4f, 0.4f}}, {{0.6f, 0.2f, 0.4f}}},
        {"blue level", {{RGB_BLUE, 75}}, {{0.2f, 0.2f, 0.3f}}, {{0.2f, 0.2f, 0.45f}}},
        {"saturation about the mid of max and min", {{RGB_SATURATION, 50}}, {{0.2f, 0.4f, 0.6f}},
         {{0.1f, 0.4f, 0.7f}}},
        {"saturation -100 is grey", {{RGB_SATURATION, -100}}, {{0.2f, 0.3f, 0.6f}}, {{0.4f, 0.4f, 0.4f}}},
        {"brightness, then clamp", {{RGB_BRIGHTNESS, 40}}, {{0.2f, 0.4f, 0.9f}}, {{0.4f, 0.6f, 1.0f}}},
        {"contrast up", {{RGB_CONTRAST, 30}}, {{0.25f, 0.5f, 0.75f}}, {{0.2f, 0.5f, 0.8f}}},
        {"contrast down", {{RGB_CONTRAST, -30}}, {{0.25f, 0.5f, 0.75f}}, {{0.275f, 0.5f, 0.725f}}},
        {"equaliser stretches", {{RGB_EQ_LO, 20}, {RGB_EQ_HI, 70}}, {{0.2f, 0.45f, 0.9f}}, {{0.0f, 0.5f, 1.0f}}},
        {"equaliser with equal ends is black", {{RGB_EQ_LO, 30}, {RGB_EQ_HI, 30}}, {{2.0f, 0.5f, -1.0f}},
         {{0.0f, 0.0f, 0.0f}}},
        {"clamp bounds", {{RGB_CL_LO, 20}, {RGB_CL_HI, 80}}, {{1.5f, 0.5f, -1.0f}}, {{0.8f, 0.5f, 0.2f}}},
        {"clamp replaces the unit clamp (hi 150 read from a file)",
         {{RGB_BRIGHTNESS, 100}, {RGB_CL_LO, 20}, {RGB_CL_HI, 150}},
         {{0.0f, 0.5f, 1.0f}}, {{0.5f, 1.0f, 1.5f}}},
        {"gamma far outside its range, as a file may hold it", {{RGB_GAMMA, -2147483600}},
         {{0.5f, 1.0f, 1.5f}}, {{0.0f, 1.0f, 1.0f}}},
        {"invert before gamma", {{RGB_INVERT, 1}, {RGB_GAMMA, 100}}, {{0.75f, 0.75f, 0.75f}}, {{g100, g100, g100}}},
    };
    for (const rgb_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        test_submap_c submap;
        for (const rgb_setting_t& s : c.settings) submap.blocks[SUBMAP_BLOCK_RGB].set_int(s.value, s.content);
        color3_t color = c.in;
        submap.apply_rgb_modifiers(color);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(color[i], c.out[i], 1e-5) << "component " << i;
    }
}

// The field answers grey 0.25 for a scalar lookup and red otherwise, so the results show the flag
// reached evaluate; inverting gives 0.75 and (0, 1, 1).
TEST(submap_sample, evaluates_with_the_scalar_flag_then_applies_the_rgb_modifiers) {
    test_submap_c submap([](double, double, bool scalar) {
        return scalar ? color3_t{{0.25f, 0.25f, 0.25f}} : color3_t{{1.0f, 0.0f, 0.0f}};
    });
    submap.blocks[SUBMAP_BLOCK_RGB].set_int(RGB_INVERT, 1);
    double uv[2] = {0.5, 0.5};
    color3_t out{};
    submap.sample(nullptr, nullptr, nullptr, uv, out, true);
    EXPECT_FLOAT_EQ(out[1], 0.75f);
    submap.sample(nullptr, nullptr, nullptr, uv, out, false);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
}

}  // namespace
