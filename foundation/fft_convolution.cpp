#include "foundation/fft_convolution.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "foundation/task_team.h"
#include "foundation/thread.h"

namespace {

using spectrum_value_t = fft_convolution_c::value_t;

constexpr int32_t lanes = fft2_c::strip;
constexpr size_t stride = 2 * size_t(lanes);  // floats per point of a strip
constexpr int32_t max_log2_side_conv = 15;
constexpr int32_t max_threads_conv = 64;
// Points of a cache line of complex values: the copies between rows and
// strips go a line of every row at a time, so both sides stay in cache.
constexpr int32_t tile = 64 / int32_t(sizeof(spectrum_value_t));
constexpr int32_t ahead = 8;  // rows fetched ahead of a column strip's copy

template <typename T, typename Allocator>
void release_storage(std::vector<T, Allocator>& v) {
    std::vector<T, Allocator>().swap(v);
}

}  // namespace

bool fft_convolution_c::create(int log2_w, int log2_h, int channels, int threads) {
    // The previous arrays go first, so both never need memory at once.
    width = height = log2_width = log2_height = log2_longest = channel_count = 0;
    release_storage(spectrum);
    release_storage(kernels);
    release_storage(twiddles);
    release_storage(reversed);
    release_storage(scratch);
    if (log2_w < 1 || log2_w > max_log2_side_conv || log2_h < 1 || log2_h > max_log2_side_conv || channels < 1)
        return false;

    const int32_t w = int32_t(1) << log2_w, h = int32_t(1) << log2_h;
    const int32_t longest = std::max(w, h);
    const size_t half = size_t(w / 2 + 1);
    thread_count = std::clamp(threads, 1, max_threads_conv);
    try {
        // The spectrum's rows are written before they are read; those
        // past an image's are never touched.
        spectrum.resize(size_t(channels) * size_t(h) * half);
        kernels.assign(size_t(channels) * size_t(h) * half, 0.0f);
        twiddles.resize(size_t(longest));
        reversed.resize(size_t(longest));
        scratch.resize(stride * size_t(longest) * size_t(thread_count));
    } catch (const std::bad_alloc&) {
        release_storage(spectrum);
        release_storage(kernels);
        release_storage(twiddles);
        release_storage(reversed);
        release_storage(scratch);
        return false;
    }
    width = w;
    height = h;
    log2_width = log2_w;
    log2_height = log2_h;
    log2_longest = std::max(log2_w, log2_h);
    channel_count = channels;
    fft_twiddles(longest, twiddles.data());
    fft_bit_reversal(log2_longest, reversed.data());
    return true;
}

template <typename Each>
void fft_convolution_c::in_strips(int32_t total, task_team_c* team, Each each) {
    const int32_t strips = (total + lanes - 1) / lanes;
    // Small grids are not worth a thread.
    const int32_t shares = kernels.size() >= 32768 ? std::min(thread_count, strips) : 1;
    // Each thread takes the next strip as it comes free, so a thread the
    // system holds back leaves its strips to the others.
    std::atomic<int32_t> next{0};
    const auto share = [&](int32_t index, int32_t, int32_t) {
        for (int32_t strip; (strip = next.fetch_add(1, std::memory_order_relaxed)) < strips;)
            each(strip * lanes, std::min(total, (strip + 1) * lanes), index);
    };
    if (team) team->run_shares(shares, shares, share);
    else run_shares(shares, shares, share);
}

void fft_convolution_c::convolve(const float* in, float* out, size_t pixel_stride, size_t row_stride,
                                 int32_t columns, int32_t rows, int32_t channels, task_team_c* team) {
    const image_t image{in, out, pixel_stride, row_stride, std::clamp(columns, 0, width), std::clamp(rows, 0, height)};
    channels = std::min(channels, channel_count);
    if (image.columns == 0 || image.rows == 0 || channels < 1) return;
    const int32_t pairs = (image.rows + 1) / 2;
    const size_t block_size = stride * size_t(std::max(width, height));
    const auto block = [&](int32_t share) { return scratch.data() + size_t(share) * block_size; };
    // Each pass ends before the next begins; the channels go together, so
    // the threads meet three times whatever their number.
    in_strips(pairs, team, [&](int32_t first, int32_t end, int32_t share) {
        for (int32_t c = 0; c < channels; ++c) forward_rows(image, c, first, end - first, block(share));
    });
    in_strips(spectrum_width(), team, [&](int32_t first, int32_t end, int32_t share) {
        for (int32_t c = 0; c < channels; ++c) convolve_columns(2 * pairs, c, first, end - first, block(share));
    });
    in_strips(pairs, team, [&](int32_t first, int32_t end, int32_t share) {
        for (int32_t c = 0; c < channels; ++c) inverse_rows(image, c, first, end - first, block(share));
    });
}

// Lane j carries rows 2j and 2j + 1 of the pairs as one complex row z = a +
// i b; the spectra of both come apart at each frequency from z's there, s,
// and at minus it, t: A = (s + conj t) / 2, B = (s - conj t) / 2i.
void fft_convolution_c::forward_rows(const image_t& image, int32_t c, int32_t first, int32_t count, float* block) {
    const int32_t shift = log2_longest - log2_width;
    for (int32_t x0 = 0; x0 < width; x0 += tile) {
        const int32_t x_end = std::min(width, x0 + tile);
        for (int32_t j = 0; j < count; ++j) {
            const int32_t y = 2 * (first + j);
            const float* a = image.in + size_t(y) * image.row_stride + size_t(c);
            const float* b = y + 1 < image.rows ? a + image.row_stride : nullptr;
            for (int32_t x = x0; x < x_end; ++x) {
                float* point = block + size_t(reversed[size_t(x)] >> shift) * stride;
                const bool inside = x < image.columns;
                point[j] = inside ? a[size_t(x) * image.pixel_stride] : 0.0f;
                point[lanes + j] = inside && b ? b[size_t(x) * image.pixel_stride] : 0.0f;
            }
        }
    }
    fft_strip_butterflies(block, stride, count, log2_width, twiddles.data(), 1.0f);
    const int32_t half = spectrum_width();
    for (int32_t k0 = 0; k0 < half; k0 += tile) {
        const int32_t k_end = std::min(half, k0 + tile);
        for (int32_t j = 0; j < count; ++j) {
            const int32_t y = 2 * (first + j);
            spectrum_value_t* a = spectrum_row(c, y);
            spectrum_value_t* b = spectrum_row(c, y + 1);
            for (int32_t k = k0; k < k_end; ++k) {
                const float* s = block + size_t(k) * stride;
                const float* t = block + size_t((width - k) & (width - 1)) * stride;
                const float sr = s[j], si = s[lanes + j], tr = t[j], ti = t[lanes + j];
                a[k] = {0.5f * (sr + tr), 0.5f * (si - ti)};
                b[k] = {0.5f * (si + ti), 0.5f * (tr - sr)};
            }
        }
    }
}

void fft_convolution_c::convolve_columns(int32_t rows, int32_t c, int32_t first, int32_t count, float* block) {
    const int32_t shift = log2_longest - log2_height;
    // Rows in memory order, each to its bit-reversed place: every row lies
    // on a page of its own, so the next ones are fetched ahead.
    for (int32_t y = 0; y < height; ++y) {
        float* point = block + size_t(reversed[size_t(y)] >> shift) * stride;
        if (y >= rows) {
            std::fill(point, point + stride, 0.0f);
            continue;
        }
        if (y + ahead < rows) {
            const char* next = reinterpret_cast<const char*>(spectrum_row(c, y + ahead) + first);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        const spectrum_value_t* in = spectrum_row(c, y) + first;
        for (int32_t x = 0; x < count; ++x) {
            point[x] = in[x].re;
            point[lanes + x] = in[x].im;
        }
    }
    fft_strip_butterflies(block, stride, count, log2_height, twiddles.data(), 1.0f);

    // The points come out in natural order: the product with the kernel
    // (divided by the point count, a power of two, so exactly), then back
    // to bit-reversed order for the inverse.
    const float scale = float(1.0 / (double(width) * double(height)));
    const size_t half = size_t(spectrum_width());
    const float* kernel_values = kernel(c);
    for (int32_t y = 0; y < height; ++y) {
        float* point = block + size_t(y) * stride;
        const float* k = kernel_values + size_t(y) * half + size_t(first);
        for (int32_t x = 0; x < count; ++x) {
            const float f = k[x] * scale;
            point[x] *= f;
            point[lanes + x] *= f;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const int32_t r = reversed[size_t(y)] >> shift;
        if (y < r) std::swap_ranges(block + size_t(y) * stride, block + size_t(y + 1) * stride, block + size_t(r) * stride);
    }
    fft_strip_butterflies(block, stride, count, log2_height, twiddles.data(), -1.0f);

    for (int32_t y = 0; y < rows; ++y) {
        const float* point = block + size_t(y) * stride;
        spectrum_value_t* out = spectrum_row(c, y) + first;
        for (int32_t x = 0; x < count; ++x) out[x] = {point[x], point[lanes + x]};
    }
}

// The row spectra of real rows mirror as conjugates: the columns past
// width / 2 come from those before. Lane j again carries two rows as z = a
// + i b, Z = A + i B.
void fft_convolution_c::inverse_rows(const image_t& image, int32_t c, int32_t first, int32_t count, float* block) {
    const int32_t shift = log2_longest - log2_width;
    const int32_t half = spectrum_width();
    for (int32_t k0 = 0; k0 < width; k0 += tile) {
        const int32_t k_end = std::min(width, k0 + tile);
        for (int32_t j = 0; j < count; ++j) {
            const int32_t y = 2 * (first + j);
            const spectrum_value_t* a = spectrum_row(c, y);
            const spectrum_value_t* b = spectrum_row(c, y + 1);
            for (int32_t k = k0; k < k_end; ++k) {
                spectrum_value_t ak, bk;
                if (k < half) {
                    ak = a[k];
                    bk = b[k];
                } else {
                    ak = {a[width - k].re, -a[width - k].im};
                    bk = {b[width - k].re, -b[width - k].im};
                }
                float* point = block + size_t(reversed[size_t(k)] >> shift) * stride;
                point[j] = ak.re - bk.im;
                point[lanes + j] = ak.im + bk.re;
            }
        }
    }
    fft_strip_butterflies(block, stride, count, log2_width, twiddles.data(), -1.0f);
    for (int32_t x0 = 0; x0 < image.columns; x0 += tile) {
        const int32_t x_end = std::min(image.columns, x0 + tile);
        for (int32_t j = 0; j < count; ++j) {
            const int32_t y = 2 * (first + j);
            float* a = image.out + size_t(y) * image.row_stride + size_t(c);
            float* b = y + 1 < image.rows ? a + image.row_stride : nullptr;
            for (int32_t x = x0; x < x_end; ++x) {
                const float* point = block + size_t(x) * stride;
                a[size_t(x) * image.pixel_stride] = point[j];
                if (b) b[size_t(x) * image.pixel_stride] = point[lanes + j];
            }
        }
    }
}
