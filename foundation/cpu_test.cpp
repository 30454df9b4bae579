#include "foundation/cpu.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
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

#ifndef _WIN32
// "0-7" or "0,2-5,8": the kernel's way of listing processors.
int32_t count_listed_processors(const std::string& list) {
    std::istringstream in(list);
    int32_t count = 0;
    for (std::string range; std::getline(in, range, ',');) {
        const size_t dash = range.find('-');
        const int32_t low = std::stoi(range);
        const int32_t high = dash == std::string::npos ? low : std::stoi(range.substr(dash + 1));
        count += high - low + 1;
    }
    return count;
}
#endif

// The machine's hardware threads and those this process may run on, read
// apart from the code under test: the active processors and the process's
// affinity on Windows, the kernel's lists elsewhere.
struct processors_t {
    int32_t machine = 0;
    int32_t allowed = 0;
};

processors_t read_processors() {
    processors_t processors;
#ifdef _WIN32
    processors.machine = int32_t(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system))
        processors.allowed = int32_t(std::popcount(uint64_t(allowed)));
#else
    std::ifstream online("/sys/devices/system/cpu/online");
    std::string list;
    std::getline(online, list);
    processors.machine = count_listed_processors(list);
    std::ifstream status("/proc/self/status");
    const std::string key = "Cpus_allowed_list:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) processors.allowed = count_listed_processors(line.substr(key.size()));
#endif
    return processors;
}

std::vector<std::string> report_of(int32_t count) {
    return {"Machine capabilities:", " ", " - " + std::to_string(count) + " Logical processor(s)"};
}

}  // namespace

TEST(Cpu, CountsTheProcessorsThisProcessMayRunOn) {
    trace_lines_c logger;
    detect_logical_processors(&logger);
    const processors_t expected = read_processors();
    ASSERT_GT(expected.allowed, 0);
    ASSERT_LE(expected.allowed, expected.machine);
    EXPECT_EQ(logical_processor_count(), expected.allowed);
    EXPECT_EQ(logger.lines, report_of(expected.allowed));
    EXPECT_EQ(logger.warning_count, 0);
}

// A process held to one processor (a starter's affinity, a job) sizes its
// thread pools to one worker.
TEST(Cpu, AProcessHeldToOneProcessorCountsOne) {
    trace_lines_c held;
#ifdef _WIN32
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system));
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), allowed & (~allowed + 1)));
    detect_logical_processors(&held);
    SetProcessAffinityMask(GetCurrentProcess(), allowed);
#else
    // Affinity is a thread's here: the detecting thread is held alone.
    std::thread([&] {
        cpu_set_t allowed;
        ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        int first = 0;
        while (!CPU_ISSET(first, &allowed)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        detect_logical_processors(&held);
    }).join();
#endif
    EXPECT_EQ(logical_processor_count(), 1);
    EXPECT_EQ(held.lines, report_of(1));
    trace_lines_c again;
    detect_logical_processors(&again);
    EXPECT_EQ(logical_processor_count(), read_processors().allowed);
}

TEST(Clock, TickCountFollowsMilliseconds) {
    // Against the steady clock; the system tick may be 16 ms coarse.
    const int32_t before = get_tick_count();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(40)) sleep_ms(1);
    // Differences survive the 32-bit wrap.
    const int32_t elapsed = int32_t(uint32_t(get_tick_count()) - uint32_t(before));
    EXPECT_GE(elapsed, 40 - 16);
}

TEST(Clock, ProcessorClockIsPlausible) {
    int64_t hz = cpu_clock_hz();
    EXPECT_GT(hz, int64_t(100'000'000));
    EXPECT_LT(hz, int64_t(100'000'000'000));
}
