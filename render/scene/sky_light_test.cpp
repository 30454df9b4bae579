#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/scene/sky.h"

namespace {

using std::numbers::pi;

double band_sum(const spectrum_t& s) {
    double sum = 0;
    for (int k = 0; k < spectrum_bands; ++k) sum += s[k];
    return sum;
}

bool all_zero(const spectrum_t& s) {
    return std::all_of(s.v, s.v + spectrum_bands, [](double v) { return v == 0; });
}

bool all_finite_non_negative(const spectrum_t& s) {
    return std::all_of(s.v, s.v + spectrum_bands, [](double v) { return std::isfinite(v) && v >= 0; });
}

// A sky whose clock is set to hour:00 local time.
void set_hour(lvx_sky_c& sky, int hour) {
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, hour);
    sky.update();
}

TEST(SkyLight, AerosolCoefficientOfTurbidity) {
    EXPECT_NEAR(sky_aerosol_beta(2.0), 0.04630705716, 1e-11);
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 20);
    sky.update();
    EXPECT_DOUBLE_EQ(sky.turbidity, 2.0);
}

TEST(SkyLight, GasRowsOutsideTheirRangeAreKeptInside) {
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 0);  // as a file may hold it
    sky.blocks[SKY_BLOCK_GAS].set_int(SKY_AEROSOL, 500);
    sky.update();
    EXPECT_DOUBLE_EQ(sky.turbidity, 2.0);
    EXPECT_DOUBLE_EQ(sky.aerosol, 3.0);
    spectrum_t horizon;
    sky.sky_radiance(horizon, pi / 2, 1.0);
    EXPECT_TRUE(all_finite_non_negative(horizon));
}

TEST(SkyLight, PreethamZenithValuesAtTheDefaults) {
    lvx_sky_c sky;  // T = 3
    const double t = 3, s = sky.sun_zenith;
    const double chi = (4.0 / 9 - t / 120) * (pi - 2 * s);
    EXPECT_NEAR(sky.zenith_Y, (4.0453 * t - 4.971) * std::tan(chi) - 0.2155 * t + 2.4192, 1e-6);
    // The zenith is bluer than equal-energy white under a high sun.
    EXPECT_GT(sky.zenith_x, 0.25);
    EXPECT_LT(sky.zenith_x, 1.0 / 3);
    EXPECT_LT(sky.zenith_y, 1.0 / 3);
    EXPECT_DOUBLE_EQ(sky.perez_Y[0], 0.17872 * t - 1.46303);
    EXPECT_DOUBLE_EQ(sky.perez_y[4], -0.01092 * t + 0.05291);
}

TEST(SkyLight, DomeIsBrighterTowardTheSunAndDarkAfterTwilight) {
    constexpr double deg = pi / 180;
    lvx_sky_c sky;
    spectrum_t toward, away;
    sky.sky_radiance(toward, sky.sun_zenith, sky.sun_azimuth);  // gamma exactly 0
    sky.sky_radiance(away, sky.sun_zenith, sky.sun_azimuth + pi);
    EXPECT_TRUE(all_finite_non_negative(toward));
    EXPECT_TRUE(all_finite_non_negative(away));
    EXPECT_GT(band_sum(toward), 2 * band_sum(away));
    // Blue sky away from the sun: more short than long waves.
    EXPECT_GT(away[2], away[14]);

    for (int hour : {23, 0, 1, 2, 3}) {
        set_hour(sky, hour);
        ASSERT_GT(sky.sun_zenith, 108 * deg) << hour;
        spectrum_t night;
        sky.sky_radiance(night, pi / 4, 1.0);
        EXPECT_TRUE(all_zero(night)) << hour;
    }
}

TEST(SkyLight, DomeNeverGoesNegativeInTwilight) {
    lvx_sky_c sky;
    for (int minute = 0; minute < 24 * 60; minute += 10) {
        sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, minute / 60);
        sky.blocks[SKY_BLOCK_SUN].set_int(SKY_MINUTE, minute % 60);
        sky.update();
        for (double theta : {0.0, 0.7, 1.4, pi / 2}) {
            spectrum_t s;
            sky.sky_radiance(s, theta, 2.0);
            EXPECT_TRUE(all_finite_non_negative(s)) << minute << " " << theta;
        }
    }
}

TEST(SkyLight, BelowTheHorizonTheRadianceIsTheHorizons) {
    lvx_sky_c sky;
    const double a = 0.8;
    const double below[3] = {std::cos(a) * 0.6, std::sin(a) * 0.6, -0.8};
    const double horizon[3] = {std::cos(a), std::sin(a), 0};
    spectrum_t under, level;
    sky.radiance(below, under);
    sky.radiance(horizon, level);
    for (int k = 0; k < spectrum_bands; ++k) EXPECT_DOUBLE_EQ(under[k], level[k]);
    EXPECT_GT(band_sum(level), 0);
}

TEST(SkyLight, SunLightFadesToNothingAtTheHorizon) {
    constexpr double deg = pi / 180;
    lvx_sky_c sky;
    EXPECT_GT(band_sum(sky.sun_spectrum), 0);
    EXPECT_FLOAT_EQ(std::max({sky.sun_color[0], sky.sun_color[1], sky.sun_color[2]}), 1.0f);
    spectrum_t high, low, flat, under;
    sky.attenuated_spectrum(high, 10 * deg);
    sky.attenuated_spectrum(low, 80 * deg);
    sky.attenuated_spectrum(flat, pi / 2);
    sky.attenuated_spectrum(under, 100 * deg);
    EXPECT_GT(band_sum(high), band_sum(low));
    // A low sun is redder: its blue band loses more than its red one.
    EXPECT_LT(low[1] / high[1], low[14] / high[14]);
    EXPECT_TRUE(all_zero(flat));
    EXPECT_TRUE(all_zero(under));

    // The default moon stands below the horizon.
    EXPECT_TRUE(all_zero(sky.moon_spectrum));
    EXPECT_EQ(sky.moon_color[0], 0.0f);
    EXPECT_EQ(sky.moon_color[2], 0.0f);

    set_hour(sky, 2);
    EXPECT_GT(sky.sun_zenith, pi / 2);
    EXPECT_TRUE(all_zero(sky.sun_spectrum));
    EXPECT_EQ(sky.sun_color[0], 0.0f);
    EXPECT_EQ(sky.sun_color[1], 0.0f);
    EXPECT_EQ(sky.sun_color[2], 0.0f);
}

// With an Angstrom exponent of 0, aerosols dim every wavelength alike, so
// the turbidity changes the sun's brightness but not its colour.
TEST(SkyLight, AerosolExponentZeroDimsAllWavelengthsAlike) {
    constexpr double deg = pi / 180;
    auto ratio_spread = [](int aerosol) {
        lvx_sky_c clear, hazy;
        for (lvx_sky_c* sky : {&clear, &hazy}) sky->blocks[SKY_BLOCK_GAS].set_int(SKY_AEROSOL, aerosol);
        clear.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 20);
        hazy.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 90);
        clear.update();
        hazy.update();
        spectrum_t a, b;
        clear.attenuated_spectrum(a, 60 * deg);
        hazy.attenuated_spectrum(b, 60 * deg);
        EXPECT_LT(band_sum(b), band_sum(a));
        double lo = 1e30, hi = 0;
        for (int k = 0; k < spectrum_bands; ++k) {
            lo = std::min(lo, b[k] / a[k]);
            hi = std::max(hi, b[k] / a[k]);
        }
        return hi / lo - 1;
    };
    EXPECT_LT(ratio_spread(0), 1e-4);
    EXPECT_GT(ratio_spread(20), 0.05);
}

TEST(SkyLight, DaylightBasisAveragesTheTablesIntoBands) {
    lvx_sky_c sky;
    // 560 nm is S0's reference point (100) and where S1 and S2 cross zero;
    // band 8 runs from 551 to 571 nm around it.
    EXPECT_NEAR(sky.daylight_s0[8], 100, 0.2);
    EXPECT_NEAR(sky.daylight_s1[8], 0, 0.02);
    EXPECT_NEAR(sky.daylight_s2[8], 0, 0.02);
    // The first band is 380 to 401 nm: 380 (6 samples with the tie at 385),
    // 390 (10) and 400 (6).
    EXPECT_NEAR(sky.daylight_s0[0], (6 * 63.4 + 10 * 65.8 + 6 * 94.8) / 22, 1e-9);
}

}  // namespace
