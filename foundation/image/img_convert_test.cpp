/*
 * Checks img_c's pixel conversions, channel swap, grey-scale reduction and normalisation, mostly
 * on single-pixel images whose raw buffer bytes are compared with hand-computed values. Each test
 * builds its input with single or img_pattern, calls one method, then inspects format, shape or
 * buffer. Refusal cases snapshot the image first and require img_same afterwards, so a refused
 * call must leave every field and byte untouched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_pixel.h"
#include "foundation/image/img_test_util.h"

namespace {

// Builds a 1×1 image with one level and a depth of 1 and copies size raw bytes into it; callers
// pass exactly one pixel of format, e.g. 12 bytes for three 32-bit floats.
img_c single(int32_t format, const void* pixel, size_t size) {
    img_c image(1, 1, format, 1, 1, nullptr);
    std::memcpy(image.buffer, pixel, size);
    return image;
}

// Copies the first N values of type T out of the byte buffer with memcpy, which avoids alignment
// and aliasing trouble, and compares each one, tagging a mismatch with its channel index.
template <typename T, size_t N>
void expect_pixel(const img_c& image, const T (&expected)[N]) {
    T got[N];
    std::memcpy(got, image.buffer, sizeof got);
    for (size_t i = 0; i < N; i++) EXPECT_EQ(got[i], expected[i]) << "channel " << i;
}

}  // namespace

TEST(ImgConvert, ExactCases) {
    const uint8_t grey[1] = {128};
    img_c a = single(OZMSDK_IMG_FORMAT_R8, grey, 1);
    ASSERT_TRUE(a.convert(OZMSDK_IMG_FORMAT_RGB32F));
    EXPECT_EQ(a.format, OZMSDK_IMG_FORMAT_RGB32F);
    // The expected value is built from the same float factor, so the exact comparison holds;
    // EXPECT_NEAR then pins it to 128/255, about 0.50196, carried into all three channels.
    const float spread[3] = {128 * 0.003921569f, 128 * 0.003921569f, 128 * 0.003921569f};
    expect_pixel(a, spread);
    EXPECT_NEAR(spread[0], 0.50196f, 1e-5f);

    const uint8_t red[3] = {255, 0, 0};
    img_c b = single(OZMSDK_IMG_FORMAT_RGB8, red, 3);
    ASSERT_TRUE(b.convert(OZMSDK_IMG_FORMAT_R8));
    // Matches a red weight of 77 out of 256 with rounding: (77 × 255 + 128) >> 8 = 19763 >> 8 =
    // 77.
    const uint8_t luma[1] = {77};
    expect_pixel(b, luma);

    const uint8_t rgbe[4] = {128, 64, 32, 129};
    img_c c = single(OZMSDK_IMG_FORMAT_RGBE8, rgbe, 4);
    ASSERT_TRUE(c.convert(OZMSDK_IMG_FORMAT_RGBA32F));
    // Exponent 129 is one above the bias of 128, and each mantissa is a fraction of 256: 128/256 ×
    // 2 = 1.0, 64 → 0.5, 32 → 0.25; the source has no alpha, so alpha comes out as 1.
    const float decoded[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    expect_pixel(c, decoded);

    const float one[3] = {1.0f, 0.0f, 0.0f};
    img_c d = single(OZMSDK_IMG_FORMAT_RGB32F, one, 12);
    ASSERT_TRUE(d.convert(OZMSDK_IMG_FORMAT_RGBE8));
    // Packing reverses that: 1.0 needs exponent 129 and mantissa 128, and zero channels store 0.
    const uint8_t packed_one[4] = {128, 0, 0, 129};
    expect_pixel(d, packed_one);

    img_c e = single(OZMSDK_IMG_FORMAT_RGB32F, one, 12);
    ASSERT_TRUE(e.convert(OZMSDK_IMG_FORMAT_RGB9E5));
    // Red's 9-bit mantissa sits in the low bits and the 5-bit exponent in the top five: 256/512 ×
    // 2^(16 - 15) = 1.0.
    const uint32_t word[1] = {256u | (16u << 27)};
    expect_pixel(e, word);
}

TEST(ImgConvert, IntegerFormatsScaleAndClamp) {
    const float values[4] = {1.5f, -0.25f, 0.5f, 0.2f};
    img_c a = single(OZMSDK_IMG_FORMAT_RGBA32F, values, 16);
    ASSERT_TRUE(a.convert(OZMSDK_IMG_FORMAT_RGBA16));
    // Values clamp to [0, 1] and round to nearest: 1.5 → 65535, -0.25 → 0, 0.5 × 65535 = 32767.5 →
    // 32768, 0.2 × 65535 = 13107.
    const uint16_t wide[4] = {65535, 0, 32768, 13107};
    expect_pixel(a, wide);

    img_c b = single(OZMSDK_IMG_FORMAT_RGBA32F, values, 16);
    ASSERT_TRUE(b.convert(OZMSDK_IMG_FORMAT_RGBA8));
    // The same rule at 8 bits: 127.5 → 128 and 0.2 × 255 = 51.
    const uint8_t narrow[4] = {255, 0, 128, 51};
    expect_pixel(b, narrow);

    img_c c = single(OZMSDK_IMG_FORMAT_RGBA32F, values, 16);
    ASSERT_TRUE(c.convert(OZMSDK_IMG_FORMAT_RGB10A2));
    // Red in the top ten bits, alpha in the bottom two.
    const uint32_t packed[1] = {(1023u << 22) | (0u << 12) | (512u << 2) | 1u};
    // Ten-bit blue gives 0.5 × 1023 = 511.5 → 512, and two-bit alpha gives 0.2 × 3 = 0.6 → 1.
    expect_pixel(c, packed);

    // A NaN channel must come out as 0.
    const float nan_pixel[1] = {NAN};
    img_c d = single(OZMSDK_IMG_FORMAT_R32F, nan_pixel, 4);
    ASSERT_TRUE(d.convert(OZMSDK_IMG_FORMAT_R8));
    EXPECT_EQ(d.buffer[0], 0);
}

TEST(ImgConvert, ChannelsFillAndMerge) {
    const uint8_t two[2] = {255, 51};
    img_c a = single(OZMSDK_IMG_FORMAT_RG8, two, 2);
    // Widening fills the channels the source lacks: missing colour with 0 and missing alpha with
    // full opacity.
    ASSERT_TRUE(a.convert(OZMSDK_IMG_FORMAT_RGBA8));
    const uint8_t widened[4] = {255, 51, 0, 255};  // no blue in a two-channel source
    expect_pixel(a, widened);

    const uint16_t grey[1] = {65535};
    img_c b = single(OZMSDK_IMG_FORMAT_R16, grey, 2);
    // One grey channel is copied into red, green and blue, and narrowing 16 bits to 8 takes 65535
    // to 255.
    ASSERT_TRUE(b.convert(OZMSDK_IMG_FORMAT_RGBA8));
    const uint8_t white[4] = {255, 255, 255, 255};
    expect_pixel(b, white);

    const uint8_t rgb[3] = {10, 20, 30};
    img_c c = single(OZMSDK_IMG_FORMAT_RGB8, rgb, 3);
    ASSERT_TRUE(c.convert(OZMSDK_IMG_FORMAT_RGBA8));
    const uint8_t opaque[4] = {10, 20, 30, 255};
    expect_pixel(c, opaque);
}

TEST(ImgConvert, KeepsEveryLevelAndFace) {
    // Depth 0 and three mip levels; every channel of every pixel that pixel_count(0, 3) reports
    // gets i modulo 256, so a byte-exact round trip is checked on each level.
    img_c cube(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 0, 3, nullptr);
    int64_t n = cube.pixel_count(0, 3);
    for (int64_t i = 0; i < n * 4; i++) cube.buffer[i] = uint8_t(i);
    img_c original = cube;
    ASSERT_TRUE(cube.convert(OZMSDK_IMG_FORMAT_RGBA16F));
    EXPECT_EQ(cube.depth, 0);
    EXPECT_EQ(cube.mip_count, 3);
    ASSERT_TRUE(cube.convert(OZMSDK_IMG_FORMAT_RGBA8));
    EXPECT_TRUE(img_same(cube, original));  // binary16 holds 8-bit values exactly
}

TEST(ImgConvert, RefusalsLeaveTheImageAlone) {
    struct case_t {
        int32_t from, to;
    };
    // Every pair is a conversion convert must refuse: packed or block-compressed formats on either
    // side, NONE as a target, and the shared-exponent sources toward the listed targets.
    const case_t cases[] = {
        {OZMSDK_IMG_FORMAT_RGBE8, OZMSDK_IMG_FORMAT_RGBA16},  {OZMSDK_IMG_FORMAT_RGBE8, OZMSDK_IMG_FORMAT_RGB8},
        {OZMSDK_IMG_FORMAT_RGB565, OZMSDK_IMG_FORMAT_RGB8},   {OZMSDK_IMG_FORMAT_DXT1, OZMSDK_IMG_FORMAT_RGB8},
        {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_DXT5},     {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_RGB565},
        {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_NONE},     {OZMSDK_IMG_FORMAT_RGB9E5, OZMSDK_IMG_FORMAT_RGB32F},
    };
    for (const case_t& c : cases) {
        img_c image = img_pattern(4, 4, c.from);
        img_c before = image;
        EXPECT_FALSE(image.convert(c.to)) << c.from << " to " << c.to;
        EXPECT_TRUE(img_same(image, before));
    }
    // Converting to the current format counts as success, while an image holding no data fails.
    img_c same = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_TRUE(same.convert(OZMSDK_IMG_FORMAT_RGB8));
    img_c empty;
    EXPECT_FALSE(empty.convert(OZMSDK_IMG_FORMAT_RGB8));
}

TEST(ImgConvert, Swap) {
    const uint16_t pixel[3] = {1, 2, 3};
    img_c image = single(OZMSDK_IMG_FORMAT_RGB16, pixel, 6);
    ASSERT_TRUE(image.swap(0, 2));
    const uint16_t swapped[3] = {3, 2, 1};
    expect_pixel(image, swapped);

    // Channel indices run from 0 to channels - 1, so 3 and -1 are refused on a three-channel
    // image, as is a swap on RGBE8.
    EXPECT_FALSE(image.swap(0, 3));
    EXPECT_FALSE(image.swap(-1, 0));
    img_c packed = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGBE8);
    EXPECT_FALSE(packed.swap(0, 2));
}

TEST(ImgConvert, GreyScale) {
    // The result is single-channel: alpha is dropped and white stays 255.
    const uint8_t white[4] = {255, 255, 255, 9};
    img_c a = single(OZMSDK_IMG_FORMAT_RGBA8, white, 4);
    ASSERT_TRUE(a.to_gray_scale());
    EXPECT_EQ(a.format, OZMSDK_IMG_FORMAT_R8);
    EXPECT_EQ(a.buffer[0], 255);

    const uint16_t red[3] = {65535, 0, 0};
    img_c b = single(OZMSDK_IMG_FORMAT_RGB16, red, 6);
    ASSERT_TRUE(b.to_gray_scale());
    EXPECT_EQ(b.format, OZMSDK_IMG_FORMAT_R16);
    const uint16_t luma[1] = {19712};  // (77 x 65535 + 128) >> 8
    expect_pixel(b, luma);

    // A single-channel, a float and a two-channel format are all refused and left as they were.
    for (int32_t format : {OZMSDK_IMG_FORMAT_R8, OZMSDK_IMG_FORMAT_RGB32F, OZMSDK_IMG_FORMAT_RG8}) {
        img_c image = img_pattern(2, 2, format);
        img_c before = image;
        EXPECT_FALSE(image.to_gray_scale()) << format;
        EXPECT_TRUE(img_same(image, before));
    }
}

TEST(ImgConvert, Normalize) {
    const float values[3] = {4.0f, 1.0f, 0.5f};
    img_c image = single(OZMSDK_IMG_FORMAT_RGB32F, values, 12);
    float maximum = 0.0f;
    // The largest channel value is reported and every channel is divided by it: 4 → 1, 1 → 0.25,
    // 0.5 → 0.125.
    ASSERT_TRUE(image.normalize(maximum));
    EXPECT_EQ(maximum, 4.0f);
    const float scaled[3] = {1.0f, 0.25f, 0.125f};
    expect_pixel(image, scaled);

    const float dim[1] = {0.5f};
    img_c low = single(OZMSDK_IMG_FORMAT_R32F, dim, 4);
    // When no value exceeds 1 the reported maximum is 1 and the pixels are unchanged.
    ASSERT_TRUE(low.normalize(maximum));
    EXPECT_EQ(maximum, 1.0f);
    expect_pixel(low, dim);

    img_c bytes = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_FALSE(bytes.normalize(maximum));
}
