#pragma once
// Test support (Windows): a test still running well after its hang guard has
// passed is stuck where no guarded wait ends it (a lock, a join, a call that
// waits on another thread or inside Wine). The watchdog then prints the
// test's name and the stacks of the process's threads and ends the process,
// failed, so that the shard says where it hung before CTest's limit kills it
// without a word. testing/test_main.cpp watches every test this way.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "testing/hang_guard.h"

class hang_watchdog_c : public testing::EmptyTestEventListener {
public:
    // The time a test runs past its hang guard before it is taken to hang:
    // its guarded waits and the clean-up after them have ended by then. The
    // report comes at most nine and a half minutes into a run, within
    // CTest's ten for a shard.
    static constexpr std::chrono::seconds margin{30};
    // The failed process's exit code (timeout(1)'s).
    static constexpr unsigned exit_code = 124;

    // `limit` gives, as a test starts, how long it may run.
    explicit hang_watchdog_c(std::function<std::chrono::milliseconds()> limit = [] {
        return hang_guard_left() + margin;
    });
    ~hang_watchdog_c() override;
    hang_watchdog_c(const hang_watchdog_c&) = delete;
    hang_watchdog_c& operator=(const hang_watchdog_c&) = delete;

    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo&) override;

private:
    void watch();
    // Under the lock: prints the report and ends the process.
    void report();

    const std::function<std::chrono::milliseconds()> limit;
    std::mutex m;
    std::condition_variable changed;
    // The test watched (none: empty), since when and until when.
    std::string test;
    std::chrono::steady_clock::time_point start, deadline;
    bool ending = false;
    std::thread thread;  // last: it uses the members above
};
