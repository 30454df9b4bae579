/*
 * Tests the glossy lobe and its lookups: the roughness-to-exponent mapping, bilinear reading of
 * glossy_energy_table with out-of-range inputs clamped, that density totals one and
 * sample_normal's draws match its moments, and how the anisotropic frame is oriented and rotated.
 * Every lobe here is built about up with along_v as its tangent, so frame vectors can be checked
 * against world axes.
 */
#include "render/material/glossy_lobe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/material/brdf.h"
#include "render/material/glossy_energy_table.h"
#include "render/material/glossy_lobe_testing.h"
#include "render/material/vec3.h"

namespace {

const double up[3] = {0, 0, 1};
const double along_v[3] = {0, 1, 0};

struct lobe_case_t {
    float roughness, anisotropy, rotation;
};
// Isotropic lobes from sharp to nearly flat, then anisotropic ones with rotations of 0, 45 and 120
// degrees.
const lobe_case_t lobes[] = {{5, 0, 0}, {30, 0, 0}, {60, 0, 0}, {95, 0, 0}, {30, 0.5f, 0}, {60, 1, 45}, {10, 0.8f, 120}};

}  // namespace

TEST(GlossyLobe, PhongExponentOfARoughness) {
    struct {
        float roughness;
        double exponent;
    } const cases[] = {
        {0, 1e15}, {0.001f, 1e15}, {10, 1000}, {50, 8}, {99.999f, 1.00003}, {100, 1.00003},
        {std::numeric_limits<float>::quiet_NaN(), 1e15},
    };
    for (const auto& c : cases) {
        // Starting at -1 makes a call that never writes g fail the ratio check.
        double g = -1;
        roughness_to_exponent(g, c.roughness);
        EXPECT_NEAR(g / c.exponent, 1, 1e-5) << c.roughness;
    }
}

TEST(GlossyLobe, EnergyLossIsBilinearInTheTable) {
    const auto t = [](int r, int c) { return double(glossy_energy_table[r][c]); };
    struct {
        double cosine;
        float roughness;
        double loss;
    } const cases[] = {
        {0.5, 50, t(50, 50)},
        {1, 100, t(100, 100)},
        {0, 1, t(1, 0)},
        {0.3, 20, t(20, 30)},
        {0.25, 50, t(50, 25)},
        {0.255, 50, (t(50, 25) + t(50, 26)) / 2.0},
        {0.5, 50.5f, (t(50, 50) + t(51, 50)) / 2.0},
        {0.705, 70.5f, (t(70, 70) + t(70, 71) + t(71, 70) + t(71, 71)) / 4.0},
        {1.7, 100, t(100, 100)},  // cosines above 1 act as 1
        {-0.2, 90, t(90, 0)},     // and below 0 as 0
        {0.5, 130, t(100, 50)},   // roughness above 100 as 100
        {0.5, -3, 0},             // and below 0 as 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(glossy_energy_loss(c.cosine, c.roughness), c.loss, 0.01) << c.cosine << " " << c.roughness;
}

TEST(GlossyLobe, NormalDensityIntegratesToOne) {
    for (const lobe_case_t& c : lobes) {
        const glossy_lobe_c lobe(up, along_v, c.roughness, c.anisotropy, c.rotation);
        // A constant moment measures the total the density gives, which must be 1 within 2e-3.
        EXPECT_NEAR(lobe_integrals(lobe, {[](const double*) { return 1.0; }})[0], 1, 2e-3)
            << c.roughness << " " << c.anisotropy;
    }
}

TEST(GlossyLobe, SampledNormalsFollowTheDensity) {
    for (const lobe_case_t& c : lobes) {
        const glossy_lobe_c lobe(up, along_v, c.roughness, c.anisotropy, c.rotation);
        const double* x = lobe.x;
        const double* y = lobe.y;
        // The moments are the cosine to the normal, the spread along the lobe's own x and y, and
        // two world-axis spreads, one mixed, so a frame or rotation error shows even where the
        // lobe-axis moments agree.
        const std::vector<moment_t> moments = {
            [](const double* m) { return m[2]; },
            [x](const double* m) { return vec3_dot(x, m) * vec3_dot(x, m); },
            [y](const double* m) { return vec3_dot(y, m) * vec3_dot(y, m); },
            [](const double* m) { return m[0] * m[0]; },
            [](const double* m) { return (m[0] + 0.5 * m[1]) * (m[0] + 0.5 * m[1]); },
        };
        const std::vector<double> expected = lobe_integrals(lobe, moments), sampled = sampled_means(lobe, moments);
        // The tolerance is 2e-3 absolute plus 1 percent of the expected value.
        for (size_t k = 0; k < moments.size(); ++k)
            EXPECT_NEAR(sampled[k], expected[k], 2e-3 + 0.01 * expected[k])
                << c.roughness << " " << c.anisotropy << " moment " << k;
    }
}

TEST(GlossyLobe, AnisotropyStretchesAlongTheRotatedTangentFrame) {
    // Along the second tangent at rotation 0; a quarter turn takes it to
    // the normal crossed with that tangent.
    const glossy_lobe_c plain(up, along_v, 40, 0.7f, 0);
    // Traced through the constructor: at rotation 0, x = (0,-1,0) and y = (-1,0,0); at 90 degrees,
    // x = (-1,0,0) and y = (0,1,0).
    EXPECT_NEAR(plain.x[1], -1, 1e-12);
    EXPECT_NEAR(plain.y[0], -1, 1e-12);
    const glossy_lobe_c turned(up, along_v, 40, 0.7f, 90);
    EXPECT_NEAR(turned.x[0], -1, 1e-12);
    EXPECT_NEAR(turned.y[1], 1, 1e-12);
    // Anisotropy raises the effective roughness along x, so its exponent is lower.
    EXPECT_LT(plain.ga, plain.gr);  // wider along x
    const std::vector<moment_t> x2_y2 = {[](const double* m) { return m[0] * m[0]; },
                                         [](const double* m) { return m[1] * m[1]; }};
    const std::vector<double> of_plain = sampled_means(plain, x2_y2), of_turned = sampled_means(turned, x2_y2);
    // Unrotated, x lies along world y, so m[1]^2 must dominate; turned, x lies along world x and
    // m[0]^2 dominates.
    EXPECT_GT(of_plain[1], 2 * of_plain[0]);
    EXPECT_GT(of_turned[0], 2 * of_turned[1]);

    // Without a usable tangent the frame collapses, still without NaNs.
    const double none[3] = {0, 0, 0};
    // A zero tangent makes every cross product zero; the draw should still come out as the normal,
    // and density should stay a number.
    const glossy_lobe_c lost(up, none, 40, 0.7f, 30);
    double m[3];
    lost.sample_normal(0.3, 0.6, m);
    EXPECT_NEAR(m[2], 1, 1e-12);
    EXPECT_FALSE(std::isnan(lost.density(m, m[2])));
}
