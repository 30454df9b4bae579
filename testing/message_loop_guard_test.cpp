// Windows only: thread timers and message loops.
#ifdef _WIN32

#include "testing/message_loop_guard.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// Asks the loop that takes it to run another loop inside.
constexpr UINT nest_message = WM_APP + 1;

// A message loop as the toolkit's: its quit code. Each nest_message runs
// another loop inside it, whose code joins `inner`.
int32_t run_loop(std::vector<int32_t>& inner) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == nest_message && !message.hwnd) inner.push_back(run_loop(inner));
        DispatchMessageA(&message);
    }
    return int32_t(message.wParam);
}

TEST(MessageLoopGuard, ends_nested_loops_once_its_time_has_passed_and_fails_the_test_once) {
    std::vector<int32_t> inner;
    int32_t outer = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            const message_loop_guard_c guard(std::chrono::milliseconds(20));
            PostThreadMessageA(GetCurrentThreadId(), nest_message, 0, 0);
            PostThreadMessageA(GetCurrentThreadId(), nest_message, 0, 0);
            outer = run_loop(inner);
        },
        "hang guard has passed in a message loop");
    EXPECT_EQ(outer, message_loop_guard_c::quit_code);
    EXPECT_EQ(inner, (std::vector<int32_t>{-99, -99}));
}

// A loop that ends by itself is left alone, and so is the thread after the
// guard has gone.
TEST(MessageLoopGuard, a_loop_that_ends_in_time_keeps_its_own_code) {
    std::vector<int32_t> inner;
    {
        const message_loop_guard_c guard(std::chrono::minutes(5));
        PostQuitMessage(5);
        EXPECT_EQ(run_loop(inner), 5);
    }
    const message_loop_guard_c passed(std::chrono::milliseconds(0));
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(run_loop(inner), -99), "hang guard");
    EXPECT_TRUE(inner.empty());
}

}  // namespace

#endif
