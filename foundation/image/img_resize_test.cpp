/*
 * Tests resize and canvas on small images whose expected pixels can be worked out by hand.
 * Shrinking averages overlapping source windows per channel, and enlarging copies the nearest
 * source pixel. Resizing drops mip chains and cube faces, leaves float and block formats
 * untouched, and canvas crops or zero-pads from the top-left corner.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_test_util.h"

namespace {

// R8 image whose pixel (x, y) is 10 y + x.
img_c ramp(int32_t w, int32_t h) {
    // Each value encodes its own row and column, so (3, 2) holds 23 and an average can be traced
    // back to the pixels behind it.
    img_c image(w, h, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) image.buffer[y * w + x] = uint8_t(10 * y + x);
    }
    return image;
}

}  // namespace

TEST(ImgResize, ShrinkAveragesOverlappingWindows) {
    img_c image = ramp(4, 4);
    image.resize(2, 2);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // Windows 0-1 and 1-3 in both directions.
    EXPECT_EQ(image.buffer[0], (0 + 1 + 10 + 11) / 4);
    EXPECT_EQ(image.buffer[1], (2 * (1 + 2 + 3) + 3 * 10) / 6);
    EXPECT_EQ(image.buffer[2], (3 * 1 + 2 * 60) / 6);
    EXPECT_EQ(image.buffer[3], (3 * (1 + 2 + 3) + 3 * 60) / 9);
}

TEST(ImgResize, SixteenBitChannelsAverageAtTheirWidth) {
    img_c image(2, 1, OZMSDK_IMG_FORMAT_RG16, 1, 1, nullptr);
    const uint16_t values[4] = {1000, 65535, 3000, 65533};
    std::memcpy(image.buffer, values, sizeof values);
    image.resize(1, 1);
    uint16_t out[2];
    std::memcpy(out, image.buffer, sizeof out);
    // 65535 + 65533 passes 16 bits, so these results hold only if sums are kept wider than a
    // channel and each pair of bytes is averaged as one value.
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[1], 65534);
}

TEST(ImgResize, EnlargeTakesTheNearestSample) {
    img_c image = ramp(2, 2);
    image.resize(3, 3);
    ASSERT_EQ(image.width, 3);
    EXPECT_EQ(image.buffer[0], 0);       // (0,0) from (0,0)
    EXPECT_EQ(image.buffer[4], 0);       // (1,1) from (0,0)
    EXPECT_EQ(image.buffer[8], 11);      // (2,2) from (1,1)
    EXPECT_EQ(image.buffer[2], 1);       // (2,0) from (1,0)

    img_c row = ramp(2, 1);
    row.resize(4, 1);  // a height of 1 keeps row 0
    ASSERT_EQ(row.width, 4);
    // Four output columns come from two source columns: the first three take column 0 and only the
    // last takes column 1.
    const uint8_t expected[4] = {0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(row.buffer, expected, 4), 0);
}

TEST(ImgResize, DropsChainsAndIgnoresOtherFormats) {
    img_c cube(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 0, 3, nullptr);
    cube.resize(2, 2);
    EXPECT_EQ(cube.depth, 1);
    EXPECT_EQ(cube.mip_count, 1);

    for (int32_t format : {OZMSDK_IMG_FORMAT_RGB32F, OZMSDK_IMG_FORMAT_RGBA16F, OZMSDK_IMG_FORMAT_DXT1}) {
        img_c image = img_pattern(4, 4, format);
        img_c before = image;
        image.resize(2, 2);
        EXPECT_TRUE(img_same(image, before)) << format;
    }
    img_c image = ramp(4, 4);
    img_c before = image;
    image.resize(0, 3);
    EXPECT_TRUE(img_same(image, before));
}

TEST(ImgCanvas, CropsAndPadsTopLeft) {
    img_c image = ramp(4, 2);
    ASSERT_TRUE(image.canvas(2, 3));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 3);
    // Both rows keep their two left columns, and the added third row is zero.
    const uint8_t expected[6] = {0, 1, 10, 11, 0, 0};
    EXPECT_EQ(std::memcmp(image.buffer, expected, 6), 0);

    // canvas returns false for the same size, for R32F and for a negative width.
    EXPECT_FALSE(image.canvas(2, 3));  // same size
    img_c floats = img_pattern(2, 2, OZMSDK_IMG_FORMAT_R32F);
    EXPECT_FALSE(floats.canvas(4, 4));
    EXPECT_FALSE(image.canvas(-1, 4));
}
