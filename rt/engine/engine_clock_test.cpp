#include "rt/engine/engine_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(EngineClock, SimulationRateAddsItsFrameLengthWhateverTheRealTime) {
    engine_clock_c clock;
    clock.cpu_hz = 1000;
    clock.start_time = 100;
    EXPECT_EQ(clock.tick(0, 40, 137), 0);  // real time: 40 ticks of 1000 per second
    EXPECT_FLOAT_EQ(clock.frame_time, 0.04f);
    EXPECT_EQ(clock.clk, 37);
    ++clock.frame_cnt;

    clock.set_sim(50);  // at frame 1, clock 37
    for (int32_t frame = 1; frame <= 17; ++frame) {
        clock.tick(0, 999999, 5000 * frame);  // the counter and system time say otherwise
        EXPECT_EQ(clock.clk, 37 + (frame - 1) * 20);
        EXPECT_FLOAT_EQ(clock.frame_time, 0.02f);
        ++clock.frame_cnt;
        // Two distinct rates at most (25 and 50, or 1 and 50): the figure shows the cap.
        EXPECT_EQ(clock.fps, 999.0f);
        if (frame < 16) {
            EXPECT_EQ(clock.fps_min, frame == 15 ? 25.0f : 1.0f) << frame;
        }
    }
    EXPECT_EQ(clock.fps_min, 50.0f);
    EXPECT_EQ(clock.fps_max, 50.0f);
}

TEST(EngineClock, FrameCapWaitsForTheFramesSlot) {
    engine_clock_c clock;
    clock.cpu_hz = 1000;
    clock.frame_cnt = 10;
    clock.clk = 400;
    clock.set_sync(30);
    // A frame that took 5 ms waits for its slot of 1000/30 ms after the reference.
    clock.frame_cnt = 11;
    EXPECT_EQ(clock.tick(0, 5, 405), 1000 / 30 - 5);
    // A late frame does not wait; the clock is not moved by a wait.
    clock.frame_cnt = 12;
    EXPECT_EQ(clock.tick(0, 90, 480), 0);
    EXPECT_EQ(clock.clk, 480);
}

// An engine left running: 3,000,000 frames at 50 per second are 16.7
// hours, 60,000,000 ms; a month is 2,592,000,000 ms, past 32 bits signed.
TEST(EngineClock, ClockAndFrameCapHoldForAnEngineRunningForWeeks) {
    constexpr int64_t frames = 3000000, month_ms = 2592000000;
    struct row_t {
        int32_t sim, sync;
        int64_t start_time, now_ms;
        int64_t clk;
        int32_t wait;
    };
    const row_t rows[] = {
        {50, 0, 0, 0, frames * 20, 0},                             // simulated: 20 ms a frame
        {0, 0, 4294000000, 4294000000 + month_ms, month_ms, 0},    // real time past the 32-bit tick wrap
        {0, 50, 1000, 1000 + frames * 20 - 5, frames * 20 - 5, 5}, // the cap's slot 16.7 hours on
        {0, 50, 0, month_ms, month_ms, 0},                         // a late frame a month on
    };
    for (const row_t& row : rows) {
        engine_clock_c clock;
        clock.cpu_hz = 1000;
        clock.start_time = row.start_time;
        clock.set_sim(row.sim);
        clock.set_sync(row.sync);
        clock.frame_cnt = frames;
        EXPECT_EQ(clock.tick(0, 20, row.now_ms), row.wait) << row.sim << " " << row.sync;
        EXPECT_EQ(clock.clk, row.clk) << row.sim << " " << row.sync;
    }
}

TEST(EngineClock, FrameRateIsTheEighthDistinctRateAndAllCappedAt999) {
    engine_clock_c clock;
    clock.cpu_hz = 1 << 20;
    // Frame lengths whose rates are 1..16 frames per second, in a shuffled order.
    const int32_t order[16] = {5, 12, 1, 16, 9, 3, 14, 7, 2, 11, 15, 4, 8, 13, 6, 10};
    for (int32_t rate : order) clock.tick(0, uint64_t(clock.cpu_hz / rate), 0);
    EXPECT_FLOAT_EQ(clock.fps, 8.0f);
    EXPECT_FLOAT_EQ(clock.fps_min, 1.0f);
    EXPECT_FLOAT_EQ(clock.fps_max, 16.0f);
    // A frame of no time at all counts as 10,000 per second, shown as 999.
    for (int32_t i = 0; i < 16; ++i) clock.tick(7, 7, 0);
    EXPECT_EQ(clock.fps_max, 999.0f);
    EXPECT_EQ(clock.fps_min, 999.0f);
}

}  // namespace
