#include "foundation/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "foundation/thread.h"
#include "foundation/trace.h"
#include "testing/trace_lines.h"

TEST(Cpu, IdentifiesTheX86Baseline) {
    cpu_identify();
    const cpu_info_t& info = cpu_info();
    EXPECT_GT(std::strlen(info.vendor), 0u);
    EXPECT_NE(info.vendor[0], ' ');
    EXPECT_NE(info.brand[0], ' ');
    // Every x86-64 processor has these.
    EXPECT_TRUE(info.has_cmov);
    EXPECT_TRUE(info.has_mmx);
    EXPECT_TRUE(info.has_sse);
    EXPECT_TRUE(info.has_sse2);
    EXPECT_GT(info.family, 0);
}

TEST(Cpu, DetectsEveryHardwareThread) {
    trace_lines_c logger;
    detect_logical_processors(&logger);
    int32_t expected = int32_t(std::thread::hardware_concurrency());
    EXPECT_EQ(logical_processor_count(), expected);
    std::vector<std::string> lines = {"Machine capabilities:", " ",
                                      " - " + std::to_string(expected) + " Logical processor(s)"};
    EXPECT_EQ(logger.lines, lines);
    EXPECT_EQ(logger.warning_count, 0);
}

TEST(Clock, TickCountFollowsMilliseconds) {
    int32_t before = get_tick_count();
    sleep_ms(100);
    // Differences survive the 32-bit wrap; the system tick may be 16 ms coarse.
    int32_t elapsed = int32_t(uint32_t(get_tick_count()) - uint32_t(before));
    EXPECT_GE(elapsed, 80);
}

TEST(Clock, ProcessorClockIsPlausible) {
    int64_t hz = cpu_clock_hz();
    EXPECT_GT(hz, int64_t(100'000'000));
    EXPECT_LT(hz, int64_t(100'000'000'000));
}
