#include "rt/engine/engine_images.h"

#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "foundation/image/img_format.h"
#include "rt/engine/engine_resources.h"

namespace {

bool row_has_ink(const img_c& image, int32_t y) {
    for (int32_t x = 0; x < image.width; ++x)
        if (image.buf()[4 * (size_t(y) * size_t(image.width) + size_t(x)) + 3] > 0) return true;
    return false;
}

TEST(EngineImages, LayoutsTheEngineReliesOn) {
    img_c font, entities, uvgrid;
    ASSERT_TRUE(engine_load_images(font, entities, uvgrid));
    EXPECT_EQ(font.width, 256);
    EXPECT_EQ(font.height, 256);
    EXPECT_EQ(font.format, OZMSDK_IMG_FORMAT_RGBA8);
    EXPECT_EQ(entities.width, 256);
    EXPECT_EQ(entities.format, OZMSDK_IMG_FORMAT_RGBA8);
    EXPECT_EQ(uvgrid.width, 512);
    EXPECT_EQ(uvgrid.height, 512);
    EXPECT_EQ(uvgrid.format, OZMSDK_IMG_FORMAT_RGB8);
    // The decals show rows 152..174 and 181..217 of the atlas (v 0.59375 ..
    // 0.6796875 and 0.70703125 .. 0.8515625): both logos lie inside them.
    int upper = 0, lower = 0;
    for (int32_t y = 144; y < 224; ++y) {
        const bool ink = row_has_ink(font, y);
        if (y >= 152 && y < 175) upper += ink;
        else if (y >= 181 && y < 218) lower += ink;
        else EXPECT_FALSE(ink) << "row " << y << " is outside the strips";
    }
    EXPECT_GT(upper, 10);
    EXPECT_GT(lower, 20);
    // The 'A' cell still holds its glyph.
    bool a = false;
    for (int32_t y = 64; y < 80; ++y)
        for (int32_t x = 16; x < 32; ++x) a = a || font.buf()[4 * (size_t(y) * 256 + size_t(x)) + 3] == 255;
    EXPECT_TRUE(a);
}

TEST(EngineImages, TheSheetsMaskFramesTheIcons) {
    img_c font, entities, uvgrid;
    ASSERT_TRUE(engine_load_images(font, entities, uvgrid));
    // The mask: a translucent dark border of 2 pixels, an opaque white inside.
    const auto px = [&](int32_t x, int32_t y) { return entities.buf() + 4 * (size_t(y) * 256 + size_t(x)); };
    EXPECT_LT(px(0, 224)[3], 255);
    EXPECT_EQ(px(15, 240)[3], 255);
    EXPECT_EQ(px(15, 240)[1], 255);
    img_c framed = entities;
    engine_frame_icons(framed);
    const auto fx = [&](int32_t x, int32_t y) { return framed.buf() + 4 * (size_t(y) * 256 + size_t(x)); };
    // The model's icon (cell 5) takes the border; the tag's (cell 63) only the gamma.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(fx(160, 0)[c], engine_icon_gamma(px(0, 224)[c])) << c;
    EXPECT_EQ(fx(160, 0)[3], px(0, 224)[3]);
    EXPECT_EQ(fx(224, 224)[3], px(224, 224)[3]);
    EXPECT_EQ(fx(240, 240)[0], engine_icon_gamma(px(240, 240)[0]));
}

TEST(EngineImages, UvGridSquaresAlternateAndTintWithUAndV) {
    img_c grid;
    engine_uvgrid(grid);
    const auto px = [&](int32_t x, int32_t y) { return grid.buf() + 3 * (size_t(y) * 512 + size_t(x)); };
    // Inside squares (10, 10) of (0, 0), (1, 0) and (0, 1): light, dark, dark.
    EXPECT_GT(px(10, 10)[1], px(74, 10)[1]);
    EXPECT_GT(px(10, 10)[1], px(10, 74)[1]);
    // Red grows along u, blue along v, in squares of the same tint.
    EXPECT_GT(px(138, 10)[0], px(10, 10)[0]);
    EXPECT_EQ(px(138, 10)[2], px(10, 10)[2]);
    EXPECT_GT(px(10, 138)[2], px(10, 10)[2]);
    // Dark borders round every square.
    EXPECT_EQ(px(64, 10)[0], 16);
    EXPECT_EQ(px(10, 127)[1], 16);
}

}  // namespace
