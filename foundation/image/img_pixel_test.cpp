/*
 * Checks the converters of img_pixel.h against hand-worked values, including the edges of the half
 * format: overflow into infinity, subnormals, rounding and NaN payloads. The round-trip test walks
 * all 65536 halves, so a change to either half function shows up there.
 */
#include "foundation/image/img_pixel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

TEST(ImgPixel, FloatToHalf) {
    struct case_t {
        float value;
        uint16_t half;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 2^-25 lies exactly half-way to the smallest subnormal and rounds up to 1, while 2^-26 drops
    // to 0. The quiet NaN 0x7FC00000 keeps mantissa 0x400000 >> 13 = 0x200.
    const case_t cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},                 // largest half
        {65520.0f, 0x7C00},                 // rounds up into infinity
        {1e6f, 0x7C00},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {std::ldexp(1.0f, -14), 0x0400},    // smallest normal
        {std::ldexp(1.0f, -24), 0x0001},    // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0001},    // half of it rounds away from zero
        {std::ldexp(1.0f, -26), 0x0000},
        {-1e-30f, 0x8000},                  // signed zero
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},  // half-way rounds up
        {std::bit_cast<float>(0x7FC00000u), 0x7E00},
        {std::bit_cast<float>(0x7F800001u), 0x7C01},  // a NaN keeps a mantissa bit
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(img_float_to_half(c.value), c.half);
    }
}

TEST(ImgPixel, EveryHalfSurvivesTheRoundTrip) {
    for (uint32_t h = 0; h < 0x10000; h++) {
        float f = img_half_to_float(uint16_t(h));
        // NaN halves need only a full exponent field. All the others must come back bit for bit,
        // including both zeros and both infinities.
        if (std::isnan(f)) {
            EXPECT_EQ(h & 0x7C00, 0x7C00u);
            continue;
        }
        ASSERT_EQ(img_float_to_half(f), h) << std::hex << h;
    }
    EXPECT_EQ(img_half_to_float(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(img_half_to_float(0x7BFF), 65504.0f);
}

TEST(ImgPixel, Rgbe) {
    uint8_t out[4];
    img_float_to_rgbe(1.0f, 0.0f, 0.0f, out);
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 129);

    img_float_to_rgbe(1e-33f, 0.0f, 0.0f, out);
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    // -5 and NaN pack as 0, so 2.0 alone sets the exponent: frexp gives 0.5 x 2^2, which makes
    // mantissa 128 and exponent byte 130.
    img_float_to_rgbe(-5.0f, NAN, 2.0f, out);  // not packable: counted as 0
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 128);
    EXPECT_EQ(out[3], 130);

    const uint8_t rgbe[4] = {128, 64, 32, 129};
    float c[3];
    img_rgbe_to_float(rgbe, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[2], 0.25f);
    // An exponent byte of 0 decodes to black, whatever the mantissas hold.
    const uint8_t zero_exponent[4] = {200, 10, 10, 0};
    img_rgbe_to_float(zero_exponent, c);
    EXPECT_EQ(c[0], 0.0f);
}

TEST(ImgPixel, Rgb9e5) {
    EXPECT_EQ(img_float_to_rgb9e5(1.0f, 0.0f, 0.0f), 256u | (16u << 27));
    // The largest channel, 0.5, is 0.5 x 2^0. Scale 512 gives G 256 and B 128, with exponent 0 +
    // 15.
    EXPECT_EQ(img_float_to_rgb9e5(0.0f, 0.5f, 0.25f), (256u << 9) | (128u << 18) | (15u << 27));
    EXPECT_EQ(img_float_to_rgb9e5(1e-5f, 0.0f, 0.0f), 0u);  // below 2^-16
    // 70000 takes the saturated path: R clamps to 511, and G is 1280 / 128 = 10.
    EXPECT_EQ(img_float_to_rgb9e5(70000.0f, 1280.0f, 0.0f), 511u | (10u << 9) | (31u << 27));
    EXPECT_EQ(img_float_to_rgb9e5(-1.0f, 1.0f, 0.0f), (256u << 9) | (16u << 27));
}
