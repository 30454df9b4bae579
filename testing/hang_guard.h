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
// killed. What is left of it (none once it has passed).
inline std::chrono::milliseconds hang_guard_left() {
    constexpr int64_t test_guard_ms = 8 * 60 * 1000, run_guard_ms = 9 * 60 * 1000;
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const testing::TestInfo* test = run.current_test_info();
    if (!test) return std::chrono::milliseconds(test_guard_ms);
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t end = std::min(test->result()->start_timestamp() + test_guard_ms, run.start_timestamp() + run_guard_ms);
    return std::chrono::milliseconds(std::clamp<int64_t>(end - now, 0, test_guard_ms));
}

inline int32_t hang_guard_left_ms() { return int32_t(hang_guard_left().count()); }
