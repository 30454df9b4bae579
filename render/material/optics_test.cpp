/*
 * Checks the Fresnel reflectance against an independent amplitude form and the total-reflection
 * flag. It also checks the user Fresnel curve over several cut-offs and bendings, and the
 * refraction and mirror directions against Snell's law and the mirror rule.
 */
#include "render/material/optics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double optics_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Reflectance of unpolarised light from its s and p amplitudes, for checking
// the tangent and sine form against Snell's law independently.
double fresnel_reference(double n1, double n2, double cos_i) {
    // Snell's law gives sin_t. Past the critical angle the root would be NaN, so every case stays
    // below that angle.
    const double sin_t = n1 / n2 * std::sqrt(1 - cos_i * cos_i);
    const double cos_t = std::sqrt(1 - sin_t * sin_t);
    const double rs = (n1 * cos_i - n2 * cos_t) / (n1 * cos_i + n2 * cos_t);
    const double rp = (n2 * cos_i - n1 * cos_t) / (n2 * cos_i + n1 * cos_t);
    return (rs * rs + rp * rp) / 2;
}

}  // namespace

TEST(FresnelDielectric, NormalIncidenceOnGlassReflectsFourPercent) {
    double reflectance = -1;
    bool total = true;
    fresnel_dielectric(reflectance, false, 1.5, 1.0, total);
    EXPECT_NEAR(reflectance, 0.04, 1e-9);
    EXPECT_FALSE(total);
}

TEST(FresnelDielectric, MatchesTheAmplitudeFormBothWays) {
    struct entry {
        bool exiting;
        double ratio, cosine, near, far;
    };
    // near and far are the indices on each side along the direction of travel. An exiting case
    // with ratio 1.5 goes from 1.5 out to 1.0; the 0.75 case sits just under the critical angle,
    // with sine 0.99.
    const entry cases[] = {
        {false, 1.5, 0.8, 1.0, 1.5}, {false, 1.5, 0.2, 1.0, 1.5},   {false, 1.33 / 1.5, 0.5, 1.5, 1.33},
        {true, 1.5, 0.9, 1.5, 1.0},  {true, 1.5, 0.75, 1.5, 1.0},   {false, 2.4, 0.05, 1.0, 2.4},
    };
    for (const entry& e : cases) {
        double reflectance = -1;
        bool total = true;
        fresnel_dielectric(reflectance, e.exiting, e.ratio, e.cosine, total);
        EXPECT_NEAR(reflectance, fresnel_reference(e.near, e.far, e.cosine), 1e-12) << e.ratio << " " << e.cosine;
        EXPECT_FALSE(total);
    }
}

TEST(FresnelDielectric, ExitingBeyondTheCriticalAngleReflectsTotally) {
    double reflectance = 0;
    bool total = false;
    // sine 0.714 x 1.5 > 1
    fresnel_dielectric(reflectance, true, 1.5, 0.7, total);
    EXPECT_EQ(reflectance, 1.0);
    EXPECT_TRUE(total);
    // The same angle entering refracts, and a later call clears the flag.
    fresnel_dielectric(reflectance, false, 1.5, 0.7, total);
    EXPECT_LT(reflectance, 0.1);
    EXPECT_FALSE(total);
    // Grazing entry reflects everything without being total reflection.
    fresnel_dielectric(reflectance, false, 1.5, 0.0, total);
    // At cosine 0 the incidence is 90 degrees. There the tangent quotient is -1 and the sine
    // quotient 1, so the average of their squares is 1.
    EXPECT_NEAR(reflectance, 1.0, 1e-9);
    EXPECT_FALSE(total);
}

TEST(FresnelDielectric, ANonPositiveRatioIsNoBoundary) {
    for (double ratio : {0.0, -1.5, std::nan("")}) {
        double reflectance = -1;
        bool total = true;
        fresnel_dielectric(reflectance, false, ratio, 0.6, total);
        // The ratio becomes 1, so the refraction sine equals the incidence sine, tt equals ti, and
        // both quotients are 0.
        EXPECT_NEAR(reflectance, 0.0, 1e-12) << ratio;
        EXPECT_FALSE(total);
        fresnel_dielectric(reflectance, true, ratio, 0.6, total);
        EXPECT_NEAR(reflectance, 0.0, 1e-12) << ratio;
    }
}

TEST(FresnelCurve, FollowsCutOffAndBending) {
    struct entry {
        float cutoff, bending;
        double cosine, weight;
    };
    // Cut-off 0 gives k 1. Bending 10 then means exponent 1 (0.75), bending 20 exponent 0.5 (0.8 =
    // sqrt 0.64), and bending 5 exponent 2 (0.25). Cut-off 60 gives k 0.5 with exponent 1. The
    // 2e-6 tolerance allows for single precision.
    const entry cases[] = {
        // cos 90 degrees in single precision is just below 0: never any weight.
        {90, 16, 0.0, 0},
        {90, 16, 0.5, 0},
        // Cut-off 0: (1 - c) ^ (1 / (0.1 bending)).
        {0, 10, 0.25, 0.75},
        {0, 20, 0.36, 0.8},
        {0, 5, 0.5, 0.25},
        {0, 10, -0.5, 1},  // cosine clamped to 0
        // Bending 10 with cut-off 60: 1 - 2c below 0.5.
        {60, 10, 0.0, 1},
        {60, 10, 0.1, 0.8},
        {60, 10, 0.4, 0.2},
        {60, 10, 0.6, 0},
        {60, 10, 1.5, 0},
    };
    for (const entry& e : cases) {
        double weight = -1;
        fresnel_curve(weight, e.cutoff, e.bending, e.cosine);
        EXPECT_NEAR(weight, e.weight, 2e-6) << e.cutoff << " " << e.bending << " " << e.cosine;
    }
}

TEST(FresnelCurve, NoBendingIsAStepAtGrazing) {
    for (float bending : {0.0f, -3.0f}) {
        double weight = -1;
        fresnel_curve(weight, 0, bending, 0.3);
        // A base of 0.7 raised to an infinite exponent is 0; at cosine 0 the base is 1 and so is
        // the weight.
        EXPECT_EQ(weight, 0.0);
        fresnel_curve(weight, 0, bending, 0.0);
        EXPECT_EQ(weight, 1.0);
    }
    double weight = -1;
    fresnel_curve(weight, std::nanf(""), 10, 0.3);
    // A NaN cut-off fails c <= k and gives 0.
    EXPECT_EQ(weight, 0.0);
}

TEST(RefractDirection, ObeysSnellsLawBothWays) {
    const double n[3] = {0, 0, 1};
    const double sin_i = 0.6;
    const double d[3] = {sin_i, 0, -0.8};
    double t[3];
    // Into glass from empty space, then back out with the inverse ratio.
    refract_direction(d, n, 1 / 1.5, t);
    EXPECT_NEAR(optics_dot(t, t), 1, 1e-12);
    EXPECT_NEAR(t[0], sin_i / 1.5, 1e-12);
    EXPECT_NEAR(t[1], 0, 1e-12);
    EXPECT_LT(t[2], 0);
    double back[3];
    refract_direction(t, n, 1.5, back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], d[i], 1e-12);
    // No boundary: straight on.
    refract_direction(d, n, 1, t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], d[i], 1e-12);
}

TEST(RefractDirection, BeyondTheCriticalAngleGivesTheGrazingDirection) {
    const double n[3] = {0, 0, 1};
    const double d[3] = {0.8, 0, -0.6};
    double t[3];
    // Sine 0.8 x 1.5 = 1.2 > 1, so k clamps to 0. Then out = 1.5 d + 0.9 n = (1.2, 0, 0),
    // normalised to (1, 0, 0).
    refract_direction(d, n, 1.5, t);
    EXPECT_NEAR(t[0], 1, 1e-12);
    EXPECT_NEAR(t[2], 0, 1e-12);
}

TEST(ReflectDirection, MirrorsAboutTheNormalInPlace) {
    const double n[3] = {0, 0.6, 0.8};
    double d[3] = {0.3, -0.5, -0.2};
    // d is not unit length, so the cosine is taken over its length; after the call d is normalised
    // and the cosine flips sign.
    const double before = optics_dot(d, n) / std::sqrt(optics_dot(d, d));
    reflect_direction(d, d, n);
    EXPECT_NEAR(optics_dot(d, d), 1, 1e-12);
    EXPECT_NEAR(optics_dot(d, n), -before, 1e-12);
    // Straight down comes straight back.
    const double down[3] = {0, -0.6, -0.8};
    double up[3];
    reflect_direction(up, down, n);
    // down is -n, so its mirror image is n itself.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(up[i], n[i], 1e-12);
}
