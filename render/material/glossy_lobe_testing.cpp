/*
 * Two numerical checks of a glossy lobe: a midpoint quadrature of each moment weighted by the
 * lobe's density over the hemisphere about +z, and the plain mean of each moment over normals the
 * lobe itself samples from a fixed, repeatable point set.
 */
#include "render/material/glossy_lobe_testing.h"

#include <cmath>
#include <numbers>

std::vector<double> lobe_integrals(const glossy_lobe_c& lobe, const std::vector<moment_t>& moments) {
    using std::numbers::pi;
    constexpr int rings = 1500, spokes = 256;
    std::vector<double> sums(moments.size());
    for (int i = 0; i < rings; ++i) {
        const double s = (i + 0.5) / rings;
        // theta = pi/2 s² crowds rings toward the pole, and dtheta is dtheta/ds times the step
        // 1/rings. For example, ring 0 has s = 1/3000 and theta about 1.7e-7.
        const double theta = pi / 2 * s * s, dtheta = pi / 2 * 2 * s / rings;
        for (int j = 0; j < spokes; ++j) {
            const double phi = 2 * pi * (j + 0.5) / spokes;
            const double m[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            const double w = lobe.density(m, m[2]) * std::sin(theta) * dtheta * (2 * pi / spokes);
            for (size_t k = 0; k < moments.size(); ++k) sums[k] += moments[k](m) * w;
        }
    }
    for (double& sum : sums) sum /= 2 * pi;
    return sums;
}

std::vector<double> sampled_means(const glossy_lobe_c& lobe, const std::vector<moment_t>& moments) {
    constexpr int n = 200000;
    std::vector<double> sums(moments.size());
    for (int i = 0; i < n; ++i) {
        // u1 is the midpoint of stratum i, and u2 advances by a fixed step modulo 1, so every run
        // draws the same pairs.
        const double u1 = (i + 0.5) / n, u2 = std::fmod(i * 0.6180339887498949, 1.0);
        double m[3];
        lobe.sample_normal(u1, u2, m);
        for (size_t k = 0; k < moments.size(); ++k) sums[k] += moments[k](m);
    }
    for (double& sum : sums) sum /= n;
    return sums;
}
