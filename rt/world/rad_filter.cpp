/*
 * Image-space filters over radiance planes of n x n floats stored row by row, index y * n + x.
 * Both passes read the planes as given and write a copy, so no result feeds a neighbour within the
 * same pass.
 */
#include "rt/world/rad_filter.h"

#include <cstddef>

namespace {

// Neighbour weight by offset: 4 for the texel, 2 edge, 1 diagonal.
int weight_of(int dx, int dy) { return dx == 0 && dy == 0 ? 4 : dx == 0 || dy == 0 ? 2 : 1; }

// The weighted mean of the covered texels around (x, y) into out;
// false when none is covered.
bool covered_mean(const rad_planes_t& in, int32_t n, int32_t x, int32_t y, bool with_centre, float out[3]) {
    float sum[3] = {0, 0, 0}, total = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!with_centre && dx == 0 && dy == 0) continue;
            const int32_t nx = x + dx, ny = y + dy;
            // Neighbours outside the square are skipped, so edge texels average fewer samples.
            if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
            const size_t k = size_t(ny) * size_t(n) + size_t(nx);
            // Only coverage below 0.5 excludes a neighbour, so exactly 0.5 counts as covered.
            if (in.w[k] < 0.5f) continue;
            const float w = float(weight_of(dx, dy));
            sum[0] += in.r[k] * w;
            sum[1] += in.g[k] * w;
            sum[2] += in.b[k] * w;
            total += w;
        }
    }
    if (total == 0) return false;
    for (int c = 0; c < 3; ++c) out[c] = sum[c] / total;
    return true;
}

void store(rad_planes_t& out, size_t k, const float rgb[3], float w) {
    out.r[k] = rgb[0];
    out.g[k] = rgb[1];
    out.b[k] = rgb[2];
    out.w[k] = w;
}

}  // namespace

void rad_smooth(rad_planes_t& planes, int32_t n) {
    rad_planes_t out = planes;
    static constexpr float black[3] = {0, 0, 0};
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            const size_t k = size_t(y) * size_t(n) + size_t(x);
            float mean[3];
            // A covered texel is in its own mean, so covered_mean cannot fail here.
            if (planes.w[k] >= 0.5f && covered_mean(planes, n, x, y, true, mean))
                store(out, k, mean, 1);
            else
                store(out, k, black, 0);
        }
    }
    planes = std::move(out);
}

void rad_dilate(rad_planes_t& planes, int32_t n) {
    rad_planes_t out = planes;
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            const size_t k = size_t(y) * size_t(n) + size_t(x);
            float mean[3];
            // Coverage of exactly 0.5 is both a texel to fill here and a covered neighbour in
            // covered_mean. Each pass spreads coverage by one ring of texels.
            if (planes.w[k] <= 0.5f && covered_mean(planes, n, x, y, false, mean)) store(out, k, mean, 1);
        }
    }
    planes = std::move(out);
}
