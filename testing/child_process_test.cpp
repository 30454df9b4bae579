// Windows only: processes in jobs. The children are this test program again,
// playing the role a variable gives them; each process of a chain holds a
// named mutex while it lives, so that the test sees it end (the mutex is
// then abandoned) without a handle to it.
#ifdef _WIN32

#include "testing/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/poll_until.h"

namespace {

const char role_variable[] = "LVX_CHILD_ROLE";

// A name no other test process shares.
std::string unique_name(const char* what) {
    return "lvx_child_process_" + std::to_string(GetCurrentProcessId()) + "_" + what;
}

std::string this_program(const char* filter) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    return "\"" + std::string(program) + "\" --gtest_filter=" + filter;
}

// A process of this program in the role "ROLE:NAME" (see TestChildRole).
std::string role_command() { return this_program("TestChildRole.*"); }
std::string role(const std::string& role, const std::string& name) {
    return std::string(role_variable) + "=" + role + ":" + name;
}

// Waits until a process of the chain holds the named mutex; the mutex, or
// nullptr when none came within the test's hang guard.
HANDLE held_mutex(const std::string& name) {
    HANDLE mutex = nullptr;
    poll_until([&] { return (mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str())) != nullptr; });
    return mutex;
}

// True once the process that held the mutex has ended.
bool holder_ended(HANDLE mutex) {
    const DWORD result = WaitForSingleObject(mutex, DWORD(hang_guard_left_ms()));
    if (result == WAIT_ABANDONED || result == WAIT_OBJECT_0) ReleaseMutex(mutex);
    CloseHandle(mutex);
    return result == WAIT_ABANDONED;
}

// The roles: "exit" ends with code 3; "wait" holds NAME.wait until the hang
// guard has passed; "start" holds NAME.start and starts a "wait" process
// itself, "start-in-job" one through test_child_process_c, then waits.
TEST(TestChildRole, plays_the_role_its_parent_gave) {
    const char* given = std::getenv(role_variable);
    if (!given) GTEST_SKIP() << "runs in the processes the TestChildProcess tests start";
    const std::string text = given;
    const std::string what = text.substr(0, text.find(':')), name = text.substr(text.find(':') + 1);
    if (what == "exit") {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    HANDLE mutex = CreateMutexA(nullptr, TRUE, (name + "." + (what == "wait" ? "wait" : "start")).c_str());
    ASSERT_NE(mutex, nullptr);
    if (what == "start") {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::string command = role_command();
        SetEnvironmentVariableA(role_variable, ("wait:" + name).c_str());
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process));
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        Sleep(DWORD(hang_guard_left_ms()));
    } else if (what == "start-in-job") {
        const test_child_process_c waiting(role_command(), {role("wait", name)});
        ASSERT_TRUE(waiting.started());
        Sleep(DWORD(hang_guard_left_ms()));
    } else {
        Sleep(DWORD(hang_guard_left_ms()));
    }
}

TEST(TestChildProcess, gives_the_exit_code_of_a_child_that_ends) {
    const test_child_process_c child(role_command(), {role("exit", unique_name("exit"))});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), 3u);
}

// A child the test leaves running ends, and what it started with it, once
// the test is done with it.
TEST(TestChildProcess, ends_a_child_left_running_and_what_it_started) {
    const std::string name = unique_name("left");
    HANDLE child_held = nullptr, grandchild_held = nullptr;
    {
        const test_child_process_c child(role_command(), {role("start", name)});
        ASSERT_TRUE(child.started());
        child_held = held_mutex(name + ".start");
        grandchild_held = held_mutex(name + ".wait");
        ASSERT_TRUE(child_held && grandchild_held);
        EXPECT_EQ(WaitForSingleObject(grandchild_held, 0), DWORD(WAIT_TIMEOUT));
    }
    EXPECT_TRUE(holder_ended(child_held));
    EXPECT_TRUE(holder_ended(grandchild_held));
}

// A test program that is killed (as CTest kills a shard at its limit) ends
// what it started with it: the killed child's job goes with its handles.
TEST(TestChildProcess, a_killed_program_takes_what_it_started_with_it) {
    const std::string name = unique_name("killed");
    const test_child_process_c child(role_command(), {role("start-in-job", name)});
    ASSERT_TRUE(child.started());
    HANDLE grandchild_held = held_mutex(name + ".wait");
    ASSERT_NE(grandchild_held, nullptr);
    ASSERT_TRUE(TerminateProcess(child.handle(), 9));
    EXPECT_TRUE(holder_ended(grandchild_held));
}

}  // namespace

#endif
