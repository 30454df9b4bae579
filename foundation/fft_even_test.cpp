/*
 * Checks even_spectrum against a double cosine sum over the full grid that mirrors a random
 * quadrant, and checks that nothing is written past the half spectrum's columns. It also checks
 * that one thread and five give identical bits, and that sizes outside 1 .. 15 are refused.
 */
#include "foundation/fft_even.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double even_pi = 3.14159265358979323846;

// A random quadrant and the full grid's spectrum by its sum in double,
// divided by the point count; the grid mirrors the quadrant both ways.
struct even_grid_t {
    int32_t n;
    std::vector<float> quadrant;
    std::vector<double> spectrum;  // n rows of n values
};

even_grid_t even_grid(int32_t log2_n, uint32_t seed) {
    const int32_t n = 1 << log2_n, side = n / 2 + 1;
    even_grid_t g{n, std::vector<float>(size_t(side) * side), std::vector<double>(size_t(n) * n)};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.5f, 1.0f);
    for (float& q : g.quadrant) q = value(random);
    const auto at = [&](int32_t x, int32_t y) {
        // The mirror of both ways: with n = 8, x = 5 reads quadrant column min(5, 3) = 3, so the
        // grid is even on the torus.
        return double(g.quadrant[size_t(std::min(y, n - y)) * side + size_t(std::min(x, n - x))]);
    };
    for (int32_t v = 0; v < n; ++v)
        for (int32_t u = 0; u < n; ++u) {
            double sum = 0;
            for (int32_t y = 0; y < n; ++y)
                for (int32_t x = 0; x < n; ++x) sum += at(x, y) * std::cos(2 * even_pi * (double(u) * x + double(v) * y) / n);
            g.spectrum[size_t(v) * n + u] = sum / (double(n) * n);
        }
    return g;
}

TEST(even_spectrum, matches_the_sum_over_the_mirrored_grid) {
    for (int32_t log2_n : {1, 2, 3, 5}) {
        const even_grid_t g = even_grid(log2_n, uint32_t(log2_n));
        const int32_t n = g.n, side = n / 2 + 1;
        std::vector<float> quadrant = g.quadrant;
        // Three spare floats per row, filled with -7, show whether anything is written past u = n
        // / 2.
        const size_t stride = size_t(side) + 3;
        std::vector<float> out(stride * n, -7.0f);
        ASSERT_TRUE(even_spectrum(log2_n, quadrant.data(), out.data(), stride, 3));
        for (int32_t v = 0; v < n; ++v) {
            for (int32_t u = 0; u < side; ++u)
                EXPECT_NEAR(out[size_t(v) * stride + u], g.spectrum[size_t(v) * n + u], 2e-6) << n << " " << u << " " << v;
            for (size_t u = side; u < stride; ++u) EXPECT_EQ(out[size_t(v) * stride + u], -7.0f);  // beyond the columns
        }
    }
}

TEST(even_spectrum, same_bits_whatever_the_thread_count_and_sizes_outside_refused) {
    const int32_t log2_n = 7, n = 1 << log2_n, side = n / 2 + 1;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> quadrant(size_t(side) * side);
    for (float& q : quadrant) q = value(random);
    // Dense rows of side floats, so the two outputs compare as whole vectors.
    std::vector<float> one(size_t(n) * side), many(size_t(n) * side);
    std::vector<float> scratch = quadrant;
    ASSERT_TRUE(even_spectrum(log2_n, scratch.data(), one.data(), size_t(side), 1));
    scratch = quadrant;
    ASSERT_TRUE(even_spectrum(log2_n, scratch.data(), many.data(), size_t(side), 5));
    // Vector equality compares every float exactly, so any order-dependent rounding across threads
    // would fail here.
    EXPECT_EQ(one, many);
    // 0 and 16 lie just outside the accepted 1 .. 15.
    EXPECT_FALSE(even_spectrum(0, scratch.data(), one.data(), 1, 1));
    EXPECT_FALSE(even_spectrum(16, scratch.data(), one.data(), 1, 1));
}

}  // namespace
