#include "foundation/fft2.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "foundation/thread.h"

namespace {

constexpr int32_t max_log2_side = 15;
constexpr int32_t max_threads = 64;

template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

void fft_twiddles(int32_t longest, fft2_c::complex_t* table) {
    const double pi = 3.14159265358979323846;
    for (int32_t half = 1; half < longest; half *= 2)
        for (int32_t j = 0; j < half; ++j) {
            const double angle = -pi * j / half;
            table[size_t(half - 1 + j)] = {float(std::cos(angle)), float(std::sin(angle))};
        }
}

void fft_bit_reversal(int32_t log2_n, int32_t* table) {
    for (int32_t i = 0; i < (1 << log2_n); ++i) {
        int32_t r = 0;
        for (int32_t b = 0; b < log2_n; ++b) r |= ((i >> b) & 1) << (log2_n - 1 - b);
        table[i] = r;
    }
}

bool fft2_c::create(int log2_w, int log2_h, int threads) {
    // The previous arrays go first, so both never need memory at once.
    width = height = log2_width = log2_height = log2_longest = 0;
    release(data);
    release(line);
    release(twiddles);
    release(reversed);
    release(scratch);
    if (log2_w < 0 || log2_w > max_log2_side || log2_h < 0 || log2_h > max_log2_side) return false;

    const int32_t w = int32_t(1) << log2_w, h = int32_t(1) << log2_h;
    const int32_t longest = std::max(w, h);
    const int32_t strips = (w + strip - 1) / strip;
    thread_count = std::clamp(threads, 1, std::min(max_threads, strips));
    try {
        data.resize(size_t(w) * size_t(h));
        line.resize(size_t(longest));
        twiddles.resize(size_t(longest));
        reversed.resize(size_t(longest));
        scratch.resize(2 * size_t(strip) * size_t(longest) * size_t(thread_count));
    } catch (const std::bad_alloc&) {
        release(data);
        release(line);
        release(twiddles);
        release(reversed);
        release(scratch);
        return false;
    }
    width = w;
    height = h;
    log2_width = log2_w;
    log2_height = log2_h;
    log2_longest = std::max(log2_w, log2_h);

    fft_twiddles(longest, twiddles.data());
    fft_bit_reversal(log2_longest, reversed.data());
    return true;
}

void fft2_c::clear() { std::fill(data.begin(), data.end(), complex_t{}); }

void fft2_c::set(int x, int y, float value) { data[size_t(y) * size_t(width) + size_t(x)] = {value, 0}; }

void fft2_c::forward() { transform(false); }

void fft2_c::inverse() { transform(true); }

void fft2_c::fft(int direction, int log2_n) {
    if (log2_n < 0 || log2_n > log2_longest || line.empty()) return;
    transform_line(line.data(), log2_n, direction != 1);
    if (direction == 1) {
        const float scale = 1.0f / float(int32_t(1) << log2_n);
        for (int32_t i = 0; i < (int32_t(1) << log2_n); ++i) {
            complex_t& c = line[size_t(i)];
            c = {c.re * scale, c.im * scale};
        }
    }
}

namespace {

using complex_t = fft2_c::complex_t;

// Butterflies along one line of 2^log2_n points in bit-reversed order.
// Two radix-2 stages go together, so the points pass through memory half
// as often; the twiddle of the second stage's odd half is that of its even
// half times -i (times i inverse), exact in float. sign is 1 forward, -1
// inverse.
void line_butterflies(complex_t* p, int32_t log2_n, const complex_t* twiddles, float sign) {
    const int32_t n = int32_t(1) << log2_n;
    int32_t half = 1;
    if (log2_n & 1) {
        // A lone first stage, twiddle 1.
        for (int32_t k = 0; k < n; k += 2) {
            const complex_t u = p[k], v = p[k + 1];
            p[k] = {u.re + v.re, u.im + v.im};
            p[k + 1] = {u.re - v.re, u.im - v.im};
        }
        half = 2;
    }
    for (; half < n; half *= 4) {
        const complex_t* w1 = twiddles + (half - 1);
        const complex_t* w2 = twiddles + (2 * half - 1);
        for (int32_t start = 0; start < n; start += 4 * half) {
            complex_t* q = p + start;
            for (int32_t j = 0; j < half; ++j) {
                const float w1r = w1[j].re, w1i = sign * w1[j].im;
                const float w2r = w2[j].re, w2i = sign * w2[j].im;
                const complex_t a0 = q[j], a1 = q[j + half], a2 = q[j + 2 * half], a3 = q[j + 3 * half];
                const complex_t t1 = {w1r * a1.re - w1i * a1.im, w1r * a1.im + w1i * a1.re};
                const complex_t t3 = {w1r * a3.re - w1i * a3.im, w1r * a3.im + w1i * a3.re};
                const complex_t b0 = {a0.re + t1.re, a0.im + t1.im}, b1 = {a0.re - t1.re, a0.im - t1.im};
                const complex_t b2 = {a2.re + t3.re, a2.im + t3.im}, b3 = {a2.re - t3.re, a2.im - t3.im};
                const complex_t u2 = {w2r * b2.re - w2i * b2.im, w2r * b2.im + w2i * b2.re};
                const complex_t v3 = {w2r * b3.re - w2i * b3.im, w2r * b3.im + w2i * b3.re};
                const complex_t u3 = {sign * v3.im, -sign * v3.re};
                q[j] = {b0.re + u2.re, b0.im + u2.im};
                q[j + 2 * half] = {b0.re - u2.re, b0.im - u2.im};
                q[j + half] = {b1.re + u3.re, b1.im + u3.im};
                q[j + 3 * half] = {b1.re - u3.re, b1.im - u3.im};
            }
        }
    }
}

}  // namespace

void fft2_c::transform_line(complex_t* p, int32_t log2_n, bool inverse) const {
    const int32_t n = int32_t(1) << log2_n;
    const int32_t shift = log2_longest - log2_n;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = reversed[size_t(i)] >> shift;
        if (i < r) std::swap(p[i], p[r]);
    }
    line_butterflies(p, log2_n, twiddles.data(), inverse ? -1.0f : 1.0f);
}


namespace {

// Strips of columns keep their real and imaginary parts apart, each point
// a row of `columns` reals then as many imaginaries, so the butterflies
// are plain float arithmetic along the strip.
template <int32_t fixed_columns>
[[gnu::always_inline]] inline void strip_pair(float* __restrict r0, float* __restrict i0, float* __restrict r1,
                                              float* __restrict i1, int32_t columns_in, float wr, float wi) {
    const int32_t columns = fixed_columns ? fixed_columns : columns_in;
    for (int32_t x = 0; x < columns; ++x) {
        const float tr = wr * r1[x] - wi * i1[x], ti = wr * i1[x] + wi * r1[x];
        r1[x] = r0[x] - tr;
        i1[x] = i0[x] - ti;
        r0[x] += tr;
        i0[x] += ti;
    }
}

template <int32_t fixed_columns>
[[gnu::always_inline]] inline void strip_butterflies(float* block, size_t stride, int32_t columns, int32_t log2_n,
                                                     const complex_t* twiddles, float sign) {
    const int32_t n = int32_t(1) << log2_n;
    const size_t im = stride / 2;
    for (int32_t half = 1; half < n; half *= 2) {
        const complex_t* w = twiddles + (half - 1);
        for (int32_t start = 0; start < n; start += 2 * half)
            for (int32_t j = 0; j < half; ++j) {
                float* a = block + size_t(start + j) * stride;
                float* b = a + size_t(half) * stride;
                strip_pair<fixed_columns>(a, a + im, b, b + im, columns, w[j].re, sign * w[j].im);
            }
    }
}

// Full strips, the bulk of the work. Where the processor has AVX2 they run
// eight columns at a time instead of four: the same operations in the same
// order, without fused multiply-adds, so the bits never depend on the
// machine. Windows builds keep to the baseline (the compiler there cannot
// be trusted to align the stack for 32-byte spills).
void full_strip_butterflies(float* block, size_t stride, int32_t log2_n, const complex_t* twiddles, float sign) {
    strip_butterflies<fft2_c::strip>(block, stride, fft2_c::strip, log2_n, twiddles, sign);
}

#if defined(__x86_64__) && !defined(_WIN32)
[[gnu::target("avx2")]] void full_strip_butterflies_avx2(float* block, size_t stride, int32_t log2_n,
                                                         const complex_t* twiddles, float sign) {
    strip_butterflies<fft2_c::strip>(block, stride, fft2_c::strip, log2_n, twiddles, sign);
}

#endif

void full_strips(float* block, size_t stride, int32_t log2_n, const complex_t* twiddles, float sign) {
#if defined(__x86_64__) && !defined(_WIN32)
    static const auto chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? full_strip_butterflies_avx2 : full_strip_butterflies;
    }();
    chosen(block, stride, log2_n, twiddles, sign);
#else
    full_strip_butterflies(block, stride, log2_n, twiddles, sign);
#endif
}

}  // namespace

void fft_strip_butterflies(float* block, size_t stride, int32_t lanes, int32_t log2_n,
                           const fft2_c::complex_t* twiddles, float sign) {
    if (lanes == fft2_c::strip) full_strips(block, stride, log2_n, twiddles, sign);
    else strip_butterflies<0>(block, stride, lanes, log2_n, twiddles, sign);
}

// Columns in strips copied out side by side (in bit-reversed row order),
// small enough to stay in cache through all stages.
void fft2_c::transform_columns(int32_t first_strip, int32_t end_strip, float* block, bool inverse, float scale) {
    constexpr int32_t ahead = 8;  // rows
    const int32_t plane = std::min(strip, width);
    const size_t stride = 2 * size_t(plane);  // floats per point
    const int32_t shift = log2_longest - log2_height;
    const float sign = inverse ? -1.0f : 1.0f;
    for (int32_t x0 = first_strip * strip; x0 < std::min(width, end_strip * strip); x0 += strip) {
        const int32_t columns = std::min(strip, width - x0);
        // Rows in memory order, each to its bit-reversed place: every row
        // lies on a page of its own, so the next ones are fetched ahead.
        for (int32_t y = 0; y < height; ++y) {
            float* out = block + size_t(reversed[size_t(y)] >> shift) * stride;
            if (y + ahead < height) {
                const char* next = reinterpret_cast<const char*>(row(y + ahead) + x0);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
            }
            const complex_t* in = row(y) + x0;
            for (int32_t x = 0; x < columns; ++x) {
                out[x] = in[x].re;
                out[plane + x] = in[x].im;
            }
        }
        fft_strip_butterflies(block, stride, columns, log2_height, twiddles.data(), sign);
        for (int32_t y = 0; y < height; ++y) {
            const float* in = block + size_t(y) * stride;
            complex_t* out = row(y) + x0;
            for (int32_t x = 0; x < columns; ++x) out[x] = {in[x] * scale, in[plane + x] * scale};
        }
    }
}

// Rows in strips too: each point of the block holds that point of `strip`
// rows side by side (in bit-reversed order), so the rows' butterflies run
// as wide as the columns'.
void fft2_c::transform_rows(int32_t first, int32_t end, float* block, bool inverse) {
    constexpr int32_t tile = 64 / int32_t(sizeof(complex_t));
    const size_t stride = 2 * size_t(strip);
    const int32_t shift = log2_longest - log2_width;
    const float sign = inverse ? -1.0f : 1.0f;
    for (int32_t y0 = first; y0 < end; y0 += strip) {
        const int32_t count = std::min(strip, end - y0);
        // A cache line of points of every row at a time, so both sides of
        // the copies stay in the first-level cache.
        for (int32_t x0 = 0; x0 < width; x0 += tile) {
            const int32_t x_end = std::min(width, x0 + tile);
            for (int32_t r = 0; r < count; ++r) {
                const complex_t* in = row(y0 + r);
                for (int32_t x = x0; x < x_end; ++x) {
                    float* out = block + size_t(reversed[size_t(x)] >> shift) * stride;
                    out[r] = in[x].re;
                    out[strip + r] = in[x].im;
                }
            }
        }
        fft_strip_butterflies(block, stride, count, log2_width, twiddles.data(), sign);
        for (int32_t x0 = 0; x0 < width; x0 += tile) {
            const int32_t x_end = std::min(width, x0 + tile);
            for (int32_t r = 0; r < count; ++r) {
                complex_t* out = row(y0 + r);
                for (int32_t x = x0; x < x_end; ++x) {
                    const float* in = block + size_t(x) * stride;
                    out[x] = {in[r], in[strip + r]};
                }
            }
        }
    }
}

template <typename Each>
void fft2_c::in_shares(int32_t total, Each each) {
    // Small grids are not worth a thread.
    run_shares(total, data.size() >= 65536 ? thread_count : 1, each);
}

void fft2_c::transform(bool inverse) {
    if (data.empty()) return;
    // 1 / (width x height) is a power of two: exact in float.
    const float scale = inverse ? 1.0f : float(1.0 / (double(width) * double(height)));
    const int32_t strips = (width + strip - 1) / strip;
    const size_t block_size = 2 * size_t(strip) * size_t(std::max(width, height));
    in_shares(height, [&](int32_t first, int32_t end, int32_t k) {
        transform_rows(first, end, scratch.data() + size_t(k) * block_size, inverse);
    });
    in_shares(strips, [&](int32_t first, int32_t end, int32_t k) {
        transform_columns(first, end, scratch.data() + size_t(k) * block_size, inverse, scale);
    });
}

void fft2_c::mul(const fft2_c& other) {
    if (other.width != width || other.height != height) return;
    in_shares(height, [&](int32_t first, int32_t end, int32_t) {
        complex_t* p = row(first);
        const complex_t* q = other.row(first);
        for (size_t i = 0, n = size_t(end - first) * size_t(width); i < n; ++i)
            p[i] = {p[i].re * q[i].re - p[i].im * q[i].im, p[i].im * q[i].re + p[i].re * q[i].im};
    });
}

void fft2_c::power() {
    in_shares(height, [&](int32_t first, int32_t end, int32_t) {
        complex_t* p = row(first);
        for (size_t i = 0, n = size_t(end - first) * size_t(width); i < n; ++i)
            p[i] = {p[i].re * p[i].re + p[i].im * p[i].im, 0};
    });
}

// Rows 0 .. height / 2 visit every pair: each with its mirror row.
template <typename Visit>
void fft2_c::visit_mirrored(Visit visit) {
    in_shares(height / 2 + 1, [&](int32_t first, int32_t end, int32_t) { visit_mirrored_rows(first, end, visit); });
}

template <typename Visit>
void fft2_c::visit_mirrored_rows(int32_t first, int32_t end, Visit& visit) {
    for (int32_t y = first; y < end && y < height; ++y) {
        const int32_t mirror_y = (height - y) & (height - 1);
        if (mirror_y < y) continue;
        complex_t* r = row(y);
        complex_t* mirror_row = row(mirror_y);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t mirror_x = (width - x) & (width - 1);
            if (mirror_y == y && mirror_x < x) continue;
            visit(r[x], mirror_row[mirror_x]);
        }
    }
}

namespace {

// The spectra of the two real grids of a pair at one frequency, from the
// pair's spectrum s there and t at minus that frequency:
// A = (s + conj t) / 2, B = (s - conj t) / 2i.
void split(const fft2_c::complex_t& s, const fft2_c::complex_t& t, fft2_c::complex_t& a, fft2_c::complex_t& b) {
    a = {0.5f * (s.re + t.re), 0.5f * (s.im - t.im)};
    b = {0.5f * (s.im + t.im), 0.5f * (t.re - s.re)};
}

}  // namespace

void fft2_c::power_pair() {
    visit_mirrored([](complex_t& s, complex_t& t) {
        complex_t a, b;
        split(s, t, a, b);
        // The spectra of real grids mirror as conjugates: equal powers.
        s = t = {a.re * a.re + a.im * a.im, b.re * b.re + b.im * b.im};
    });
}
