// The test programs' main. Under Wine a program's normal exit closes its
// connection to the wineserver first and then runs the exit handlers of the
// host's libraries (Mesa's joins the shader cache thread its GL screen
// started); the wineserver kills a process still there about half a second
// after the connection closed, so on a busy machine a test program that
// passed can end by SIGKILL. A Windows test program therefore ends, once its
// output is written out, by terminating itself: Wine then leaves at once,
// with the code the tests gave, and the connection closes only as the
// process goes.
//
// A Windows test's message loops end once its hang guard has passed
// (testing/message_loop_guard.h), and a test that still runs well after it
// hangs: its program says where and ends (testing/hang_watchdog.h).

#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include "testing/hang_watchdog.h"
#include "testing/message_loop_guard.h"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    testing::UnitTest::GetInstance()->listeners().Append(new message_loop_guarding_c);
    testing::UnitTest::GetInstance()->listeners().Append(new hang_watchdog_c);
#endif
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
    return result;
}
