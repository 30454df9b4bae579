#include "foundation/fft2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

void fill_random(fft2_c& grid, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) grid.set(x, y, value(rng));
}

using grid_values_t = std::vector<std::complex<double>>;

grid_values_t values_of(const fft2_c& grid) {
    grid_values_t values;
    for (const auto& c : grid.data) values.emplace_back(c.re, c.im);
    return values;
}

// The two-dimensional DFT by its definition: sign -1 forward, +1 inverse.
grid_values_t direct_dft(const grid_values_t& in, int32_t w, int32_t h, int sign, double scale) {
    const double pi = std::acos(-1.0);
    grid_values_t out(in.size());
    for (int32_t v = 0; v < h; ++v)
        for (int32_t u = 0; u < w; ++u) {
            std::complex<double> sum = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const double turns = double(u * x) / w + double(v * y) / h;
                    sum += in[size_t(y * w + x)] * std::polar(1.0, sign * 2 * pi * turns);
                }
            out[size_t(v * w + u)] = sum * scale;
        }
    return out;
}

void expect_near(const grid_values_t& actual, const grid_values_t& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].real(), expected[i].real(), tolerance) << "element " << i;
        EXPECT_NEAR(actual[i].imag(), expected[i].imag(), tolerance) << "element " << i;
    }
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
    EXPECT_EQ(grid.row(2)[5].re, 3);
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

// Sizes either side of the column strip width, square and not, down to a
// single row or column.
TEST(Fft2, TransformsMatchTheDirectDft) {
    for (const auto& [log2_w, log2_h] : {std::pair{1, 0}, {0, 3}, {2, 3}, {3, 1}, {5, 4}, {4, 5}}) {
        SCOPED_TRACE(testing::Message() << log2_w << " x " << log2_h);
        fft2_c grid;
        ASSERT_TRUE(grid.create(log2_w, log2_h));
        fill_random(grid, 3 + log2_w);
        for (size_t i = 0; i < grid.data.size(); ++i) grid.data[i].im = float(i % 5) * 0.1f - 0.2f;
        const grid_values_t input = values_of(grid);

        grid.forward();
        expect_near(values_of(grid), direct_dft(input, grid.width, grid.height, -1, 1.0 / double(input.size())), 1e-6);
        const grid_values_t spectrum = values_of(grid);
        grid.inverse();
        expect_near(values_of(grid), direct_dft(spectrum, grid.width, grid.height, +1, 1.0), 1e-5);
        expect_near(values_of(grid), input, 1e-5);
    }
}

// Twiddle factors stepped by recurrence in float lose a few digits per
// doubling of the length: a tone then leaks, and values do not come back.
TEST(Fft2, LongLinesKeepTheirPrecision) {
    fft2_c grid;
    ASSERT_TRUE(grid.create(15, 2));
    const double pi = std::acos(-1.0);
    for (const int log2_n : {3, 12, 15}) {
        SCOPED_TRACE(log2_n);
        const int32_t n = int32_t(1) << log2_n, k = n / 3;
        for (int32_t j = 0; j < n; ++j) grid.line[size_t(j)] = {float(std::cos(2 * pi * double(k) * j / n)), 0};
        grid.fft(1, log2_n);
        for (int32_t j = 0; j < n; ++j) {
            ASSERT_NEAR(grid.line[size_t(j)].re, j == k || j == n - k ? 0.5 : 0.0, 1e-6) << j;
            ASSERT_NEAR(grid.line[size_t(j)].im, 0, 1e-6) << j;
        }
        for (int32_t j = 0; j < n; ++j) grid.line[size_t(j)] = {j == 5 ? 2.0f : 0.0f, 0};
        grid.fft(1, log2_n);
        grid.fft(-1, log2_n);
        EXPECT_NEAR(grid.line[5].re, 2.0f, 1e-6);
    }
    // Points beyond the line are refused, the line left as it is.
    grid.line[0] = {1, 2};
    grid.fft(1, 16);
    grid.fft(1, -1);
    EXPECT_EQ(grid.line[0].re, 1);
    EXPECT_EQ(grid.line[0].im, 2);
}

TEST(Fft2, RefusesSizesItCannotHold) {
    fft2_c grid;
    ASSERT_TRUE(grid.create(2, 2));
    for (const auto& [log2_w, log2_h] : {std::pair{-1, 0}, {0, -1}, {16, 0}, {3, 16}}) {
        EXPECT_FALSE(grid.create(log2_w, log2_h));
        EXPECT_EQ(grid.width, 0);
        EXPECT_EQ(grid.height, 0);
        EXPECT_TRUE(grid.data.empty());
        EXPECT_TRUE(grid.line.empty());
    }
    grid.forward();  // an empty grid is left alone
    grid.fft(1, 0);
    EXPECT_TRUE(grid.data.empty());
}

// Rows and column strips split over threads: the same bits as one thread.
TEST(Fft2, ThreadsGiveTheSameBitsAsOne) {
    fft2_c one, many;
    ASSERT_TRUE(one.create(9, 7, 1));
    ASSERT_TRUE(many.create(9, 7, 5));
    fill_random(one, 3);
    fill_random(many, 3);
    for (const bool forward : {true, false}) {
        if (forward) {
            one.forward();
            many.forward();
        } else {
            one.inverse();
            many.inverse();
        }
        ASSERT_EQ(std::memcmp(one.data.data(), many.data.data(), one.data.size() * sizeof(fft2_c::complex_t)), 0);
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

    fft2_c other_size;
    other_size.create(0, 1);
    other_size.data = {{2, 0}, {2, 0}};
    a.mul(other_size);  // the same number of elements, laid out otherwise
    EXPECT_EQ(a.data[0].re, 130);
    EXPECT_EQ(a.data[1].re, 100);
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

// Two real grids as one complex one: their power spectra come out as if
// each had been transformed alone. Not square, so rows and columns mirror
// apart.
TEST(Fft2, PairsOfRealGridsTravelAsOne) {
    constexpr int log2_w = 4, log2_h = 3;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> value(0, 1);
    fft2_c a, b, pair;
    for (fft2_c* grid : {&a, &b, &pair}) ASSERT_TRUE(grid->create(log2_w, log2_h));
    for (size_t i = 0; i < pair.data.size(); ++i) {
        a.data[i] = {value(rng), 0};
        b.data[i] = {value(rng), 0};
        pair.data[i] = {a.data[i].re, b.data[i].re};
    }

    fft2_c power_a = a, power_b = b, power_pair = pair;
    for (fft2_c* grid : {&power_a, &power_b, &power_pair}) grid->forward();
    power_a.power();
    power_b.power();
    power_pair.power_pair();
    for (size_t i = 0; i < pair.data.size(); ++i) {
        EXPECT_NEAR(power_pair.data[i].re, power_a.data[i].re, 1e-6) << i;
        EXPECT_NEAR(power_pair.data[i].im, power_b.data[i].re, 1e-6) << i;
    }
}

}  // namespace
