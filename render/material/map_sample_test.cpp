/*
 * Exercises the sampling side of lvx_map_c against a test submap whose colour comes from a
 * function of u, v and a scalar flag. test_map_t hands that submap to the map but keeps a raw
 * pointer to it. Each test can then set tiling, texture size, luminance or normal-map mode, and
 * afterwards read the submap's evaluation count and last uv. Thread, tree and hit are passed as
 * null throughout.
 */
#include "render/material/map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/image/img.h"
#include "render/material/rgb_spectrum.h"
#include "render/material/submap_testing.h"

namespace {

// A map over a test submap; the submap stays reachable for settings.
struct test_map_t {
    // The raw pointer is taken before the unique_ptr moves into map.submap, and it stays valid
    // only while map keeps that submap.
    explicit test_map_t(test_submap_c::field_t field, int32_t kind = MAP_KIND_COLOR) : map(kind) {
        auto owned = std::make_unique<test_submap_c>(std::move(field));
        submap = owned.get();
        map.submap = std::move(owned);
    }
    lvx_map_c map;
    test_submap_c* submap;
};

// A constant middle component of 0.5 should pass on about half of 20000 random uv points, within
// 0.02.
TEST(map_sample, threshold_passes_for_the_share_of_the_scalar_value) {
    test_map_t half(test_submap_c::constant(0.0f, 0.5f, 0.0f));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int32_t passed = 0;
    const int32_t n = 20000;
    for (int32_t i = 0; i < n; ++i) {
        const double uv[2] = {unit(random), unit(random)};
        const bool first = half.map.threshold_test(nullptr, nullptr, nullptr, uv);
        // Asking twice at the same uv must give the same answer, so the outcome depends on uv
        // alone. The count of 2n evaluations then shows one submap sample per call.
        ASSERT_EQ(half.map.threshold_test(nullptr, nullptr, nullptr, uv), first);
        passed += first;
    }
    EXPECT_NEAR(double(passed) / n, 0.5, 0.02);
    EXPECT_EQ(half.submap->evaluations, 2 * n);
}

// Besides 1 passing and 0 failing, negative values and magnitudes of 1e30 are expected to pass
// everywhere, and NaN never.
TEST(map_sample, threshold_extremes) {
    const struct {
        float value;
        bool passes;
    } cases[] = {{1.0f, true}, {0.0f, false}, {-0.5f, true}, {-1e30f, true}, {1e30f, true}, {NAN, false}};
    for (const auto& c : cases) {
        test_map_t m(test_submap_c::constant(0.0f, c.value, 0.0f));
        for (int32_t i = 0; i < 200; ++i) {
            // u runs from 0 to 2.587 and v from 1 down to -0.393, so points outside the unit
            // square are covered too.
            const double uv[2] = {i * 0.013, 1.0 - i * 0.007};
            ASSERT_EQ(m.map.threshold_test(nullptr, nullptr, nullptr, uv), c.passes) << c.value;
        }
    }
}

TEST(map_sample, scalar_is_the_middle_component_of_a_scalar_sample) {
    test_map_t m([](double, double, bool scalar) {
        return scalar ? color3_t{{0.1f, 0.7f, 0.2f}} : color3_t{{0.0f, 0.0f, 0.0f}};
    });
    m.submap->blocks[SUBMAP_BLOCK_UVW].set_float(UVW_TILE_U, 2.0f);
    const double uv[2] = {0.25, 0.5};
    EXPECT_FLOAT_EQ(m.map.sample_scalar(nullptr, nullptr, nullptr, uv), 0.7f);
    EXPECT_DOUBLE_EQ(m.submap->last_uv[0], 0.5);
    EXPECT_EQ(uv[0], 0.25);
}

// A factor of 0.5 yields the flat normal (0, 0, 1) without a single submap sample.
TEST(map_sample, bump_is_flat_for_tiny_factors_without_sampling) {
    test_map_t m(test_submap_c::constant(0.3f));
    m.map.factor_block.set_float(MAP_FACTOR, 0.5f);
    float n[3];
    const double uv[2] = {0.5, 0.5};
    m.map.bump_normal(nullptr, nullptr, nullptr, uv, n);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], 1.0f);
    EXPECT_EQ(m.submap->evaluations, 0);
}

TEST(map_sample, bump_from_a_normal_map) {
    test_map_t m(test_submap_c::constant(0.75f, 0.25f, 1.0f));
    m.submap->normal_map = true;
    const double uv[2] = {0.5, 0.5};
    float n[3];
    m.map.bump_normal(nullptr, nullptr, nullptr, uv, n);
    // At the default factor 100, the expected 0.5 and -0.5 equal 2c - 1 for red 0.75 and green
    // 0.25. A factor of -50 is expected to flip both and raise z to 2.
    EXPECT_FLOAT_EQ(n[0], 0.5f);
    EXPECT_FLOAT_EQ(n[1], -0.5f);
    EXPECT_FLOAT_EQ(n[2], 1.0f);
    m.map.factor_block.set_float(MAP_FACTOR, -50.0f);
    m.map.bump_normal(nullptr, nullptr, nullptr, uv, n);
    EXPECT_FLOAT_EQ(n[0], -0.5f);
    EXPECT_FLOAT_EQ(n[1], 0.5f);
    EXPECT_FLOAT_EQ(n[2], 2.0f);
}

TEST(map_sample, bump_from_height_differences_one_texel_apart) {
    // Height 2u + 3v over a 4 x 8 texture: du = 0.5, dv = 0.375.
    test_map_t m([](double u, double v, bool) {
        const float h = float(2.0 * u + 3.0 * v);
        return color3_t{{0.0f, h, 0.0f}};
    });
    m.submap->width = 4;
    m.submap->height = 8;
    m.map.factor_block.set_float(MAP_FACTOR, 200.0f);
    const double uv[2] = {0.125, 0.25};
    float n[3];
    // Three evaluations are expected: the point itself and one texel step along each of u and v.
    // The expected x divides du by the height 8 and y divides dv by the width 4, giving -0.0625
    // and -0.09375.
    m.map.bump_normal(nullptr, nullptr, nullptr, uv, n);
    EXPECT_NEAR(n[0], -0.5f / 8.0f, 1e-6);
    EXPECT_NEAR(n[1], -0.375f / 4.0f, 1e-6);
    EXPECT_FLOAT_EQ(n[2], 40.0f / 32.0f / 2.0f);
    EXPECT_EQ(m.submap->evaluations, 3);
}

// A plain colour map holding 128/255 should come out as that value to the power 2.2 in every band,
// about 0.22.
TEST(map_sample, colour_spectrum_decodes_display_colours_and_scales_normalised_ones) {
    test_map_t grey(test_submap_c::constant(128.0f / 255.0f));
    const double uv[2] = {0.5, 0.5};
    spectrum_t s;
    grey.map.sample_spectrum(nullptr, nullptr, nullptr, uv, s);
    for (int i = 0; i < spectrum_bands; ++i) EXPECT_NEAR(s[i], std::pow(128.0 / 255.0, 2.2), 0.01) << i;

    test_map_t hdr(test_submap_c::constant(0.125f, 0.25f, 0.0625f));
    // Luminance 8 multiplies the stored colour up to (1, 2, 0.5), which must then convert exactly
    // as rgb_to_spectrum does with its flag set.
    hdr.submap->luminance = 8.0f;
    hdr.map.sample_spectrum(nullptr, nullptr, nullptr, uv, s);
    spectrum_t expected;
    color3_t linear{{1.0f, 2.0f, 0.5f}};
    rgb_to_spectrum(expected, linear, true);
    for (int i = 0; i < spectrum_bands; ++i) EXPECT_DOUBLE_EQ(s[i], expected[i]) << i;
}

const uint8_t* thumbnail_pixel(const img_c& image, int32_t x, int32_t y) {
    // RGB8 rows of w pixels, three bytes each, with no padding between rows.
    return image.buf() + (y * image.w() + x) * 3;
}

TEST(map_thumbnail, nine_samples_per_pixel_bottom_up) {
    test_map_t m([](double u, double v, bool) { return color3_t{{float(u), float(v), 2.0f}}; });
    img_c image(4, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    m.map.render_thumbnail(image);
    // Nine samples for each of the 4 x 2 = 8 pixels.
    EXPECT_EQ(m.submap->evaluations, 9 * 8);
    // The nine samples of pixel (i, j) average to its centre.
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 4; ++i) {
            // Image row 1 - j holds pixel row j, so v grows upward. Red is expected as 255 u with
            // no curve, about 31.9 for column 0, and blue 2.0 saturates at 255.
            const uint8_t* p = thumbnail_pixel(image, i, 1 - j);
            EXPECT_NEAR(p[0], 255.0 * (i + 0.5) / 4, 1.0);
            EXPECT_NEAR(p[1], 255.0 * (j + 0.5) / 2, 1.0);
            EXPECT_EQ(p[2], 255);
        }
}

TEST(map_thumbnail, scalar_maps_are_grey_and_normalised_maps_scaled) {
    test_map_t m(
        [](double, double, bool scalar) {
            return scalar ? color3_t{{0.0f, 0.0625f, 1.0f}} : color3_t{{1.0f, 1.0f, 1.0f}};
        },
        MAP_KIND_SCALAR);
    m.submap->luminance = 4.0f;
    img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    m.map.render_thumbnail(image);
    // Only the scalar middle value 0.0625 counts. Times luminance 4 it is 0.25, and 255 *
    // 0.25^(1/2.2) truncates to 135, the same in all three channels.
    const uint8_t expected = uint8_t(255.0f * std::pow(0.25f, 1.0f / 2.2f));
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(thumbnail_pixel(image, 1, 1)[k], expected);
}

}  // namespace
