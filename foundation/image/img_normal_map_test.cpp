/*
 * Tests img_c::to_normal_map on two height fields, a flat one and an even slope, with expected
 * bytes worked by hand from the 5 x 5 filter, the unit-vector scaling and each packing's field
 * widths. They cover the byte, 16-bit and narrow packings, grey conversion of colour input, cube
 * faces kept apart, and the targets and sources that are refused without touching the image.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_test_util.h"

namespace {

// Makes an R8 image of one level, with every byte counted by byte_size(0, 1) set to the height. A
// flat field has zero gradient, because the derivative taps 1, 2, 0, -2, -1 sum to 0.
img_c flat(int32_t size, uint8_t height, int32_t depth = 1) {
    img_c image(size, size, OZMSDK_IMG_FORMAT_R8, depth, 1, nullptr);
    std::memset(image.buffer, height, size_t(image.byte_size(0, 1)));
    return image;
}

// 8 x 8 heights rising by 32 per column.
img_c slope() {
    img_c image(8, 8, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    for (int i = 0; i < 64; i++) image.buffer[i] = uint8_t(32 * (i % 8));
    return image;
}

}  // namespace

TEST(ImgNormalMap, FlatMapFacesUp) {
    img_c image = flat(4, 100);
    // With no gradient the vector is (0, 0, 1). X and Y pack as (0 + 1) x 255 / 2 = 127.5,
    // truncated to 127, Z packs as 255, and the height goes to alpha unchanged.
    ASSERT_TRUE(image.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 1.0f, 1.0f));
    EXPECT_EQ(image.format, OZMSDK_IMG_FORMAT_RGBA8);
    const uint8_t expected[4] = {127, 127, 255, 100};  // X, Y, Z, height
    for (int i = 0; i < 16; i++) ASSERT_EQ(std::memcmp(image.buffer + 4 * i, expected, 4), 0) << i;

    img_c wide = flat(4, 100);
    ASSERT_TRUE(wide.to_normal_map(OZMSDK_IMG_FORMAT_RGBA16, 1.0f, 1.0f));
    // In 16 bits the same halves truncate to 32767, and alpha spreads the height byte by 257, so
    // 100 becomes 25700.
    const uint16_t expected16[4] = {32767, 32767, 65535, 100 * 257};
    uint16_t got[4];
    std::memcpy(got, wide.buffer, sizeof got);
    EXPECT_EQ(std::memcmp(got, expected16, sizeof got), 0);
}

TEST(ImgNormalMap, SlopeTiltsX) {
    img_c image = slope();
    ASSERT_TRUE(image.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 0.1f, 1.0f));
    // Column 3: gx = 16 (32 + 128 - 256 - 160) / 12240, z = 0.1 x 128 / 8.
    const uint8_t* p = image.buffer + 4 * (2 * 8 + 3);
    // Finishing the sum: gx = -4096 / 12240 = -0.335 and z = 1.6, so the length is 1.635. X =
    // -0.205 packs to 0.795 x 127.5 = 101, and Z = 0.979 packs to 252.
    EXPECT_EQ(p[0], 101);
    // Heights vary only by column, so the Y taps down each column cancel and Y stays at the flat
    // 127.
    EXPECT_EQ(p[1], 127);
    EXPECT_EQ(p[2], 252);
    // Alpha is the centre height, 32 x column 3.
    EXPECT_EQ(p[3], 96);

    img_c packed = slope();
    ASSERT_TRUE(packed.to_normal_map(OZMSDK_IMG_FORMAT_RG8, 0.1f, 1.0f));
    // The 16-bit word holds X in its high byte: Y comes first in memory.
    const uint8_t* q = packed.buffer + 2 * (2 * 8 + 3);
    EXPECT_EQ(q[0], 127);
    EXPECT_EQ(q[1], 101);
}

TEST(ImgNormalMap, NarrowPackings) {
    struct case_t {
        int32_t format;
        uint32_t word;
    };
    // Flat map of height 0xF3: X and Y at half scale, Z full, alpha the height's top bits.
    const case_t cases[] = {
        {OZMSDK_IMG_FORMAT_RGB565, (15u << 11) | (31u << 5) | 31u},
        {OZMSDK_IMG_FORMAT_RGBA4, 7u | (7u << 4) | (15u << 8) | (15u << 12)},
        {OZMSDK_IMG_FORMAT_RGB10A2, 511u | (511u << 10) | (1023u << 20) | (3u << 30)},
    };
    // Each X and Y is half the field's maximum, truncated: 15 of 31, 31 of 63, 7 of 15 and 511 of
    // 1023. Z fills its field, and the alpha shift takes 0xF3 to 15 for four bits and to 3 for
    // two.
    for (const case_t& c : cases) {
        img_c image = flat(2, 0xF3);
        ASSERT_TRUE(image.to_normal_map(c.format, 1.0f, 1.0f)) << c.format;
        // Only bytes_per_pixel bytes are copied, over a word that starts at zero.
        uint32_t word = 0;
        std::memcpy(&word, image.buffer, size_t(image.bytes_per_pixel()));
        EXPECT_EQ(word, c.word) << c.format;
    }
}

TEST(ImgNormalMap, ColourTurnsGreyAndFacesStaySeparate) {
    img_c colour(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    std::memset(colour.buffer, 200, 12);
    // RGB8 input goes through to_gray_scale before packing, and the first pixel's alpha is
    // expected to hold the grey height, 200.
    ASSERT_TRUE(colour.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 1.0f, 1.0f));
    EXPECT_EQ(colour.buffer[3], 200);

    // Depth 0 makes the conversion treat the image as six faces. Each 4 x 4 face at level 0 gets
    // its own flat height, 10 x face.
    img_c cube(4, 4, OZMSDK_IMG_FORMAT_R8, 0, 3, nullptr);
    int64_t face = 16;
    for (int f = 0; f < 6; f++) std::memset(cube.buffer + f * face, 10 * f, size_t(face));
    // Alpha is the centre height, so these checks show that each face is packed at its own
    // 16-pixel offset and that depth and mip_count are kept. The level factor 0.5 halves z for
    // each smaller level, which only levels above 0 would show.
    ASSERT_TRUE(cube.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 1.0f, 0.5f));
    EXPECT_EQ(cube.depth, 0);
    EXPECT_EQ(cube.mip_count, 3);
    for (int f = 0; f < 6; f++) {
        for (int i = 0; i < 16; i++) ASSERT_EQ(cube.buffer[4 * (f * face + i) + 3], 10 * f) << f << " " << i;
    }
}

TEST(ImgNormalMap, RefusalsLeaveTheImageAlone) {
    // None of these targets has a packing, so to_normal_map returns false before to_gray_scale can
    // change the RGB8 pattern.
    for (int32_t target : {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_R8, OZMSDK_IMG_FORMAT_DXT5}) {
        img_c image = img_pattern(4, 4, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        EXPECT_FALSE(image.to_normal_map(target, 1.0f, 1.0f)) << target;
        EXPECT_TRUE(img_same(image, before));
    }
    // R16 is neither a colour format that turns grey nor R8, so it is refused after the packing is
    // found.
    img_c wide = img_pattern(4, 4, OZMSDK_IMG_FORMAT_R16);
    EXPECT_FALSE(wide.to_normal_map(OZMSDK_IMG_FORMAT_RGBA8, 1.0f, 1.0f));
}
