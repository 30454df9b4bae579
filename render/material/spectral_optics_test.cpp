#include "render/material/spectral_optics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/material/brdf_testing.h"

namespace {

// For a flat spectrum u picks the wavelength 380 + 340 u nm.
double index_at(double nm, double nd, double abbe) {
    spectrum_t s = flat_spectrum(1);
    double index = nd;
    spectrum_disperse(s, (nm - 380) / 340, index, abbe);
    return index;
}

}  // namespace

TEST(Disperse, IndexFollowsTheAbbeNumber) {
    const double nd = 1.5168, abbe = 64.17;
    EXPECT_NEAR(index_at(587.6, nd, abbe), nd, 1e-9);
    EXPECT_NEAR(index_at(486.1, nd, abbe) - index_at(656.3, nd, abbe), (nd - 1) / abbe, 1e-9);
    EXPECT_GT(index_at(400, nd, abbe), index_at(700, nd, abbe));

    for (double nm : {380.0, 500.0, 719.0}) EXPECT_NEAR(index_at(nm, nd, 1e12), nd, 1e-9) << nm;
    // Strong dispersion of a weak index would fall below vacuum at the red end.
    EXPECT_EQ(index_at(719, 1.01, 0.2), 1.0);
    EXPECT_GE(index_at(600, 1.01, 0.2), 1.0);
    // A meaningless Abbe number keeps the index.
    EXPECT_EQ(index_at(450, 1.5, 0), 1.5);
    EXPECT_EQ(index_at(450, 1.5, -30), 1.5);
}

TEST(Disperse, SplitsTheWeightBetweenBandCentres) {
    const struct {
        double u;
        int lower;  // first band with weight
        double lower_weight, upper_weight;
    } cases[] = {
        {5.75 / 16, 5, 12, 4},  // past the centre of band 5
        {5.25 / 16, 4, 4, 12},  // before it
        {5.5 / 16, 5, 16, 0},   // on it
        {0, -1, 0, 16},         // below band 0's centre it keeps the whole weight
        {15.75 / 16, 15, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        spectrum_t s = flat_spectrum(1);
        double index = 1.5;
        EXPECT_EQ(spectrum_disperse(s, c.u, index, 40), c.lower + 1);
        for (int band = 0; band < spectrum_bands; ++band) {
            double expected = 0;
            if (band == c.lower) expected = c.lower_weight;
            if (band == c.lower + 1) expected = c.upper_weight;
            EXPECT_NEAR(s[band], expected, 1e-9) << band;
        }
    }
}

// A dispersive refraction multiplies the path's throughput by the weight
// it returns; averaged over u that weight is 1 in every band, the end bands
// included, whatever the throughput's shape. u spread evenly over [0, 1)
// stands for the average.
TEST(Disperse, KeepsEveryBandOnAverage) {
    spectrum_t throughput;
    for (int band = 0; band < spectrum_bands; ++band) throughput[band] = 0.5 + 0.05 * band;
    constexpr int n = 64000;
    spectrum_t mean{};
    for (int i = 0; i < n; ++i) {
        spectrum_t s = throughput;
        double index = 1.5;
        spectrum_disperse(s, (i + 0.5) / n, index, 40);
        for (int band = 0; band < spectrum_bands; ++band) mean[band] += s[band] / n;
    }
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(mean[band], 1.0, 1e-3) << band;
}

TEST(Disperse, ChoosesBandsByTheirShare) {
    spectrum_t s{};
    s[3] = 1;
    s[9] = 3;
    // Band 3 takes u below 1/4, the weight being the reciprocal of its share.
    spectrum_t low = s;
    double index = 1.5;
    spectrum_disperse(low, 0.125, index, 40);
    EXPECT_NEAR(low[3], 4, 1e-12);
    spectrum_t high = s;
    spectrum_disperse(high, 0.25, index, 40);
    EXPECT_NEAR(high[8] + high[9], 4.0 / 3, 1e-12);
    EXPECT_EQ(high[3], 0);
}

TEST(Disperse, NothingToChooseLeavesZeroAndTheIndex) {
    const spectrum_t cases[] = {spectrum_t{}, flat_spectrum(-1), flat_spectrum(NAN)};
    for (const spectrum_t& c : cases) {
        spectrum_t s = c;
        double index = 1.33;
        EXPECT_EQ(spectrum_disperse(s, 0.5, index, 40), 16);
        EXPECT_EQ(index, 1.33);
        for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(s[band], 0);
    }
    // A u below the range must not stop the walk at a band of no width.
    spectrum_t s = flat_spectrum(1);
    s[0] = 0;
    double index = 1.33;
    EXPECT_EQ(spectrum_disperse(s, -0.5, index, 40), 16);
    EXPECT_EQ(index, 1.33);
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(s[band], 0);
}

TEST(ThinFilm, NoThicknessMeansNoPathDifference) {
    spectrum_t s;
    thin_film_spectrum(s, 0, 1.3, 1.5, 0.8);
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(s[band], 1);
    thin_film_spectrum(s, 0, 1.7, 1.5, 0.8);
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(s[band], 0);
}

TEST(ThinFilm, BandsAverageTheFringePattern) {
    // Optical path 190 nm at normal incidence: below one wavelength everywhere.
    spectrum_t s;
    thin_film_spectrum(s, 76, 1.25, 1.5, 1);
    EXPECT_NEAR(s[0], 0.0266316285675797, 1e-12);  // mean of 1 - 380/L over 380..401

    const double thicknesses[] = {35, 250, 1200};
    for (double d : thicknesses) {
        spectrum_t below, above;
        thin_film_spectrum(below, d, 1.4, 1.6, 0.6);
        thin_film_spectrum(above, d, 1.4, 1.2, 0.6);
        for (int band = 0; band < spectrum_bands; ++band) {
            EXPECT_GE(below[band], 0);
            EXPECT_LE(below[band], 1);
            EXPECT_NEAR(above[band], 1 - below[band], 1e-12);
        }
    }
}

TEST(ThinFilm, ObliqueViewsShortenThePath) {
    const double n = 1.38, cosine = 0.5;
    const double sin_t = std::sqrt(1 - cosine * cosine) / n;
    const double cos_t = std::sqrt(1 - sin_t * sin_t);
    spectrum_t oblique, normal;
    thin_film_spectrum(oblique, 400, n, 1.5, cosine);
    thin_film_spectrum(normal, 400 * cos_t, n, 1.5, 1);
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(oblique[band], normal[band], 1e-9) << band;

    // Grazing light past the critical angle of a film below 1 cannot enter.
    spectrum_t grazing;
    thin_film_spectrum(grazing, 400, 0.8, 1.5, 0.1);
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_EQ(grazing[band], 1);
}
