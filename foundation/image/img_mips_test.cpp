/*
 * Tests img_c::build_mips: exact values of a small 8-bit chain and of a volume, uniform images of
 * several formats, depths and odd sizes staying uniform down the whole chain, clamping of the
 * level count, refusal of block formats, and the zeroed levels given to packed formats.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_pixel.h"
#include "foundation/image/img_test_util.h"

TEST(ImgMips, ChainOfAFourByFour) {
    img_c image(4, 4, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    for (int i = 0; i < 16; i++) image.buffer[i] = uint8_t(10 * i);
    ASSERT_TRUE(image.build_mips(10));
    // Ten levels are asked for but a 4 × 4 allows 3 (4 × 4, 2 × 2, 1 × 1), which start at byte
    // offsets 0, 16 and 20.
    ASSERT_EQ(image.mip_count, 3);
    const uint8_t* level1 = image.buffer + 16;
    // Depth 1: the slice step is 0, so every sample counts twice.
    EXPECT_EQ(level1[0], ((0 + 10 + 40 + 50) * 2) >> 3);
    // The top-left block 0, 10, 40, 50 counted twice gives 200 >> 3 = 25; the bottom-right block
    // 100, 110, 140, 150 gives 1000 >> 3 = 125.
    EXPECT_EQ(level1[3], ((100 + 110 + 140 + 150) * 2) >> 3);
    EXPECT_EQ(image.buffer[20], ((level1[0] + level1[1] + level1[2] + level1[3]) * 2) >> 3);
}

TEST(ImgMips, VolumesAverageNeighbouringSlices) {
    img_c volume(2, 2, OZMSDK_IMG_FORMAT_R32F, 2, 1, nullptr);
    const float values[8] = {1, 2, 3, 4, 10, 20, 30, 40};
    std::memcpy(volume.buffer, values, sizeof values);
    ASSERT_TRUE(volume.build_mips(2));
    float top;
    std::memcpy(&top, volume.buffer + sizeof values, 4);
    // The single value of level 1 averages both slices: 110 × 0.125 = 13.75, exact in float.
    EXPECT_EQ(top, (1 + 2 + 3 + 4 + 10 + 20 + 30 + 40) * 0.125f);
}

TEST(ImgMips, UniformImagesStayUniformAtEveryLevel) {
    struct case_t {
        int32_t w, h, depth, format;
    };
    // Depth 0 is a six-face cube and depth 3 a volume with an odd slice count; widths 5, 7 and 9
    // leave unpaired samples.
    const case_t cases[] = {
        {5, 3, 1, OZMSDK_IMG_FORMAT_RGBA16}, {7, 7, 0, OZMSDK_IMG_FORMAT_RGB8}, {6, 2, 3, OZMSDK_IMG_FORMAT_RG32F},
        {9, 4, 1, OZMSDK_IMG_FORMAT_RGBA16F}, {1, 8, 1, OZMSDK_IMG_FORMAT_R8},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.format);
        img_c image(c.w, c.h, c.format, c.depth, 1, nullptr);
        int32_t pixel = image.bytes_per_pixel();
        uint8_t sample[16];
        float px[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        for (int k = 0; k < image.channels(); k++) {
            int32_t width = image.bytes_per_channel();
            // Sample bytes follow the same format order as the averaging: 8-bit up to RGBA8,
            // 16-bit integers up to RGBA16, halves up to RGBA16F, then floats; 0.25 × 255
            // truncates to 63.
            if (c.format <= OZMSDK_IMG_FORMAT_RGBA8) sample[k] = uint8_t(px[k] * 255);
            else if (c.format <= OZMSDK_IMG_FORMAT_RGBA16) {
                uint16_t v = uint16_t(px[k] * 65535);
                std::memcpy(sample + k * width, &v, 2);
            } else if (c.format <= OZMSDK_IMG_FORMAT_RGBA16F) {
                uint16_t v = img_float_to_half(px[k]);
                std::memcpy(sample + k * width, &v, 2);
            } else {
                std::memcpy(sample + k * width, &px[k], 4);
            }
        }
        for (int64_t i = 0; i < image.pixel_count(0, 1); i++) {
            std::memcpy(image.buffer + i * pixel, sample, size_t(pixel));
        }
        ASSERT_TRUE(image.build_mips(99));
        ASSERT_EQ(image.mip_count, image.max_mips());
        int64_t n = image.pixel_count(0, image.mip_count);
        // Eight equal values average back to the same bytes in each format, so every pixel of
        // every level must match the sample exactly.
        for (int64_t i = 0; i < n; i++) ASSERT_EQ(std::memcmp(image.buffer + i * pixel, sample, size_t(pixel)), 0) << i;
    }
}

TEST(ImgMips, LevelCountsAndRefusals) {
    img_c image = img_pattern(8, 8, OZMSDK_IMG_FORMAT_RGBA8);
    img_c level0 = image;
    ASSERT_TRUE(image.build_mips(3));
    EXPECT_EQ(image.mip_count, 3);
    // 0 is clamped to 1, which drops levels 1 and 2 and keeps level 0 byte for byte.
    ASSERT_TRUE(image.build_mips(0));  // level 0 is kept
    EXPECT_EQ(image.mip_count, 1);
    EXPECT_TRUE(img_same(image, level0));

    img_c blocks = img_pattern(8, 8, OZMSDK_IMG_FORMAT_DXT1);
    // Block formats are refused, and the image keeps its single level.
    EXPECT_FALSE(blocks.build_mips(4));
    EXPECT_EQ(blocks.mip_count, 1);

    // Packed formats get their levels allocated but not computed.
    img_c packed = img_pattern(4, 4, OZMSDK_IMG_FORMAT_RGBE8);
    ASSERT_TRUE(packed.build_mips(3));
    EXPECT_EQ(packed.mip_count, 3);
    // Level 0 takes 4 × 4 × 4 = 64 bytes; every byte after it stays zero.
    for (int i = 64; i < packed.byte_size(0, 3); i++) EXPECT_EQ(packed.buffer[i], 0) << i;
}
