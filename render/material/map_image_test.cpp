/*
 * Checks render_submap_preview through a test submap that counts its evaluations: clamping, the
 * frame's dash pattern, which image row a sampled row lands in, scaling for luminance above 1, and
 * refusal of unusable images. pixel reads by image row counted from the top, three bytes per
 * pixel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"

namespace {

const uint8_t* pixel(const img_c& image, int32_t x, int32_t y) { return image.buf() + (y * image.w() + x) * 3; }

TEST(submap_preview, clamps_and_frames_with_two_pixel_dashes) {
    // Clamping gives 1, 0.5 and 0. That is 255, 127 (255 x 0.5 = 127.5, truncated) and 0 inside
    // the frame.
    test_submap_c submap(test_submap_c::constant(2.0f, 0.5f, -1.0f));
    img_c image(12, 10, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    render_submap_preview(submap, image);
    // One sample per pixel, the frame's pixels included: 12 x 10.
    EXPECT_EQ(submap.evaluations, 12 * 10);
    for (int32_t y = 1; y < 9; ++y)
        for (int32_t x = 1; x < 11; ++x) {
            const uint8_t* p = pixel(image, x, y);
            ASSERT_EQ(p[0], 255);
            ASSERT_EQ(p[1], 127);
            ASSERT_EQ(p[2], 0);
        }
    // Black at the corner (0, 0), then changing every two pixels.
    const uint8_t top[12] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(pixel(image, x, 0)[0], top[x]) << x;
    const uint8_t left[10] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
    for (int32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(pixel(image, 0, y)[1], left[y]) << y;
        EXPECT_EQ(pixel(image, 11, y)[2], uint8_t(255 - left[y])) << y;  // column 11 has bit 1 set
    }
    // Row 9: bit 1 of 9 is 0, like row 0.
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(pixel(image, x, 9)[0], top[x]) << x;
}

TEST(submap_preview, first_sampled_row_is_the_last_image_row) {
    // Red carries u and green carries v, so a pixel shows where it was sampled.
    test_submap_c submap([](double u, double v, bool) { return color3_t{{float(u), float(v), 0.0f}}; });
    img_c image(8, 8, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    render_submap_preview(submap, image);
    // Pixel (2, 6) is column j = 2, sampled row i = 1.
    EXPECT_EQ(pixel(image, 2, 6)[0], uint8_t(255 * 2.5 / 8));
    EXPECT_EQ(pixel(image, 2, 6)[1], uint8_t(255 * 1.5 / 8));
}

TEST(submap_preview, scaled_mode_for_normalised_images) {
    test_submap_c submap(test_submap_c::constant(0.25f, 0.0625f, 0.0f));
    // Above 1, so red becomes 0.25 x 4 = 1, or 255, and green 0.0625 x 4 = 0.25 before the curve.
    submap.luminance = 4.0f;
    img_c image(6, 6, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    render_submap_preview(submap, image);
    const uint8_t* p = pixel(image, 2, 2);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], uint8_t(255 * std::pow(0.25f, 0.45454544f)));
    EXPECT_EQ(p[2], 0);
}

TEST(submap_preview, leaves_images_of_other_formats_alone) {
    test_submap_c submap;
    // The wrong format is refused before any sampling.
    img_c image(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    render_submap_preview(submap, image);
    EXPECT_EQ(submap.evaluations, 0);
    img_c empty;
    render_submap_preview(submap, empty);
    EXPECT_EQ(submap.evaluations, 0);
}

}  // namespace
