#include "render/frame/stand_ins_testing.h"

#include <algorithm>
#include <limits>

std::vector<int64_t> nearest_distances2(int32_t width, int32_t height,
                                        const std::vector<std::pair<int32_t, int32_t>>& counted) {
    // With no counted pixels every entry stays at the int64 maximum.
    std::vector<int64_t> nearest(size_t(width) * size_t(height), std::numeric_limits<int64_t>::max());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int64_t& best = nearest[size_t(y) * size_t(width) + size_t(x)];
            for (const auto& [cx, cy] : counted) {
                // Differences and squares are 64-bit because a side of 65536 gives a dx near
                // 65535, whose square passes the int32 range.
                const int64_t dx = int64_t(x) - cx, dy = int64_t(y) - cy;
                best = std::min(best, dx * dx + dy * dy);
            }
        }
    return nearest;
}
