// The refractive-index editor's two pictures: checked against the
// formulas they show and against reference PNGs in testdata/images
// (LVX_WRITE_REFERENCE_IMAGES=1 writes those anew).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/image/img.h"
#include "render/scene/nd.h"
#include "testing/reference_image.h"

namespace {

const rgb8_t accent{243, 151, 28};  // the dark theme's accent, as the panel draws with it

img_c rgb8(int32_t w, int32_t h) {
    img_c image;
    image.create(w, h, OZMSDK_IMG_FORMAT_RGB8);
    return image;
}

void set_nd(lvx_nd_c& nd, float index, bool custom, float cutoff, float bending) {
    nd.ior_block.set_float(ND_INDEX, index);
    nd.mod_block.set_int(ND_CUSTOM, custom ? 1 : 0);
    nd.mod_block.set_float(ND_CUTOFF, cutoff);
    nd.mod_block.set_float(ND_BENDING, bending);
}

void expect_like_reference(const img_c& drawn, const char* name) { expect_like_reference_image(drawn, name, 2.0); }

TEST(nd_pictures, strip_without_the_custom_curve_is_a_ramp_whatever_the_curve) {
    for (float cutoff : {0.0f, 46.5f, 90.0f}) {
        lvx_nd_c nd;
        set_nd(nd, 1.51f, false, cutoff, 3.0f);
        img_c strip = rgb8(188, 11);
        nd.draw_fresnel_strip(strip);
        for (int32_t i = 0; i < 188; ++i) {
            const auto grey = uint8_t(double(i) / 187 * 255);
            for (int32_t y : {0, 5, 10}) {
                const uint8_t* pixel = strip.pixel_at(i, y);
                ASSERT_EQ(pixel[0], grey) << i;
                ASSERT_EQ(pixel[1], grey);
                ASSERT_EQ(pixel[2], grey);
            }
        }
        expect_like_reference(strip, "nd_strip_off.png");
    }
}

TEST(nd_pictures, strip_with_the_custom_curve_is_black_below_the_cut_off_and_white_at_grazing) {
    for (float cutoff : {10.0f, 46.5f, 89.0f}) {
        lvx_nd_c nd;
        set_nd(nd, 1.51f, true, cutoff, 16.0f);
        img_c strip = rgb8(188, 11);
        nd.draw_fresnel_strip(strip);
        for (int32_t i = 0; i < 188; ++i) {
            const double degrees = 90.0 * i / 187;
            if (degrees < cutoff - 0.01) {
                EXPECT_EQ(strip.pixel_at(i, 5)[0], 0) << cutoff << " " << i;
            }
        }
        EXPECT_EQ(strip.pixel_at(187, 5)[0], 255) << cutoff;
        // The weight rises with the angle: ((k - c) / k) ^ (1 / 1.6).
        const double k = std::cos(cutoff * std::numbers::pi / 180);
        const double c = std::cos(std::numbers::pi / 2 * 170 / 187);
        if (c < k) {
            EXPECT_NEAR(strip.pixel_at(170, 5)[0], std::pow((k - c) / k, 1 / 1.6) * 255, 1.5) << cutoff;
        }
    }
    lvx_nd_c nd;
    set_nd(nd, 1.51f, true, 46.5f, 16.0f);
    img_c strip = rgb8(188, 11);
    nd.draw_fresnel_strip(strip);
    expect_like_reference(strip, "nd_strip_on.png");
}

// The unpolarised dielectric reflectance from outside, written out here.
double reflectance(double n, double c) {
    const double s = std::sqrt(1 - c * c) / n;
    const double ct = std::sqrt(1 - s * s);
    const double rs = (c - n * ct) / (c + n * ct), rp = (n * c - ct) / (n * c + ct);
    return (rs * rs + rp * rp) / 2;
}

TEST(nd_pictures, plot_curve_stands_at_the_reflectance_over_its_fill) {
    lvx_nd_c nd;
    set_nd(nd, 1.51f, false, 46.5f, 16.0f);
    img_c plot = rgb8(44, 46);
    nd.draw_reflectance_plot(plot, accent);
    ASSERT_EQ(plot.w(), 44);
    ASSERT_EQ(plot.h(), 46);
    // Columns short of the steep grazing end: curve at the reflectance's
    // row, background above, the quarter-bright fill below.
    for (int32_t column = 2; column < 30; ++column) {
        const double c = 1 - 2.0 * column / 87;
        const int32_t row = int32_t((1 - reflectance(1.51, c)) * 89) / 2;
        int32_t brightest = 0;
        for (int32_t y = row - 1; y <= row + 1; ++y) brightest = std::max<int32_t>(brightest, plot.pixel_at(column, y)[0]);
        EXPECT_GT(brightest, 120) << column;
        if (row >= 4) {
            EXPECT_EQ(plot.pixel_at(column, row - 4)[0], 16) << column;
        }
        if (row + 3 < 46) {
            EXPECT_EQ(plot.pixel_at(column, row + 3)[0], accent.r >> 2) << column;
        }
    }
    // At grazing the reflectance is 1: the curve reaches the top row.
    EXPECT_GT(plot.pixel_at(43, 0)[0], 60);
    expect_like_reference(plot, "nd_plot.png");

    // The custom curve does not enter the plot.
    set_nd(nd, 1.51f, true, 30.0f, 50.0f);
    img_c custom = rgb8(44, 46);
    nd.draw_reflectance_plot(custom, accent);
    expect_like_reference(custom, "nd_plot.png");
}

// Index 1 reflects nothing: following the drawing rule (row 0 is R = 1),
// the curve runs flat along the bottom edge, not the top.
TEST(nd_pictures, plot_of_index_one_runs_along_the_bottom) {
    lvx_nd_c nd;
    set_nd(nd, 1.0f, false, 46.5f, 16.0f);
    img_c plot = rgb8(44, 46);
    nd.draw_reflectance_plot(plot, accent);
    for (int32_t column = 0; column < 44; ++column) {
        EXPECT_GT(plot.pixel_at(column, 45)[0], 120) << column;
        EXPECT_EQ(plot.pixel_at(column, 43)[0], 16) << column;
        EXPECT_EQ(plot.pixel_at(column, 0)[0], 16) << column;
    }
}

TEST(nd_pictures, other_images_are_left_alone) {
    lvx_nd_c nd;
    img_c grey;
    grey.create(8, 8, OZMSDK_IMG_FORMAT_RGB8);
    ASSERT_TRUE(grey.to_gray_scale());
    const uint8_t before = grey.buf()[0];
    nd.draw_fresnel_strip(grey);
    nd.draw_reflectance_plot(grey, accent);
    EXPECT_EQ(grey.w(), 8);
    EXPECT_EQ(grey.buf()[0], before);
}

}  // namespace
