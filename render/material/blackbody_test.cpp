/*
 * Checks blackbody_spectrum's normalisation, its band shape at 6500 K and 1000 K against fixed
 * values, and that temperatures without visible emission zero every band and return scale 0.
 */
#include "render/material/blackbody.h"

#include <gtest/gtest.h>

namespace {

double band_mean(const spectrum_t& s) {
    double sum = 0;
    for (int band = 0; band < spectrum_bands; ++band) sum += s[band];
    return sum / spectrum_bands;
}

}  // namespace

TEST(Blackbody, BandsAverageOne) {
    for (int kelvin : {30, 1000, 2700, 6500, 12000, 40000, 1000000}) {
        spectrum_t s;
        EXPECT_GT(blackbody_spectrum(s, kelvin), 0) << kelvin;
        EXPECT_NEAR(band_mean(s), 1, 1e-12) << kelvin;
    }
}

TEST(Blackbody, DaylightAndCandleTemperatures) {
    spectrum_t s;
    // The scale is compared as a ratio to 1, since its magnitude is near 1e-14.
    EXPECT_NEAR(blackbody_spectrum(s, 6500) / 7.71319e-15, 1, 1e-5);
    const double expected_6500[spectrum_bands] = {1.101, 1.133, 1.148, 1.150, 1.140, 1.120, 1.093, 1.060,
                                                  1.024, 0.985, 0.944, 0.903, 0.861, 0.819, 0.780, 0.741};
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(s[band], expected_6500[band], 5e-4) << band;
    // At 6500 K band 3 is the peak: every other band is lower.
    for (int band = 0; band < spectrum_bands; ++band)
        if (band != 3) {
            EXPECT_LT(s[band], s[3]) << band;
        }

    blackbody_spectrum(s, 1000);
    for (int band = 0; band < 3; ++band) EXPECT_LT(s[band], 1e-3) << band;
    EXPECT_NEAR(s[15], 6.475, 5e-3);
}

TEST(Blackbody, NoVisibleEmissionGivesBlack) {
    for (int kelvin : {20, 1, 0, -6500}) {
        spectrum_t s;
        // A nonzero band set first shows that the zero result overwrites what the spectrum held.
        s[0] = 5;
        EXPECT_EQ(blackbody_spectrum(s, kelvin), 0) << kelvin;
        for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(s[band], 0) << kelvin;
    }
}
