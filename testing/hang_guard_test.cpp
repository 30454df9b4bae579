/*
 * Checks the hang guard's arithmetic on fixed clock values, then the live guard against clock
 * readings taken around it, and finally poll_until driven by a guard that passes after a set
 * number of readings. The table cases pin down the eight-minute test limit, the nine-minute run
 * cap, zero once the guard has passed, and the clamp when the clock is set back.
 */
#include "testing/hang_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "testing/poll_until.h"

namespace {

constexpr int64_t s = 1000, minute = 60 * s;
// An epoch-like start, so that a zero start would show.
constexpr int64_t t0 = 1'750'000'000'000;

TEST(HangGuard, eight_minutes_from_the_test_and_at_most_nine_from_the_run) {
    const struct {
        const char* what;
        int64_t now, start, run_start, left;
    } cases[] = {
        {"a test that starts with its run", t0, t0, t0, 8 * minute},
        {"a minute into it", t0 + minute, t0, t0, 7 * minute},
        {"the last millisecond", t0 + 8 * minute - 1, t0, t0, 1},
        {"at its end", t0 + 8 * minute, t0, t0, 0},
        {"long past its end", t0 + 60 * minute, t0, t0, 0},
        {"a test starting 3 minutes into the run", t0 + 3 * minute, t0 + 3 * minute, t0, 6 * minute},
        {"... 30 s later", t0 + 3 * minute + 30 * s, t0 + 3 * minute, t0, 5 * minute + 30 * s},
        {"a test starting 9 minutes into the run", t0 + 9 * minute, t0 + 9 * minute, t0, 0},
        {"a test starting 30 s into the run", t0 + 30 * s, t0 + 30 * s, t0, 8 * minute},
        {"no run", t0 + 2 * minute, t0, 0, 6 * minute},
        {"a clock set back before the start", t0 - 5 * minute, t0, t0, 8 * minute},
    };
    // For "a test starting 3 minutes into the run", end = min(t0+3m+8m, t0+9m) = t0+9m, so 6
    // minutes are left at t0+3m.
    for (const auto& c : cases) EXPECT_EQ(hang_guard_left_ms_at(c.now, c.start, c.run_start), c.left) << c.what;
}

TEST(HangGuard, a_running_test_has_what_its_start_leaves) {
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const int64_t start = run.current_test_info()->result()->start_timestamp();
    ASSERT_NE(start, 0);
    const auto since_epoch = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // Read between two clock readings: within what those readings leave.
    const int64_t before = since_epoch();
    const int64_t left = hang_guard_left().count();
    const int64_t after = since_epoch();
    // The same end as hang_guard_left_ms_at computes. The start is nonzero, so hang_guard_left
    // takes the running test's branch.
    const int64_t end = std::min(start + 8 * minute, run.start_timestamp() + 9 * minute);
    // The guard is read at a time between before and after, so what is left lies between end-after
    // (floored at zero) and end-before.
    EXPECT_LE(left, end - before);
    EXPECT_GE(left, std::max<int64_t>(end - after, 0));
}

// A guard that passes after a given number of readings.
struct counted_guard_t {
    int readings_left;
    // The post-decrement answers 1 for the first readings_left readings and 0 after. With 2, the
    // readings are 1, 1, 0, 0, and so on.
    std::chrono::milliseconds operator()() { return std::chrono::milliseconds(readings_left-- > 0 ? 1 : 0); }
};

TEST(PollUntil, asks_once_more_after_the_guard_has_passed) {
    const struct {
        const char* what;
        int guard_readings;  // readings before the guard has passed
        int done_at;         // the call to done() that first answers true (0: never)
        bool result;
        int calls;  // calls to done()
    } cases[] = {
        {"done at once", 3, 1, true, 1},
        {"done at the third poll", 5, 3, true, 3},
        {"done only in the check after the guard", 2, 3, true, 3},
        {"never done", 2, 0, false, 3},
        {"a guard that has passed already", 0, 1, true, 1},
        {"... and work that is not done", 0, 0, false, 1},
    };
    for (const auto& c : cases) {
        int calls = 0;
        // calls starts at 1, so a done_at of 0 never matches, and done() then never answers true.
        const bool result = poll_until([&] { return ++calls == c.done_at; }, counted_guard_t{c.guard_readings});
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

}  // namespace
