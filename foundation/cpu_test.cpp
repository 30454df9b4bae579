#include "foundation/cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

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

namespace {

// The machine's hardware threads, read apart from the code under test: the
// active processors of every group on Windows, the kernel's list of online
// processors elsewhere. Neither depends on the processors this process may
// run on.
int32_t machine_hardware_threads() {
#ifdef _WIN32
    return int32_t(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
#else
    // "0-7" or "0,2-5,8".
    std::ifstream online("/sys/devices/system/cpu/online");
    int32_t threads = 0;
    std::string range;
    while (std::getline(online, range, ',')) {
        const size_t dash = range.find('-');
        const int32_t low = std::stoi(range);
        const int32_t high = dash == std::string::npos ? low : std::stoi(range.substr(dash + 1));
        threads += high - low + 1;
    }
    return threads;
#endif
}

}  // namespace

TEST(Cpu, DetectsEveryHardwareThread) {
    trace_lines_c logger;
    detect_logical_processors(&logger);
    const int32_t expected = machine_hardware_threads();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(logical_processor_count(), expected);
    // A process may be limited to some of them, never given more.
    EXPECT_GE(expected, int32_t(std::thread::hardware_concurrency()));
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
