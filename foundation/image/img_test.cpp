/*
 * Tests the basics of img_c: an empty start, and the byte sizes and mip counts of flat, cube,
 * volume and block images. It also covers what create accepts and refuses, deep copies and moves,
 * clamped pixel lookups, flips, clear and the colour constants.
 */
#include "foundation/image/img.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "foundation/image/img_test_util.h"

TEST(Img, StartsEmpty) {
    img_c image;
    EXPECT_EQ(image.buffer, nullptr);
    EXPECT_EQ(image.width | image.height | image.depth | image.mip_count | image.format, 0);
    EXPECT_EQ(image.max_mips(), 0);
    EXPECT_EQ(image.pixel_at(0, 0), nullptr);
}

TEST(Img, ByteSizes) {
    img_c dxt(5, 3, OZMSDK_IMG_FORMAT_DXT1, 1, 3, nullptr);
    // DXT1 counts whole 4 x 4 blocks of 8 bytes: level 0 (5 x 3) is 2 x 1 blocks, and levels 2 x 1
    // and 1 x 1 are one block each.
    EXPECT_EQ(dxt.byte_size(0, 3), (2 * 1 + 1 * 1 + 1 * 1) * 8);
    img_c cube(4, 4, OZMSDK_IMG_FORMAT_RGB8, 0, 3, nullptr);
    // Depth 0 is a cube, so every level is counted six times.
    EXPECT_EQ(cube.byte_size(0, 3), (16 + 4 + 1) * 3 * 6);
    EXPECT_EQ(cube.pixel_count(0, 3), (16 + 4 + 1) * 6);
    EXPECT_EQ(cube.byte_size(1, 2), (4 + 1) * 3 * 6);
    EXPECT_EQ(cube.byte_size(0, 10), cube.byte_size(0, 3));  // stops after 1 x 1 x 1
    EXPECT_EQ(cube.byte_size(0, 3, OZMSDK_IMG_FORMAT_RGBA32F), (16 + 4 + 1) * 16 * 6);
    img_c volume(4, 2, OZMSDK_IMG_FORMAT_R8, 8, 4, nullptr);
    // Volume depth halves with each level too: 8, 4, 2, 1.
    EXPECT_EQ(volume.byte_size(0, 4), 4 * 2 * 8 + 2 * 1 * 4 + 1 * 1 * 2 + 1);
    EXPECT_EQ(img_c().byte_size(0, 1), 0);
}

TEST(Img, MaxMips) {
    struct case_t {
        int32_t w, h, d, mips;
    };
    // The expected count is the number of halvings of the largest side down to 1, plus one: 256
    // takes 8 halvings, giving 9; 4 x 4 x 16 follows its depth to 5; depth 0 counts as 1.
    const case_t cases[] = {{256, 64, 1, 9}, {32, 32, 1, 6}, {1, 1, 1, 1}, {3, 1, 1, 2}, {4, 4, 16, 5}, {8, 8, 0, 4}};
    for (const case_t& c : cases) {
        img_c image(c.w, c.h, OZMSDK_IMG_FORMAT_R8, c.d, 1, nullptr);
        EXPECT_EQ(image.max_mips(), c.mips) << c.w << "x" << c.h << "x" << c.d;
    }
}

TEST(Img, CreateAllocatesZeroedOrAdopts) {
    img_c image(3, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ASSERT_NE(image.buffer, nullptr);
    // A 3 x 2 RGB8 image is 18 bytes, all zero when no buffer is given.
    for (int i = 0; i < 18; i++) EXPECT_EQ(image.buffer[i], 0);

    uint8_t* bytes = new uint8_t[4]{1, 2, 3, 4};
    ASSERT_TRUE(image.create(2, 2, OZMSDK_IMG_FORMAT_R8, 1, 1, bytes));
    EXPECT_EQ(image.buffer, bytes);  // no copy

    // A chain longer than the picture allows ends at 1 x 1.
    ASSERT_TRUE(image.create(4, 2, OZMSDK_IMG_FORMAT_R8, 1, 9));
    // The levels are 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(image.mip_count, 3);
}

TEST(Img, CreateRefusesWhatCannotHavePixels) {
    struct case_t {
        int32_t w, h, format, depth, mips;
    };
    // Depth 0 is accepted elsewhere as a cube, but negative depth, zero mips, format codes 19 and
    // 99, and a size beyond memory all fail.
    const case_t cases[] = {
        {0, 4, OZMSDK_IMG_FORMAT_R8, 1, 1},  {4, -1, OZMSDK_IMG_FORMAT_R8, 1, 1},
        {4, 4, OZMSDK_IMG_FORMAT_NONE, 1, 1}, {4, 4, 19, 1, 1}, {4, 4, 99, 1, 1},
        {4, 4, OZMSDK_IMG_FORMAT_R8, -1, 1}, {4, 4, OZMSDK_IMG_FORMAT_R8, 1, 0},
        {INT32_MAX, INT32_MAX, OZMSDK_IMG_FORMAT_RGBA32F, 1, 1},  // no such memory
    };
    for (const case_t& c : cases) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        EXPECT_FALSE(image.create(c.w, c.h, c.format, c.depth, c.mips)) << c.w << " " << c.format;
        // A failed create leaves the image empty rather than holding its earlier pattern.
        EXPECT_EQ(image.buffer, nullptr);
        EXPECT_EQ(image.format, OZMSDK_IMG_FORMAT_NONE);
    }
}

TEST(Img, CopyMoveAndDestroy) {
    img_c a = img_pattern(5, 3, OZMSDK_IMG_FORMAT_RGBA16);
    img_c b(a);
    EXPECT_TRUE(img_same(a, b));
    // Copies are deep: changing one byte of b leaves a unchanged.
    EXPECT_NE(a.buffer, b.buffer);
    b.buffer[0] ^= 0xFF;
    EXPECT_FALSE(img_same(a, b));

    img_c c;
    c = a;
    EXPECT_TRUE(img_same(a, c));
    const img_c& itself = c;
    c = itself;  // copying itself keeps the pixels
    EXPECT_TRUE(c.copy(c));
    EXPECT_TRUE(img_same(a, c));

    uint8_t* pixels = a.buffer;
    img_c d(std::move(a));
    EXPECT_EQ(d.buffer, pixels);
    // The moved-from image is left empty.
    EXPECT_EQ(a.buffer, nullptr);
    EXPECT_EQ(a.width, 0);

    d.destroy();
    EXPECT_EQ(d.buffer, nullptr);
    EXPECT_EQ(d.width | d.height | d.depth | d.mip_count | d.format, 0);
    EXPECT_TRUE(d.create(1, 1, OZMSDK_IMG_FORMAT_R8));  // still usable

    img_c empty;
    // Copying an empty image succeeds and empties d.
    EXPECT_TRUE(d.copy(empty));
    EXPECT_EQ(d.buffer, nullptr);
}

TEST(Img, PixelAtClampsIntoTheImage) {
    img_c image(10, 10, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    // Out-of-range coordinates clamp to the nearest edge, so (-5, 1000) reads (0, 9) and (99, -1)
    // reads (9, 0).
    EXPECT_EQ(image.pixel_at(-5, 1000), image.buffer + (9 * 10 + 0) * 3);
    EXPECT_EQ(image.pixel_at(3, 4), image.buffer + (4 * 10 + 3) * 3);
    EXPECT_EQ(image.pixel_at(99, -1), image.buffer + 9 * 3);
}

TEST(Img, FlipsMirrorLevelZero) {
    img_c image(3, 2, OZMSDK_IMG_FORMAT_R16, 1, 1, nullptr);
    uint16_t values[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(image.buffer, values, sizeof values);
    image.flip_v();
    std::memcpy(values, image.buffer, sizeof values);
    // flip_v swaps the two rows, giving 4 5 6 1 2 3; flip_h then reverses each row, moving each
    // two-byte sample as a whole.
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[5], 3);
    image.flip_h();
    std::memcpy(values, image.buffer, sizeof values);
    const uint16_t expected[6] = {6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(values, expected, sizeof values), 0);

    img_c row = img_pattern(4, 1, OZMSDK_IMG_FORMAT_RGB8);
    img_c before = row;
    row.flip_v();  // a single row stays
    EXPECT_TRUE(img_same(row, before));

    img_c blocks = img_pattern(8, 8, OZMSDK_IMG_FORMAT_DXT5);
    before = blocks;
    blocks.flip_h();
    blocks.flip_v();
    // Both flips leave block formats as they are.
    EXPECT_TRUE(img_same(blocks, before));
}

TEST(Img, ClearZeroesEveryLevelButNotBlocks) {
    img_c image(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 0, 3, nullptr);
    std::memset(image.buffer, 7, size_t(image.byte_size(0, 3)));
    image.clear();
    // Every level of all six faces is zeroed, not only level 0.
    for (int64_t i = 0; i < image.byte_size(0, 3); i++) ASSERT_EQ(image.buffer[i], 0) << i;

    img_c blocks = img_pattern(4, 4, OZMSDK_IMG_FORMAT_DXT1);
    img_c before = blocks;
    blocks.clear();
    EXPECT_TRUE(img_same(blocks, before));
}

TEST(Img, ColourConstants) {
    const rgb8_t* colours[] = {&img_black, &img_white, &img_red,  &img_green, &img_blue,
                               &img_yellow, &img_magenta, &img_cyan, &img_grey};
    const uint8_t expected[9][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},    {0, 0, 255},
                                    {255, 255, 0}, {255, 0, 255},   {0, 255, 255}, {128, 128, 128}};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(colours[i]->r, expected[i][0]) << i;
        EXPECT_EQ(colours[i]->g, expected[i][1]) << i;
        EXPECT_EQ(colours[i]->b, expected[i][2]) << i;
    }
}
