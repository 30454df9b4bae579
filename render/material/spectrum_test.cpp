/*
 * Tests the spectral helpers: how wavelengths fall into the bands, the per-nanometre
 * colour-matching table, per-band XYZ weights and their use in spectrum_to_xyz and
 * spectrum_to_rgb, per-band accumulation and averaging, and the clamped power. Conversions run
 * after init_spectral_tables, and a second call must keep the same weight table.
 */
#include "render/material/spectrum.h"

#include "render/material/cie1931.h"

#include <gtest/gtest.h>

#include "render/material/brdf_testing.h"

TEST(Spectrum, BandsHoldTwentyOneOrTwentyTwoWavelengths) {
    // The 341 wavelengths 380..720 nm split into sixteen bands: every third band, starting at band
    // 0, takes 22 and the rest take 21 (5×22 + 11×21 = 341).
    const int expected[spectrum_bands] = {22, 21, 21, 22, 21, 21, 22, 21, 21, 22, 21, 21, 22, 21, 21, 21};
    int widths[spectrum_bands] = {};
    for (int nm = 300; nm <= 800; ++nm) {
        const int band = wavelength_band(nm);
        // Wavelengths outside 380..720 nm map to band -1, so they never reach widths.
        if (nm < 380 || nm > 720) {
            EXPECT_EQ(band, -1) << nm;
        } else {
            ASSERT_GE(band, 0);
            ASSERT_LT(band, spectrum_bands);
            ++widths[band];
        }
    }
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(widths[band], expected[band]) << band;
    // Band 0 spans 380..401 and band 1 starts at 402, which matches the 22-then-21 widths.
    EXPECT_EQ(wavelength_band(380), 0);
    EXPECT_EQ(wavelength_band(401), 0);
    EXPECT_EQ(wavelength_band(402), 1);
    EXPECT_EQ(wavelength_band(720), 15);
}

TEST(Spectrum, ColourMatchingTableIsThePublishedOne) {
    EXPECT_DOUBLE_EQ(cie1931_cmf[0][0], 0.001368);
    EXPECT_DOUBLE_EQ(cie1931_cmf[0][1], 0.000039);
    EXPECT_NEAR(cie1931_cmf[0][2], 0.006450, 1e-8);
    // There is one row per nanometre from 380 nm, so 555 nm is row 175; the columns are x, y and
    // z.
    EXPECT_NEAR(cie1931_cmf[555 - 380][0], 0.51205, 1e-6);
    EXPECT_DOUBLE_EQ(cie1931_cmf[555 - 380][1], 1.0);
    EXPECT_NEAR(cie1931_cmf[555 - 380][2], 0.00575, 1e-8);
    EXPECT_DOUBLE_EQ(cie1931_cmf[cie1931_rows - 1][1], 0.001047);  // 720 nm
}

TEST(Spectrum, AllOnesGivesTheSummedColourMatchingFunctions) {
    init_spectral_tables();
    color3_t xyz;
    spectrum_to_xyz(flat_spectrum(1), xyz);
    // A flat spectrum of 1 sums every band's weights, about 106.8 per component.
    EXPECT_NEAR(xyz[0], 106.82f, 0.005f);
    EXPECT_NEAR(xyz[1], 106.84f, 0.005f);
    EXPECT_NEAR(xyz[2], 106.85f, 0.005f);

    // The renderer's RGB has equal-energy white.
    color3_t rgb;
    spectrum_to_rgb(flat_spectrum(2), rgb);
    // A flat 2 gives twice that sum in each RGB channel, within 0.2.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], 2 * 106.82f, 0.2f);
}

TEST(Spectrum, EachBandAddsItsOwnWeights) {
    const band_xyz_weights_t& weights = band_xyz_weights();
    // y-bar peaks at 555 nm, in band 8 (551..571 nm); band 0 is the blue tail.
    for (int band = 0; band < spectrum_bands; ++band)
        if (band != 8) {
            EXPECT_LT(weights[band][1], weights[8][1]) << band;
        }
    // Band 0 is a short-wavelength tail whose z weight is more than twenty times its y weight.
    EXPECT_GT(weights[0][2], 20 * weights[0][1]);
    for (int band = 0; band < spectrum_bands; ++band) {
        spectrum_t s{};
        s[band] = 3;
        color3_t xyz;
        spectrum_to_xyz(s, xyz);
        // A single band set to 3 gives exactly 3 times that band's weights, so the conversion has
        // no cross-band terms.
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(xyz[i], static_cast<float>(3 * weights[band][i]));
    }
    init_spectral_tables();
    // Calling init_spectral_tables again keeps the same table object and values, so references
    // taken earlier stay valid.
    EXPECT_EQ(&band_xyz_weights(), &weights);
    EXPECT_EQ(band_xyz_weights()[8][1], weights[8][1]);
}

TEST(Spectrum, AccumulatesAndAveragesByWavelength) {
    spectrum_t s{};
    s[5] = 7;  // a band nothing lands in keeps its value
    int counts[spectrum_bands] = {};
    const struct {
        int nm;
        double value;
    } samples[] = {{379, 100}, {721, 100}, {-5, 100}, {380, 1}, {401, 3}, {402, 4}, {720, 6}, {700, 2}};
    // The samples at 379, 721 and -5 fall in no band and change no count.
    for (const auto& sample : samples) spectrum_accumulate(s, counts, sample.nm, sample.value);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[15], 2);
    // Band 0 has (1+3)/2 = 2, band 1 has 4/1 = 4, and band 15 has (6+2)/2 = 4, because 700 and 720
    // nm both fall in band 15.
    spectrum_average(s, counts);
    EXPECT_DOUBLE_EQ(s[0], 2);
    EXPECT_DOUBLE_EQ(s[1], 4);
    EXPECT_DOUBLE_EQ(s[15], 4);
    // Band 5 has count 0, so averaging leaves its 7 as it is rather than dividing by zero.
    EXPECT_DOUBLE_EQ(s[5], 7);
    for (int band : {2, 3, 4, 6, 14}) EXPECT_EQ(s[band], 0) << band;
}

TEST(Spectrum, PowClampsBeforeRaising) {
    spectrum_t s = flat_spectrum(0.25);
    s[0] = -0.5;
    s[1] = 2;
    s[2] = 0;
    // The output may be the input itself. Each band is clamped to [0,1] before the power: -0.5
    // gives 0, 2 gives 1, 0 gives 0, and 0.25^0.5 gives 0.5.
    spectrum_pow(s, 0.5, s);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 1);
    EXPECT_EQ(s[2], 0);
    EXPECT_DOUBLE_EQ(s[3], 0.5);

    spectrum_t out;
    spectrum_pow(out, 0, flat_spectrum(0.3));  // zero distance: no absorption
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(out[band], 1);
}
