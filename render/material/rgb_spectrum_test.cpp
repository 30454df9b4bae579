/*
 * Tests rgb_to_spectrum. Pure primaries, secondaries and white must give their basis row exactly,
 * and mixed colours the three-term sum. Colours must survive the trip back through spectrum_to_rgb
 * to within 0.01, measured relative to white. Gamma decoding must write into the caller's colour,
 * and NaN must give the zero spectrum.
 */
#include "render/material/rgb_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// scale lets one basis row serve as the expected value for a multiple of it.
void expect_spectrum(const spectrum_t& actual, const spectrum_t& expected, double scale = 1) {
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(actual[band], scale * expected[band], 1e-6) << band;
}

}  // namespace

TEST(RgbSpectrum, PrimariesAndSecondariesGiveTheirBasis) {
    const struct {
        color3_t rgb;
        BASIS_SPECTRUM basis;
    } cases[] = {
        {{1, 1, 1}, BASIS_WHITE},   {{0, 0, 1}, BASIS_BLUE},   {{1, 0, 0}, BASIS_RED},  {{0, 1, 0}, BASIS_GREEN},
        {{0, 1, 1}, BASIS_CYAN},    {{1, 0, 1}, BASIS_MAGENTA}, {{1, 1, 0}, BASIS_YELLOW},
    };
    for (const auto& c : cases) {
        // Failures are tagged with the basis number.
        SCOPED_TRACE(c.basis);
        color3_t rgb = c.rgb;
        spectrum_t s;
        rgb_to_spectrum(s, rgb, true);
        expect_spectrum(s, basis_spectra[c.basis]);
    }
}

TEST(RgbSpectrum, MixesWhiteASecondaryAndAPrimary) {
    color3_t rgb{0.2f, 0.9f, 0.5f};  // g > b > r: white, cyan, green
    spectrum_t s;
    rgb_to_spectrum(s, rgb, true);
    for (int band = 0; band < spectrum_bands; ++band) {
        // 0.2 goes to white, 0.3 to cyan and 0.4 to green. The expected value is computed in
        // double from the same float inputs, which allows a 1e-12 tolerance.
        const double expected = double(0.2f) * basis_spectra[BASIS_WHITE][band] +
                                (double(0.5f) - double(0.2f)) * basis_spectra[BASIS_CYAN][band] +
                                (double(0.9f) - double(0.5f)) * basis_spectra[BASIS_GREEN][band];
        EXPECT_NEAR(s[band], expected, 1e-12) << band;
    }

    color3_t bright{2, 2, 2};  // no clamping
    rgb_to_spectrum(s, bright, true);
    // Grey 2 takes only the white term, giving twice the white row.
    expect_spectrum(s, basis_spectra[BASIS_WHITE], 2);
}

TEST(RgbSpectrum, RoundTripsThroughTheSpectrum) {
    init_spectral_tables();
    spectrum_t white;
    for (int band = 0; band < spectrum_bands; ++band) white[band] = 1;
    color3_t white_rgb;
    // The band weights are unnormalised sums, so white's RGB serves as the reference scale.
    spectrum_to_rgb(white, white_rgb);

    const color3_t colours[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0},
                                {0.2f, 0.5f, 0.9f}, {0.9f, 0.3f, 0.1f}, {0.4f, 0.4f, 0.1f}, {0.05f, 0.6f, 0.3f}};
    for (const color3_t& colour : colours) {
        color3_t rgb = colour;
        spectrum_t s;
        rgb_to_spectrum(s, rgb, true);
        color3_t back;
        spectrum_to_rgb(s, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i] / white_rgb[i], colour[i], 0.01f) << colour[0] << " " << colour[1] << " " << colour[2];
    }
}

TEST(RgbSpectrum, DecodesTheDisplayGammaInTheCallersColour) {
    color3_t rgb{0.5f, 0.25f, 1};
    spectrum_t s;
    rgb_to_spectrum(s, rgb, false);
    // Decoding raises each component to the power 2.2, so 1 stays 1.
    EXPECT_FLOAT_EQ(rgb[0], std::pow(0.5f, 2.2f));
    EXPECT_FLOAT_EQ(rgb[1], std::pow(0.25f, 2.2f));
    EXPECT_FLOAT_EQ(rgb[2], 1);

    // The decoded colour fed back with linear = true must give the same spectrum, so decoding is
    // the only effect of linear = false.
    color3_t linear = rgb;
    spectrum_t expected;
    rgb_to_spectrum(expected, linear, true);
    expect_spectrum(s, expected);
}

TEST(RgbSpectrum, NotANumberGivesZero) {
    for (int i = 0; i < 3; ++i) {
        color3_t rgb{0.5f, 0.5f, 0.5f};
        rgb[i] = NAN;
        spectrum_t s;
        // The 9s prove that the function clears out rather than merely adding nothing.
        for (int band = 0; band < spectrum_bands; ++band) s[band] = 9;
        rgb_to_spectrum(s, rgb, true);
        for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(s[band], 0) << i << " " << band;
    }
}
