#pragma once
// The engine's frame clock: the length of the last frame, the engine clock
// in milliseconds, the frame cap ("sync") and the fixed simulation rate
// ("sim"), and the frame-rate figures from a ring of the last 16 rates.
// Times and counts are 64-bit: an engine left running for weeks keeps a
// clock that neither overflows nor wraps.

#include <cstdint>

constexpr int32_t frame_rate_ring = 16;
constexpr float frame_rate_cap = 999.0f;

class engine_clock_c {
public:
    // One frame's time stage. With a simulation rate every frame lasts
    // 1/sim s and the clock counts from the rate's reference point;
    // otherwise the frame lasts (current - previous) counter ticks and the
    // clock is now_ms - start_time. Answers the milliseconds to sleep for
    // the frame cap (0 without one, or when the frame is late); the clock
    // is not moved by the sleep.
    int32_t tick(uint64_t previous, uint64_t current, int64_t now_ms);

    // A new frame cap or simulation rate, referred to this frame and clock
    // when it is not 0.
    void set_sync(int32_t frames_per_second);
    void set_sim(int32_t frames_per_second);

    float frame_time = 0;  // seconds
    int64_t frame_cnt = 0;  // +1 after every rendered frame (the engine counts)
    float fps = frame_rate_cap;
    float fps_min = 0, fps_max = 0;
    int64_t clk = 0;         // ms
    int64_t start_time = 0;  // system ms at start
    int64_t cpu_hz = 1;      // counter ticks per second
    int32_t sync = 0, sim = 0;
    int64_t sync_frame0 = 0, sync_clk0 = 0;
    int64_t sim_frame0 = 0, sim_clk0 = 0;
    // The ring starts at 1 frame per second.
    float rates[frame_rate_ring] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t rate_index = 0;

private:
    void update_rates();
};
