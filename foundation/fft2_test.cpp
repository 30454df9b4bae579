#include "foundation/fft2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

void fill_random(fft2_c& grid, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) grid.set(x, y, value(rng));
}

TEST(Fft2, CreateAllocatesZeroFilledGrid) {
    fft2_c grid;
    grid.create(3, 2);
    EXPECT_EQ(grid.width, 8);
    EXPECT_EQ(grid.height, 4);
    EXPECT_EQ(grid.log2_width, 3);
    EXPECT_EQ(grid.log2_height, 2);
    ASSERT_EQ(grid.data.size(), 32u);
    EXPECT_EQ(grid.line.size(), 8u);

    grid.set(5, 2, 3);
    EXPECT_EQ(grid.data[2 * 8 + 5].re, 3);
    grid.create(1, 2);  // a new grid starts from zero again
    ASSERT_EQ(grid.data.size(), 8u);
    EXPECT_EQ(grid.line.size(), 4u);
    for (const auto& c : grid.data) EXPECT_TRUE(c.re == 0 && c.im == 0);

    grid.data[3] = {1, 2};
    grid.set(1, 1, 5);
    EXPECT_EQ(grid.data[3].im, 0);
    grid.clear();
    for (const auto& c : grid.data) EXPECT_TRUE(c.re == 0 && c.im == 0);
}

TEST(Fft2, SinglePointGridIsUnchanged) {
    fft2_c grid;
    grid.create(0, 0);
    grid.data[0] = {3.5f, -1.25f};
    grid.forward();
    EXPECT_EQ(grid.data[0].re, 3.5f);
    EXPECT_EQ(grid.data[0].im, -1.25f);
    grid.inverse();
    EXPECT_EQ(grid.data[0].re, 3.5f);
    EXPECT_EQ(grid.data[0].im, -1.25f);
}

TEST(Fft2, ForwardOfImpulseIsFlat) {
    fft2_c grid;
    grid.create(3, 2);
    grid.set(0, 0, 1);
    grid.forward();
    for (const auto& c : grid.data) {
        EXPECT_FLOAT_EQ(c.re, 1.0f / 32);
        EXPECT_EQ(c.im, 0);
    }
}

TEST(Fft2, ForwardMatchesScaledDirectTransform) {
    fft2_c grid;
    grid.create(2, 3);  // 4 x 8
    fill_random(grid, 3);
    for (int i = 0; i < 32; ++i) grid.data[i].im = float(i % 5) * 0.1f;
    const std::vector<fft2_c::complex_t> input = grid.data;
    grid.forward();

    const double pi = std::acos(-1.0);
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 4; ++u) {
            std::complex<double> sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 4; ++x) {
                    const auto& c = input[y * 4 + x];
                    sum += std::complex<double>(c.re, c.im) *
                           std::polar(1.0, -2 * pi * (double(u * x) / 4 + double(v * y) / 8));
                }
            sum /= 32.0;
            EXPECT_NEAR(grid.data[v * 4 + u].re, sum.real(), 1e-5) << u << ", " << v;
            EXPECT_NEAR(grid.data[v * 4 + u].im, sum.imag(), 1e-5) << u << ", " << v;
        }
    }
}

TEST(Fft2, ForwardThenInverseReturnsInput) {
    fft2_c grid;
    grid.create(5, 3);
    fill_random(grid, 11);
    const std::vector<fft2_c::complex_t> input = grid.data;
    grid.forward();
    grid.inverse();
    for (size_t i = 0; i < input.size(); ++i) {
        EXPECT_NEAR(grid.data[i].re, input[i].re, 1e-5) << i;
        EXPECT_NEAR(grid.data[i].im, 0, 1e-5) << i;
    }
}

TEST(Fft2, MulAndPowerWorkPerElement) {
    fft2_c a, b;
    a.create(1, 0);
    b.create(1, 0);
    a.data = {{1, 2}, {3, 4}};
    b.data = {{5, -1}, {0, 2}};
    a.mul(b);
    EXPECT_EQ(a.data[0].re, 7);  // (1 + 2i)(5 - i) = 7 + 9i
    EXPECT_EQ(a.data[0].im, 9);
    EXPECT_EQ(a.data[1].re, -8);  // (3 + 4i)(2i) = -8 + 6i
    EXPECT_EQ(a.data[1].im, 6);
    a.power();
    EXPECT_EQ(a.data[0].re, 130);
    EXPECT_EQ(a.data[0].im, 0);
    EXPECT_EQ(a.data[1].re, 100);
    EXPECT_EQ(a.data[1].im, 0);
}

// The glare passes convolve this way: both forward, multiply, inverse. Each
// forward carries 1/N, so the result is the circular convolution divided by N.
TEST(Fft2, ProductOfTransformsIsScaledCircularConvolution) {
    fft2_c a, b;
    a.create(3, 2);
    b.create(3, 2);
    fill_random(a, 5);
    b.set(1, 0, 2);
    b.set(0, 3, -1);
    const std::vector<fft2_c::complex_t> input = a.data;
    a.forward();
    b.forward();
    a.mul(b);
    a.inverse();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Shift by (1, 0) times 2, minus shift by (0, 3).
            const float expected = 2 * input[y * 8 + (x + 7) % 8].re - input[((y + 1) % 4) * 8 + x].re;
            EXPECT_NEAR(a.data[y * 8 + x].re, expected / 32, 1e-6) << x << ", " << y;
        }
}

}  // namespace
