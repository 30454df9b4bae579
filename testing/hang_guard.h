#pragma once
// Test support: one hang guard for all the waits of a test.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// A test's waits share one hang guard, eight minutes from the test's start
// and at most nine from the start of the program's tests: far above a busy
// machine's time for any test here, and under CTest's ten minutes for a
// whole shard (cmake/testing.cmake), so that a wait that hangs and the
// clean-up waits after it end, and the test says where, before the shard is
// killed.
constexpr int64_t hang_guard_test_ms = 8 * 60 * 1000, hang_guard_run_ms = 9 * 60 * 1000;

// What is left at `now` of the guard of a test that started at `start` in a
// run of tests that started at `run_start` (0: no run), in milliseconds on
// one clock; none once it has passed, and never more than a whole test's
// guard (the clock may have been set back).
constexpr int64_t hang_guard_left_ms_at(int64_t now, int64_t start, int64_t run_start) {
    int64_t end = start + hang_guard_test_ms;
    if (run_start != 0) end = std::min(end, run_start + hang_guard_run_ms);
    return std::clamp<int64_t>(end - now, 0, hang_guard_test_ms);
}

// What is left of the current test's guard. A test about to start (its
// listeners hear of it before its start is set) has all of it; outside a
// test the guard counts from the first time it was asked for in this
// process, so that a wait there ends too.
inline std::chrono::milliseconds hang_guard_left() {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    static const int64_t first_asked = now;
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const testing::TestInfo* test = run.current_test_info();
    int64_t start = first_asked;
    if (test) start = test->result()->start_timestamp() != 0 ? test->result()->start_timestamp() : now;
    return std::chrono::milliseconds(hang_guard_left_ms_at(now, start, run.start_timestamp()));
}

inline int32_t hang_guard_left_ms() { return int32_t(hang_guard_left().count()); }
