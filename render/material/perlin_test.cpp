/*
 * Checks value_noise_2d and value_noise_3d against reference versions of the lattice hash and its
 * neighbour smoothing, written in the anonymous namespace below. The tests then cover the linear
 * blend between lattice points, the output range, determinism and seed dependence, and finite
 * results for huge, infinite and NaN coordinates. The last test checks perlin_c's octave sum
 * against the single-octave noise functions.
 */
#include "render/material/perlin.h"

#include "foundation/hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The lattice noise and its smoothing written straight from their
// definitions, one neighbour at a time.
float lattice(uint32_t n) {
    // Unsigned arithmetic wraps modulo 2^32, and the mask keeps 31 bits, so k lies in [0, 2^31 -
    // 1].
    const uint32_t m = n ^ (n << 13);
    const uint32_t k = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    // k / 2^30 lies in [0, 2), so the result lies in (-1, 1]. For example, k = 0 gives 1 and k =
    // 2^30 gives 0.
    return float(1.0 - double(k) / 1073741824.0);
}

float smoothed_2d(int32_t x, int32_t y, uint32_t seed) {
    // A 2D lattice key is seed + x + hash_uint32(y). The casts make negative coordinates wrap as
    // unsigned values instead of overflowing a signed int.
    auto v = [seed](int32_t a, int32_t b) { return lattice(seed + uint32_t(a) + hash_uint32(uint32_t(b))); };
    // The four diagonals weigh 1/16, the four edges 1/8 and the centre 1/4. These add to 4/16 +
    // 4/8 + 1/4 = 1, so the result is a weighted mean that stays in (-1, 1].
    return (v(x - 1, y - 1) + v(x + 1, y - 1) + v(x - 1, y + 1) + v(x + 1, y + 1)) / 16 +
           (v(x - 1, y) + v(x + 1, y) + v(x, y - 1) + v(x, y + 1)) / 8 + v(x, y) / 4;
}

float smoothed_3d(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    // The 27 terms are accumulated in double and rounded to float once at the end.
    double sum = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // off counts the axes on which the neighbour differs from the centre: 1 cell has
                // off 0, 6 have off 1, 12 have off 2 and 8 have off 3.
                const int off = (dx != 0) + (dy != 0) + (dz != 0);
                // 0.25 + 6 * 0.05 + 12 / 48 + 8 * 0.025 = 1, so the weights again form a mean.
                const double weight = off == 0 ? 0.25 : off == 1 ? 0.05 : off == 2 ? 1.0 / 48 : 0.025;
                // The 3D key nests z's hash over y's hash, then adds x and the seed, extending the
                // 2D key by one level.
                const uint32_t n = seed + uint32_t(x + dx) + hash_uint32(uint32_t(z + dz) + hash_uint32(uint32_t(y + dy)));
                sum += weight * lattice(n);
            }
    return float(sum);
}

}  // namespace

// At integer coordinates the blend must weigh only the point itself. The negative and large points
// exercise the unsigned wrap of the key.
TEST(ValueNoise, LatticePointsTakeTheirSmoothedValues) {
    const uint32_t seed = hash_uint32(12345);
    const int32_t points[][3] = {{0, 0, 0}, {3, -2, 7}, {-5, 11, -1}, {100, 100, -100}};
    for (const auto& p : points) {
        EXPECT_NEAR(value_noise_2d(float(p[0]), float(p[1]), seed), smoothed_2d(p[0], p[1], seed), 1e-6)
            << p[0] << "," << p[1];
        EXPECT_NEAR(value_noise_3d(float(p[0]), float(p[1]), float(p[2]), seed), smoothed_3d(p[0], p[1], p[2], seed),
                    1e-5)
            << p[0] << "," << p[1] << "," << p[2];
    }
}

TEST(ValueNoise, BlendsLinearlyBetweenLatticePoints) {
    const uint32_t seed = 7;
    // Halfway along x: the mean of the two neighbours; along y and z likewise.
    EXPECT_NEAR(value_noise_2d(2.5f, -3.0f, seed), (smoothed_2d(2, -3, seed) + smoothed_2d(3, -3, seed)) / 2, 1e-6);
    // -3.25 has floor -4 and fraction 0.75, so the upper neighbour at y = -3 takes 0.75 and y = -4
    // takes 0.25.
    EXPECT_NEAR(value_noise_2d(2.0f, -3.25f, seed),
                0.25f * smoothed_2d(2, -4, seed) + 0.75f * smoothed_2d(2, -3, seed), 1e-6);
    EXPECT_NEAR(value_noise_3d(1.0f, 1.0f, 0.5f, seed), (smoothed_3d(1, 1, 0, seed) + smoothed_3d(1, 1, 1, seed)) / 2,
                1e-5);
    // No seam where a cell ends.
    EXPECT_NEAR(value_noise_2d(std::nextafter(4.0f, 0.0f), 0.3f, seed), value_noise_2d(4.0f, 0.3f, seed), 1e-5);
    // Stepping just below -1 moves into the cell whose floor is -2; its upper edge must meet the
    // value at -1.
    EXPECT_NEAR(value_noise_3d(0.3f, std::nextafter(-1.0f, -2.0f), 0.6f, seed), value_noise_3d(0.3f, -1.0f, 0.6f, seed),
                1e-5);
}

TEST(ValueNoise, StaysInRangeAndDependsOnTheSeed) {
    int differing = 0;
    for (int i = 0; i < 2000; ++i) {
        // x sweeps about -150..196, y takes 37 values in -9..13, and z takes 11 values in 0..13.7.
        const float x = float(i) * 0.173f - 150, y = float(i % 37) * 0.61f - 9, z = float(i % 11) * 1.37f;
        const float a = value_noise_2d(x, y, 1), b = value_noise_3d(x, y, z, 1);
        ASSERT_LE(std::fabs(a), 1.0f);
        ASSERT_LE(std::fabs(b), 1.0f);
        EXPECT_EQ(a, value_noise_2d(x, y, 1)) << "deterministic";
        // Seeds 1 and 2 must give different values at more than 1900 of the 2000 points; a few
        // coincidences are allowed.
        if (a != value_noise_2d(x, y, 2)) ++differing;
    }
    EXPECT_GT(differing, 1900);
}

TEST(ValueNoise, CoordinatesBeyondTheLatticeStayDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    // 3e9 lies outside int32. 1e30, the infinities and NaN have no lattice cell.
    const float odd[] = {3e9f, -3e9f, 1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    for (float x : odd) {
        // A NaN result fails EXPECT_LE, so this also requires the result to be a number.
        EXPECT_LE(std::fabs(value_noise_2d(x, 0.5f, 3)), 1.0f) << x;
        EXPECT_LE(std::fabs(value_noise_3d(0.5f, x, x, 3)), 1.0f) << x;
    }
}

// With lacunarity 2 and persistence 0.25, octave k samples 2^k times the point with weight 0.25^k.
// Three octaves therefore weigh (1.3, 2.7), (2.6, 5.4) and (5.2, 10.8) by 1, 0.25 and 0.0625.
TEST(Perlin, SumsOctavesOfRisingFrequencyAndFallingAmplitude) {
    perlin_c noise;
    EXPECT_EQ(noise.lacunarity, 2.0f);
    noise.seed = 99;
    noise.persistence = 0.25f;
    noise.octaves = 1;
    // A single octave must equal the bare noise exactly.
    EXPECT_EQ(noise.fractal_2d(1.3f, 2.7f), value_noise_2d(1.3f, 2.7f, 99));
    noise.octaves = 3;
    EXPECT_NEAR(noise.fractal_2d(1.3f, 2.7f),
                value_noise_2d(1.3f, 2.7f, 99) + 0.25f * value_noise_2d(2.6f, 5.4f, 99) +
                    0.0625f * value_noise_2d(5.2f, 10.8f, 99),
                1e-6);
    EXPECT_NEAR(noise.fractal_3d(0.4f, -1.1f, 3.0f),
                value_noise_3d(0.4f, -1.1f, 3.0f, 99) + 0.25f * value_noise_3d(0.8f, -2.2f, 6.0f, 99) +
                    0.0625f * value_noise_3d(1.6f, -4.4f, 12.0f, 99),
                1e-6);
}
