#include "foundation/fft_even.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "foundation/fft2.h"
#include "foundation/task_team.h"
#include "foundation/thread.h"

namespace {

constexpr int32_t even_lanes = fft2_c::strip;
constexpr size_t even_stride = 2 * size_t(even_lanes);  // floats per point of a strip

// Calls each(first, end, share) for every strip of even_lanes line pairs of
// 0 .. pairs - 1, threads taking the next strip as they come free.
template <typename Each>
void each_line_strip(int32_t pairs, int32_t threads, task_team_c* team, Each each) {
    const int32_t strips = (pairs + even_lanes - 1) / even_lanes;
    std::atomic<int32_t> next{0};
    const int32_t shares = std::min(threads, strips);
    const auto share = [&](int32_t index, int32_t, int32_t) {
        for (int32_t strip; (strip = next.fetch_add(1, std::memory_order_relaxed)) < strips;)
            each(strip * even_lanes, std::min(pairs, (strip + 1) * even_lanes), index);
    };
    if (team) team->run_shares(shares, shares, share);
    else run_shares(shares, shares, share);
}

}  // namespace

bool even_spectrum(int32_t log2_n, float* quadrant, float* out, size_t out_stride, int32_t threads,
                   task_team_c* team) {
    if (log2_n < 1 || log2_n > 15) return false;
    const int32_t n = int32_t(1) << log2_n;
    const int32_t side = n / 2 + 1;
    const int32_t pairs = (side + 1) / 2;
    threads = std::clamp(threads, 1, most_shares);
    std::vector<fft2_c::complex_t> twiddles;
    std::vector<int32_t> reversed;
    std::vector<float> scratch;
    try {
        twiddles.resize(size_t(n));
        reversed.resize(size_t(n));
        scratch.resize(even_stride * size_t(n) * size_t(threads));
    } catch (const std::bad_alloc&) {
        return false;
    }
    fft_twiddles(n, twiddles.data());
    fft_bit_reversal(log2_n, reversed.data());
    const auto block = [&](int32_t share) { return scratch.data() + size_t(share) * even_stride * size_t(n); };
    // Lane j carries lines 2j and 2j + 1 of the pairs, the second zero
    // past the last; point k of a line is its value at min(k, n - k).
    const auto load = [&](float* b, int32_t first, int32_t count, auto value) {
        for (int32_t k = 0; k < n; ++k) {
            float* point = b + size_t(reversed[size_t(k)]) * even_stride;
            const int32_t m = std::min(k, n - k);
            for (int32_t j = 0; j < count; ++j) {
                const int32_t line = 2 * (first + j);
                point[j] = value(line, m);
                point[even_lanes + j] = line + 1 < side ? value(line + 1, m) : 0.0f;
            }
        }
    };

    // A pass over the lines: each loaded, transformed, and its points 0 ..
    // points - 1 handed to store(line, point, value).
    const auto pass = [&](auto value, int32_t points, auto store) {
        each_line_strip(pairs, threads, team, [&](int32_t first, int32_t end, int32_t share) {
            float* b = block(share);
            const int32_t count = end - first;
            load(b, first, count, value);
            fft_strip_butterflies(b, even_stride, count, log2_n, twiddles.data(), 1.0f);
            for (int32_t k = 0; k < points; ++k) {
                const float* point = b + size_t(k) * even_stride;
                for (int32_t j = 0; j < count; ++j) {
                    const int32_t line = 2 * (first + j);
                    store(line, k, point[j]);
                    if (line + 1 < side) store(line + 1, k, point[even_lanes + j]);
                }
            }
        });
    };
    // Rows: the transform of each quadrant row over x, kept in place for
    // u = 0 .. n / 2 (even lines have real transforms).
    pass([&](int32_t y, int32_t x) { return quadrant[size_t(y) * side + size_t(x)]; }, side,
         [&](int32_t y, int32_t u, float value) { quadrant[size_t(y) * side + size_t(u)] = value; });
    // Columns: each over y, for every v.
    const float scale = float(1.0 / (double(n) * double(n)));  // a power of two: exact
    pass([&](int32_t u, int32_t y) { return quadrant[size_t(y) * side + size_t(u)]; }, n,
         [&](int32_t u, int32_t v, float value) { out[size_t(v) * out_stride + size_t(u)] = value * scale; });
    return true;
}
