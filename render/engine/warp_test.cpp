/*
 * Checks the warps against exact points and against statistics of random samples. It covers the
 * disk images of the square's centre, edge midpoints and a corner, containment in the disk and
 * even quadrant counts, the sphere's poles and unit length, exact bases for the axes and
 * orthonormality for random unit normals, and the cosine sampler's centre point, hemisphere and
 * mean cosine.
 */
#include "render/engine/warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

TEST(Warp, ConcentricDiskCornersAndAxes) {
    const double h = std::sqrt(0.5);
    const struct {
        double u1, u2, x, y;
    } cases[] = {
        {0.5, 0.5, 0, 0}, {1, 0.5, 1, 0}, {0, 0.5, -1, 0}, {0.5, 0, 0, -1}, {0.5, 1, 0, 1}, {1, 1, h, h},
    };
    for (const auto& c : cases) {
        double p[2];
        concentric_disk(c.u1, c.u2, p);
        EXPECT_NEAR(p[0], c.x, 1e-6) << c.u1 << ", " << c.u2;
        EXPECT_NEAR(p[1], c.y, 1e-6) << c.u1 << ", " << c.u2;
        double u1 = c.u1, u2 = c.u2;
        concentric_disk_inplace(u1, u2);
        EXPECT_EQ(u1, p[0]);
        EXPECT_EQ(u2, p[1]);
    }
}

TEST(Warp, ConcentricDiskStaysInsideTheDiskAndCoversItEvenly) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(0, 1);
    int quadrant[4] = {};
    for (int i = 0; i < 40000; ++i) {
        double p[2];
        concentric_disk(u(random), u(random), p);
        ASSERT_LE(p[0] * p[0] + p[1] * p[1], 1.0 + 1e-12);
        ++quadrant[(p[0] < 0) + 2 * (p[1] < 0)];
    }
    // Each quadrant expects 10000 of 40000 samples; the binomial spread is about 87, so 400 is
    // roughly 4.6 of those.
    for (int q : quadrant) EXPECT_NEAR(q, 10000, 400);
}

TEST(Warp, UniformSpherePolesAndUnitLength) {
    double d[3];
    sample_uniform_sphere(0.3, 1, d);
    EXPECT_NEAR(d[0], 0, 1e-12);
    EXPECT_NEAR(d[1], 0, 1e-12);
    EXPECT_EQ(d[2], 1);
    sample_uniform_sphere(0.7, 0, d);
    EXPECT_EQ(d[2], -1);
    // phi is a quarter of a float-built two_pi, so cos(phi) is only close to zero; hence the 1e-6
    // tolerance rather than exact equality.
    sample_uniform_sphere(0.25, 0.5, d);
    EXPECT_NEAR(d[0], 0, 1e-6);
    EXPECT_NEAR(d[1], 1, 1e-6);
    sample_uniform_sphere(0.61, 0.13, d);
    EXPECT_NEAR(dot(d, d), 1, 1e-12);
}

// The expected vectors follow orthonormal_basis's branches. For n = (1, 0, 0), t = (0, 0, 1), a =
// t × n = (0, 1, 0) and b = t.
TEST(Warp, OrthonormalBasisOfTheAxes) {
    const struct {
        double n[3], a[3], b[3];
    } cases[] = {
        {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        double a[3], b[3];
        orthonormal_basis(c.n, a, b);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a[i], c.a[i]) << "n " << c.n[0] << c.n[1] << c.n[2];
            EXPECT_EQ(b[i], c.b[i]) << "n " << c.n[0] << c.n[1] << c.n[2];
        }
    }
}

TEST(Warp, OrthonormalBasisOfAnyUnitVector) {
    std::mt19937 random(9);
    for (int i = 0; i < 1000; ++i) {
        double n[3], a[3], b[3];
        sample_uniform_sphere(std::generate_canonical<double, 53>(random), std::generate_canonical<double, 53>(random),
                              n);
        orthonormal_basis(n, a, b);
        EXPECT_NEAR(dot(a, a), 1, 1e-12);
        EXPECT_NEAR(dot(b, b), 1, 1e-12);
        EXPECT_NEAR(dot(a, b), 0, 1e-12);
        EXPECT_NEAR(dot(a, n), 0, 1e-12);
        EXPECT_NEAR(dot(b, n), 0, 1e-12);
    }
}

TEST(Warp, CosineDirectionsLeaveTheSurfaceAroundTheNormal) {
    const double n[3] = {0, 0.6, 0.8};
    double d[3];
    // (0.5, 0.5) maps to the disk's exact centre, so h is 1 and the disk terms are zero, which
    // lets the direction equal n exactly.
    sample_cosine_direction(n, 0.5, 0.5, d);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i], n[i]);

    // The mean cosine of a cosine-weighted hemisphere is 2/3.
    std::mt19937 random(3);
    double mean_cosine = 0;
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        sample_cosine_direction(n, std::generate_canonical<double, 53>(random),
                                std::generate_canonical<double, 53>(random), d);
        ASSERT_NEAR(dot(d, d), 1, 1e-9);
        ASSERT_GE(dot(d, n), 0);
        // With density cos θ / π, the mean cosine is 2/3. Its spread per sample is about 0.24, so
        // over 40000 samples 0.01 is about eight standard errors.
        mean_cosine += dot(d, n) / count;
    }
    EXPECT_NEAR(mean_cosine, 2.0 / 3, 0.01);
}
