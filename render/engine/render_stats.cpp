#include "render/engine/render_stats.h"

#include <algorithm>

namespace {

// a x b / c, saturated to the int32 range; exact while a x b fits in 64 bits.
int32_t scaled(uint64_t a, uint64_t b, uint64_t c) {
    if (a <= UINT64_MAX / b) return static_cast<int32_t>(std::min<uint64_t>(a * b / c, INT32_MAX));
    const long double q = static_cast<long double>(a) * b / c;
    return q < INT32_MAX ? static_cast<int32_t>(q) : INT32_MAX;
}

}  // namespace

render_stats_t make_render_stats(int32_t elapsed_ms, uint64_t total_samples, int32_t width, int32_t height) {
    render_stats_t stats{};
    stats.elapsed_ms = std::max(elapsed_ms, 0);
    const uint64_t pixels = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    if (pixels) stats.passes_x100 = scaled(total_samples, 100, pixels);
    if (stats.elapsed_ms > 0) stats.samples_per_second = scaled(total_samples, 1000, stats.elapsed_ms);
    return stats;
}
