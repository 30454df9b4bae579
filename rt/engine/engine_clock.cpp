/*
 * Advances the engine clock once a frame, from real time or from a fixed simulated rate, returns
 * the wait that holds a sync rate, and keeps a ring of recent frame rates for minimum, maximum and
 * typical figures.
 */
#include "rt/engine/engine_clock.h"

#include <algorithm>

int32_t engine_clock_c::tick(uint64_t previous, uint64_t current, int64_t now_ms) {
    if (sim > 0) {
        frame_time = 1.0f / float(sim);
        // Simulated time counts frames from the last set_sim: at sim 50, 100 frames later clk is
        // sim_clk0 + 2000.
        clk = (frame_cnt - sim_frame0) * 1000 / sim + sim_clk0;
    } else {
        frame_time = float(current - previous) / float(cpu_hz);
        clk = now_ms - start_time;
    }
    int64_t wait = 0;
    // The wait is the milliseconds until this frame count's slot at the sync rate; a late frame
    // waits 0.
    if (sync > 0) wait = std::clamp<int64_t>(sync_clk0 + (frame_cnt - sync_frame0) * 1000 / sync - clk, 0, INT32_MAX);
    rates[rate_index] = 1.0f / std::max(0.0001f, frame_time);
    rate_index = (rate_index + 1) % frame_rate_ring;
    update_rates();
    return int32_t(wait);
}

void engine_clock_c::update_rates() {
    const auto [low, high] = std::minmax_element(rates, rates + frame_rate_ring);
    fps_min = std::min(frame_rate_cap, *low);
    fps_max = std::min(frame_rate_cap, *high);
    // The eighth distinct rate from below; with fewer distinct rates the
    // search runs past the top and the figure shows the cap.
    float threshold = 0;
    for (int32_t pass = 0; pass < 8; ++pass) {
        float next = 1000000.0f;
        for (float rate : rates)
            if (rate > threshold && rate < next) next = rate;
        threshold = next;
    }
    fps = std::min(frame_rate_cap, threshold);
}

// Zero turns sync off without moving its base.
void engine_clock_c::set_sync(int32_t frames_per_second) {
    sync = frames_per_second;
    if (sync) {
        sync_frame0 = frame_cnt;
        sync_clk0 = clk;
    }
}

void engine_clock_c::set_sim(int32_t frames_per_second) {
    sim = frames_per_second;
    if (sim) {
        sim_frame0 = frame_cnt;
        sim_clk0 = clk;
    }
}
