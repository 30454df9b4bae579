#include "foundation/fft_convolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/fft_convolution_testing.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A kernel grid symmetric about the origin, g(x, y) = g(-x, -y) on the
// torus, and its spectrum worked out directly in double (real for such a
// kernel) in fft2_c's scale: divided by the point count.
struct kernel_t {
    int32_t w, h;
    std::vector<double> grid;
    std::vector<double> spectrum;  // all columns
};

kernel_t symmetric_kernel(int32_t w, int32_t h, uint32_t seed) {
    kernel_t k{w, h, std::vector<double>(size_t(w) * h), std::vector<double>(size_t(w) * h)};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-0.5, 1.0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t mx = (w - x) % w, my = (h - y) % h;
            if (my * w + mx < y * w + x) k.grid[size_t(y) * w + x] = k.grid[size_t(my) * w + mx];
            else k.grid[size_t(y) * w + x] = value(random);
        }
    // Rows, then columns.
    std::vector<double> re(size_t(w) * h), im(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t u = 0; u < w; ++u)
            for (int32_t x = 0; x < w; ++x) {
                const double a = -2 * pi * double(u) * x / w;
                re[size_t(y) * w + u] += k.grid[size_t(y) * w + x] * std::cos(a);
                im[size_t(y) * w + u] += k.grid[size_t(y) * w + x] * std::sin(a);
            }
    for (int32_t v = 0; v < h; ++v)
        for (int32_t u = 0; u < w; ++u) {
            double sum = 0;
            for (int32_t y = 0; y < h; ++y) {
                const double a = -2 * pi * double(v) * y / h;
                sum += re[size_t(y) * w + u] * std::cos(a) - im[size_t(y) * w + u] * std::sin(a);
            }
            k.spectrum[size_t(v) * w + u] = sum / (double(w) * h);
        }
    return k;
}

}  // namespace

// Two channels of three, each with its own kernel. Odd row counts leave
// the last pair of rows half empty; wide enough grids fill whole strips of
// rows and columns and a part strip besides. Every thread count gives the
// same bits, and the output may overwrite the input.
TEST(FftConvolution, MatchesTheDirectCircularConvolution) {
    const struct {
        int log2_w, log2_h;
        int32_t columns, rows;
    } cases[] = {{1, 1, 1, 1}, {2, 3, 3, 8}, {6, 7, 64, 128}, {7, 6, 100, 45}};
    constexpr int32_t channels = 2;
    for (const auto& c : cases) {
        const int32_t w = 1 << c.log2_w, h = 1 << c.log2_h;
        const kernel_t kernels[channels] = {symmetric_kernel(w, h, 7), symmetric_kernel(w, h, 8)};
        // Pixels of three values, rows padded by two pixels.
        const size_t pixel = 3, row = pixel * size_t(c.columns + 2);
        std::vector<float> image(row * size_t(c.rows));
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (float& v : image) v = value(random);
        std::vector<double> expected(image.size());
        double largest = 0;
        for (int32_t y = 0; y < c.rows; ++y)
            for (int32_t x = 0; x < c.columns; ++x)
                for (int32_t k = 0; k < channels; ++k) {
                    const size_t at = size_t(y) * row + size_t(x) * pixel + size_t(k);
                    expected[at] = direct_circular_convolution(image.data() + k, c.columns, c.rows, pixel, row,
                                                               kernels[k].grid, w, h, x, y);
                    largest = std::max(largest, std::fabs(expected[at]));
                }

        std::vector<float> first;
        for (const int threads : {1, 3}) {
            fft_convolution_c convolution;
            ASSERT_TRUE(convolution.create(c.log2_w, c.log2_h, channels, threads));
            ASSERT_EQ(convolution.spectrum_width(), w / 2 + 1);
            for (int32_t k = 0; k < channels; ++k)
                for (int32_t v = 0; v < h; ++v)
                    for (int32_t u = 0; u <= w / 2; ++u)
                        convolution.kernel(k)[size_t(v) * (w / 2 + 1) + u] =
                            float(kernels[k].spectrum[size_t(v) * w + u]);
            std::vector<float> out = image;
            convolution.convolve(out.data(), out.data(), pixel, row, c.columns, c.rows, channels);
            for (size_t at = 0; at < out.size(); ++at) {
                const int32_t y = int32_t(at / row), x = int32_t(at % row / pixel);
                if (at % pixel < size_t(channels) && x < c.columns) {
                    ASSERT_NEAR(out[at], expected[at], 2e-6 * largest)
                        << c.log2_w << "x" << c.log2_h << " at " << x << "," << y << " channel " << at % pixel;
                } else {
                    // The third channel and the padding are left alone.
                    ASSERT_EQ(out[at], image[at]) << at;
                }
            }
            if (first.empty()) first = out;
            else EXPECT_EQ(out, first) << c.log2_w << "x" << c.log2_h << " with " << threads << " threads";
        }
    }
}

TEST(FftConvolution, RefusesGridsItCannotHold) {
    fft_convolution_c convolution;
    for (const auto& sides : {std::pair{0, 4}, std::pair{4, 0}, std::pair{16, 4}, std::pair{4, -1}}) {
        EXPECT_FALSE(convolution.create(sides.first, sides.second, 1)) << sides.first << "," << sides.second;
        EXPECT_EQ(convolution.width, 0);
    }
    EXPECT_FALSE(convolution.create(4, 4, 0));
    EXPECT_TRUE(convolution.create(4, 4, 1));
    EXPECT_EQ(convolution.width, 16);
}
