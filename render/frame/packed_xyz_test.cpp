/*
 * Checks the 6-byte shared-exponent colour packing: exponent and mantissas for simple values, the
 * exact byte layout, black and out-of-range inputs, the truncation error over random colours, and
 * unpacking over every exponent.
 */
#include "render/frame/packed_xyz.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

TEST(PackedXyz, SharedExponentAndTwelveBitMantissas) {
    // The largest component is 1: frexp gives 0.5 and 2^1, the scale 0.5 * 4096 / 1 is 2048, and
    // the exponent is 1 + 128 = 129; unpacking multiplies by 2^(129 - 140) = 2^-11.
    const packed_xyz_t p = pack_xyz(color3_t{1, 0.5f, 0.25f});
    EXPECT_EQ(p.exponent(), 129);
    EXPECT_EQ(p.mantissa(0), 2048);
    EXPECT_EQ(p.mantissa(1), 1024);
    EXPECT_EQ(p.mantissa(2), 512);
    const color3_t c = unpack_xyz(p);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[2], 0.25f);
}

TEST(PackedXyz, ByteLayout) {
    // Mantissas 0xFED, 0x987, 0x821 with exponent 129 (0x081).
    const packed_xyz_t p = pack_xyz(color3_t{0xFED / 2048.0f, 0x987 / 2048.0f, 0x821 / 2048.0f});
    // Byte 4 holds the X and Y high nibbles, F and 9; byte 5 holds the Z high nibble 8 and the
    // exponent's high nibble 0.
    const uint8_t expected[6] = {0xED, 0x87, 0x21, 0x81, 0xF9, 0x80};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.bytes[i], expected[i]) << "byte " << i;
}

TEST(PackedXyz, BlackAndOutOfRangeComponents) {
    // Below 1e-32, the largest component packs as black, as do negative and NaN ones.
    const color3_t black_cases[] = {{-1, 0, 0}, {0, 0, 0}, {1e-33f, 5e-33f, 0}, {NAN, -2, 0}};
    for (const color3_t& c : black_cases) {
        const packed_xyz_t p = pack_xyz(c);
        for (uint8_t byte : p.bytes) EXPECT_EQ(byte, 0);
        const color3_t u = unpack_xyz(p);
        EXPECT_EQ(u[0] + u[1] + u[2], 0.0f);
    }
    const color3_t u = unpack_xyz(pack_xyz(color3_t{INFINITY, NAN, 1}));
    EXPECT_NEAR(u[0], FLT_MAX, FLT_MAX * 1e-3f);
    EXPECT_EQ(u[1], 0.0f);
}

TEST(PackedXyz, RoundTripKeepsElevenBitsOfTheLargestComponent) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> mantissa(0, 1);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 10000; ++i) {
        color3_t c;
        // exponent / 8 truncates, giving powers of two from 2^-7 to 2^7.
        for (int k = 0; k < 3; ++k) c[k] = std::ldexp(mantissa(random), exponent(random) / 8);
        const float m = std::fmax(c[0], std::fmax(c[1], c[2]));
        const color3_t u = unpack_xyz(pack_xyz(c));
        for (int k = 0; k < 3; ++k) {
            // Conversion truncates, so unpacking never exceeds the input and loses less than one
            // step, at most m / 2048, since the largest mantissa is at least 2048.
            ASSERT_LE(u[k], c[k]);
            ASSERT_LE(c[k] - u[k], m / 2048) << c[k];
        }
    }
}

// mantissa x 2^(exponent - 140) over the whole 12-bit exponent range: tiny
// results denormal, large ones infinite.
TEST(PackedXyz, UnpacksEveryExponent) {
    for (int32_t e = 1; e < 4096; ++e) {
        packed_xyz_t p{};
        const int32_t x = 0xFFF, y = 0x801, z = 1;
        p.bytes[0] = uint8_t(x);
        p.bytes[1] = uint8_t(y);
        p.bytes[2] = uint8_t(z);
        p.bytes[3] = uint8_t(e);
        p.bytes[4] = uint8_t((x >> 8) << 4 | (y >> 8));
        p.bytes[5] = uint8_t((z >> 8) << 4 | (e >> 8));
        const color3_t c = unpack_xyz(p);
        const double scale = std::pow(2.0, e - 140);
        const int32_t mantissas[3] = {x, y, z};
        // The double product is rounded to float once, which gives the expected denormals and
        // infinities.
        for (int k = 0; k < 3; ++k) ASSERT_EQ(c[k], float(mantissas[k] * scale)) << "exponent " << e << " component " << k;
    }
}
