#include "render/material/color.h"

#include <gtest/gtest.h>

TEST(Color, RgbWhiteIsTheEqualEnergyPoint) {
    color3_t xyz;
    rgb_to_xyz(xyz, color3_t{1, 1, 1});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xyz[i], 1.0f, 5e-4f);
}

TEST(Color, XyzToRgbInvertsRgbToXyzInPlace) {
    const color3_t cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0.7f, 0.4f}};
    for (const color3_t& rgb : cases) {
        color3_t c = rgb;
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
