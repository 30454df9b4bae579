/*
 * Gathers the render's samples for the preview. Colour from any light layer is summed into the
 * frame buffer's single layer-0 channel, depth is averaged per pixel in a separate atomic array,
 * and each finished sample increments a shared counter. create_frame must come first: it sizes
 * both stores and calls restart, which clears them and resets the counter and the clock.
 * passes_x10 and ksamples_x10 turn that counter into the status line's figures.
 */
#include "rt/hal/rtrt/rtrt_context.h"

#include <algorithm>
#include <new>

#include "foundation/os.h"

bool rtrt_context_c::create_frame(int32_t width, int32_t height, const channel_enables_t&) {
    if (width <= 0 || height <= 0) return false;
    if (!buffer.create(FRAME_STORAGE_FULL, width, height, 1, nullptr)) return false;
    // With nothrow a failed allocation leaves depths null; colour still accumulates, set_scalar
    // ignores depth and surface_depth answers -1.
    depths.reset(new (std::nothrow) depth_sum_t[size_t(buffer.width()) * size_t(buffer.height())]);
    restart();
    return true;
}

void rtrt_context_c::add_color(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) {
    // Every light layer in range folds into layer 0; out-of-range channels are dropped.
    if (channel < 0 || channel >= frame_light_layers) return;
    if (frame_channel_c* colour = buffer.channel(FRAME_CHANNEL_LAYER0)) colour->add(x, y, value);
}

void rtrt_context_c::add_splat(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) {
    if (channel >= 0 && channel < frame_light_layers) buffer.add_splat(FRAME_CHANNEL_LAYER0, x, y, value);
}

void rtrt_context_c::add_weight(int32_t, int32_t x, int32_t y, float weight) { buffer.add_weight(x, y, weight); }

void rtrt_context_c::set_vector(int32_t, FRAME_CHANNEL, int32_t, int32_t, float, float, float) {}

void rtrt_context_c::set_scalar(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) {
    if (channel != FRAME_CHANNEL_DEPTH || !depths || uint32_t(x) >= uint32_t(buffer.width()) ||
        uint32_t(y) >= uint32_t(buffer.height()))
        return;
    depth_sum_t& pixel = depths[size_t(y) * size_t(buffer.width()) + size_t(x)];
    float sum = pixel.sum.load(std::memory_order_relaxed);
    // Floats have no atomic add, so retry until no other worker changed sum between load and
    // store; each failure reloads sum.
    while (!pixel.sum.compare_exchange_weak(sum, sum + value, std::memory_order_relaxed)) {
    }
    pixel.count.fetch_add(1, std::memory_order_relaxed);
}

float rtrt_context_c::surface_depth(int32_t x, int32_t y) const {
    if (!depths || uint32_t(x) >= uint32_t(buffer.width()) || uint32_t(y) >= uint32_t(buffer.height())) return -1;
    const depth_sum_t& pixel = depths[size_t(y) * size_t(buffer.width()) + size_t(x)];
    // Read while workers add: the two may be a sample apart.
    const uint32_t count = pixel.count.load(std::memory_order_relaxed);
    // A pixel with no depth sample yet answers -1; otherwise the mean, clamped to 0..1.
    return count ? std::clamp(pixel.sum.load(std::memory_order_relaxed) / float(count), 0.0f, 1.0f) : -1.0f;
}

void rtrt_context_c::sample_done(int32_t, int32_t x, int32_t y) {
    buffer.count_sample(x, y);
    sample_count.fetch_add(1, std::memory_order_relaxed);
}

void rtrt_context_c::flush_output(int32_t) {}

int32_t rtrt_context_c::set_state(int32_t state) { return state; }

void rtrt_context_c::restart() {
    buffer.clear();
    if (depths) {
        for (size_t i = 0, n = size_t(buffer.width()) * size_t(buffer.height()); i < n; ++i) {
            depths[i].sum.store(0, std::memory_order_relaxed);
            depths[i].count.store(0, std::memory_order_relaxed);
        }
    }
    sample_count.store(0, std::memory_order_relaxed);
    restart_ms = os_tick_ms();
    ++restart_count;
}

int64_t rtrt_context_c::passes_x10() const {
    int64_t pixels = int64_t(buffer.width()) * buffer.height();
    // Avoids dividing by zero before a frame exists. With 100 x 100 pixels and 12345 samples:
    // 123450 / 10000 = 12, shown as 1.2 passes.
    if (pixels < 2) pixels = 1;
    return int64_t(samples() * 10 / uint64_t(pixels));
}

int64_t rtrt_context_c::ksamples_x10(int32_t now_ms) const {
    // The tick wraps like a 32-bit counter: the difference does not.
    const int64_t elapsed = int32_t(uint32_t(now_ms) - uint32_t(restart_ms));
    const int64_t count = int64_t(samples());
    // Samples per millisecond equal Ksamples per second, scaled by 10 for tenths; a zero or
    // negative elapsed time counts as one millisecond.
    return elapsed > 0 ? count * 10 / elapsed : count * 10;
}
