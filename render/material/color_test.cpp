/*
 * Tests pin each colour conversion and the gamma pair to known numbers: RGB white's XYZ, the RGB
 * to XYZ round trip done in place, sRGB of D65 white, and encode's clamping of out-of-range and
 * not-a-number components against decode's unclamped power.
 */
#include "render/material/color.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Color, RgbWhiteIsTheEqualEnergyPoint) {
    color3_t xyz;
    rgb_to_xyz(xyz, color3_t{1, 1, 1});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xyz[i], 1.0f, 5e-4f);
}

TEST(Color, XyzToRgbInvertsRgbToXyzInPlace) {
    // Each primary plus one mixed colour, so every matrix column is exercised.
    const color3_t cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0.7f, 0.4f}};
    for (const color3_t& rgb : cases) {
        color3_t c = rgb;
        // out and in are the same object here, which checks the aliasing that transform allows.
        rgb_to_xyz(c, c);
        xyz_to_rgb(c, c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], rgb[i], 1e-5f);
    }
}

TEST(Color, XyzToSrgbMapsD65WhiteToWhite) {
    color3_t srgb;
    xyz_to_srgb(srgb, color3_t{0.95047f, 1.0f, 1.08883f});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(srgb[i], 1.0f, 2e-3f);
}

TEST(Color, EncodeDisplayGammaScalesClampsAndRaises) {
    // All three exceed 106.8 and clamp to exactly 1, and 1 to any power is exactly 1, so EXPECT_EQ
    // is safe.
    color3_t c{106.82f, 106.84f, 106.85f};  // XYZ of an all-ones spectrum
    encode_display_gamma(c);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], 1.0f);

    // 53.4 scales to 0.5; -5 clamps to 0, and NaN also lands on 0.
    color3_t mixed{53.4f, -5, NAN};
    encode_display_gamma(mixed);
    EXPECT_NEAR(mixed[0], std::pow(0.5f, 1 / 2.2f), 1e-6f);
    EXPECT_EQ(mixed[1], 0.0f);
    EXPECT_EQ(mixed[2], 0.0f);
}

TEST(Color, DecodeDisplayGammaDoesNotClamp) {
    color3_t c{0.5f, 1, 2};
    decode_display_gamma(c);
    EXPECT_NEAR(c[0], 0.217638f, 1e-6f);
    EXPECT_EQ(c[1], 1.0f);
    EXPECT_NEAR(c[2], 4.594794f, 1e-5f);

    // Decode, then multiply by 106.8 to undo encode's division, so encode should give back the
    // starting values.
    color3_t round = {0.3f, 0.6f, 0.9f};
    decode_display_gamma(round);
    for (int i = 0; i < 3; ++i) round[i] *= 106.8f;
    encode_display_gamma(round);
    EXPECT_NEAR(round[0], 0.3f, 1e-5f);
    EXPECT_NEAR(round[1], 0.6f, 1e-5f);
    EXPECT_NEAR(round[2], 0.9f, 1e-5f);
}
