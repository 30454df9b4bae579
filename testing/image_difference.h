#pragma once
// Test support: two pictures compared by the means of their colour over
// square blocks, which keep every shape of a picture but not the noise of
// a short render or the rounding of another platform.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/image/img.h"

struct image_difference_t {
    double mean = 0;     // over all block components, 0..255
    double largest = 0;  // the largest block component difference
};

// Red, green and blue over the whole blocks of `block` x `block` pixels of
// a's size; both images hold 8-bit channels.
inline image_difference_t block_mean_difference(const img_c& a, const img_c& b, int32_t block) {
    const auto mean = [block](const img_c& image, int32_t bx, int32_t by, int c) {
        double sum = 0;
        for (int32_t y = by * block; y < (by + 1) * block; ++y)
            for (int32_t x = bx * block; x < (bx + 1) * block; ++x) sum += image.pixel_at(x, y)[c];
        return sum / (double(block) * block);
    };
    image_difference_t d;
    double total = 0;
    int64_t count = 0;
    for (int32_t by = 0; by < a.h() / block; ++by)
        for (int32_t bx = 0; bx < a.w() / block; ++bx)
            for (int c = 0; c < 3; ++c) {
                const double diff = std::abs(mean(a, bx, by, c) - mean(b, bx, by, c));
                total += diff;
                d.largest = std::max(d.largest, diff);
                ++count;
            }
    d.mean = count ? total / double(count) : 0;
    return d;
}
