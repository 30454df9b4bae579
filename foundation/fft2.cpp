#include "foundation/fft2.h"

#include <algorithm>
#include <cmath>
#include <utility>

void fft2_c::create(int log2_w, int log2_h) {
    log2_width = log2_w;
    log2_height = log2_h;
    width = int32_t(1) << log2_w;
    height = int32_t(1) << log2_h;
    data.assign(size_t(width) * size_t(height), complex_t{});
    line.assign(size_t(std::max(width, height)), complex_t{});
}

void fft2_c::clear() { std::fill(data.begin(), data.end(), complex_t{}); }

void fft2_c::set(int x, int y, float value) { data[size_t(y) * size_t(width) + size_t(x)] = {value, 0}; }

void fft2_c::forward() { transform(1); }

void fft2_c::inverse() { transform(-1); }

void fft2_c::transform(int direction) {
    const size_t w = size_t(width);
    for (int32_t y = 0; y < height; ++y) {
        complex_t* row = data.data() + size_t(y) * w;
        std::copy(row, row + w, line.begin());
        fft(direction, log2_width);
        std::copy(line.begin(), line.begin() + width, row);
    }
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) line[size_t(y)] = data[size_t(y) * w + size_t(x)];
        fft(direction, log2_height);
        for (int32_t y = 0; y < height; ++y) data[size_t(y) * w + size_t(x)] = line[size_t(y)];
    }
}

void fft2_c::mul(const fft2_c& other) {
    const size_t n = std::min(data.size(), other.data.size());
    for (size_t i = 0; i < n; ++i) {
        const complex_t a = data[i], b = other.data[i];
        data[i] = {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
    }
}

void fft2_c::power() {
    for (complex_t& c : data) c = {c.re * c.re + c.im * c.im, 0};
}

void fft2_c::fft(int direction, int log2_n) {
    const int32_t n = int32_t(1) << log2_n;
    complex_t* p = line.data();

    // Bit-reversal reordering.
    for (int32_t i = 0, j = 0; i < n - 1; ++i) {
        if (i < j) std::swap(p[i], p[j]);
        int32_t k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    // Butterflies; (c1, c2) is the stage's root of unity, halved in angle by
    // the half-angle formulas rather than recomputed with sin and cos.
    float c1 = -1, c2 = 0;
    int32_t l2 = 1;
    for (int stage = 0; stage < log2_n; ++stage) {
        const int32_t l1 = l2;
        l2 <<= 1;
        float u1 = 1, u2 = 0;
        for (int32_t j = 0; j < l1; ++j) {
            for (int32_t i = j; i < n; i += l2) {
                const int32_t i1 = i + l1;
                const float t1 = u1 * p[i1].re - u2 * p[i1].im;
                const float t2 = u1 * p[i1].im + u2 * p[i1].re;
                p[i1].re = p[i].re - t1;
                p[i1].im = p[i].im - t2;
                p[i].re += t1;
                p[i].im += t2;
            }
            const float z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1 - c1) / 2);
        if (direction == 1) c2 = -c2;
        c1 = std::sqrt((1 + c1) / 2);
    }

    if (direction == 1) {
        for (int32_t i = 0; i < n; ++i) {
            p[i].re /= float(n);
            p[i].im /= float(n);
        }
    }
}
