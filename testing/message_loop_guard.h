#pragma once
// Test support (Windows): the message loops of a test's thread end once its
// hang guard has passed. A loop that waits for a window, a box or a message
// that never comes (the program's own loop, a modal dialog, a message box a
// probe should have pressed) then ends and the test says so, before CTest
// kills the shard. testing/test_main.cpp guards every test this way.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "testing/hang_guard.h"

// While it lives, a thread timer of this thread posts the quit message with
// quit_code once `left` has passed, and again every 100 ms after, for the
// loops the ended one was nested in; the first time, the test fails.
class message_loop_guard_c {
public:
    static constexpr int quit_code = -99;

    explicit message_loop_guard_c(std::chrono::milliseconds left = hang_guard_left())
        : timer(SetTimer(nullptr, 0, UINT(std::max<int64_t>(left.count(), USER_TIMER_MINIMUM)), on_timer)) {
        guards().push_back(this);
    }
    ~message_loop_guard_c() {
        KillTimer(nullptr, timer);
        std::erase(guards(), this);
        // A quit it posted that no loop took would end the next test's.
        MSG quit;
        if (passed) PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    message_loop_guard_c(const message_loop_guard_c&) = delete;
    message_loop_guard_c& operator=(const message_loop_guard_c&) = delete;

private:
    // The guards of this thread (a thread timer's procedure is told only
    // its timer).
    static std::vector<message_loop_guard_c*>& guards() {
        static thread_local std::vector<message_loop_guard_c*> living;
        return living;
    }
    static void CALLBACK on_timer(HWND, UINT, UINT_PTR timer, DWORD) {
        PostQuitMessage(quit_code);
        for (message_loop_guard_c* guard : guards()) {
            if (guard->timer != timer || guard->passed) continue;
            guard->passed = true;
            KillTimer(nullptr, timer);
            guard->timer = SetTimer(nullptr, 0, 100, on_timer);
            ADD_FAILURE() << "the test's hang guard has passed in a message loop, which was ended with the code "
                          << quit_code;
        }
    }

    UINT_PTR timer;
    bool passed = false;
};

// Guards each test's message loops from its start to its end.
class message_loop_guarding_c : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { guard = std::make_unique<message_loop_guard_c>(); }
    void OnTestEnd(const testing::TestInfo&) override { guard.reset(); }
    std::unique_ptr<message_loop_guard_c> guard;
};
