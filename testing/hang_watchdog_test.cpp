// 64-bit Windows only (a 32-bit process's report shows only each thread's
// current frame): a test that hangs where no guarded wait ends it. The child
// is this test program again, running a test that deadlocks under a watchdog
// of two seconds.
#ifdef _WIN64

#include "testing/hang_watchdog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

const char deadlock_variable[] = "LVX_DEADLOCK_UNDER_WATCHDOG";

// Takes a lock its caller holds: waits for ever.
__attribute__((noinline)) void take_the_held_lock(std::mutex& lock) { std::lock_guard<std::mutex> taken(lock); }

TEST(HangWatchdogChild, deadlocks_under_a_short_watchdog) {
    if (!std::getenv(deadlock_variable)) GTEST_SKIP() << "runs in the process the HangWatchdog test starts";
    // Told of this test as GoogleTest tells the program's own watchdog.
    hang_watchdog_c watchdog([] { return std::chrono::milliseconds(2000); });
    watchdog.OnTestStart(*testing::UnitTest::GetInstance()->current_test_info());
    std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    std::thread waiting(take_the_held_lock, std::ref(lock));
    waiting.join();
}

class HangWatchdog : public temp_folder_test {};

// Where take_the_held_lock's code is in this program, as offsets from the
// program's start: its unwind data's bounds.
std::pair<DWORD64, DWORD64> held_lock_code() {
    DWORD64 base = 0;
    const PRUNTIME_FUNCTION function =
        RtlLookupFunctionEntry(DWORD64(uintptr_t(&take_the_held_lock)), &base, nullptr);
    if (!function) return {0, 0};
    return {function->BeginAddress, function->EndAddress};
}

TEST_F(HangWatchdog, ends_a_deadlocked_test_failed_with_its_name_and_its_threads_stacks) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const std::string output_file = at("child.txt");
    {
        const test_child_process_c child("\"" + std::string(program) + "\" --gtest_filter=HangWatchdogChild.*",
                                         {std::string(deadlock_variable) + "=1"}, output_file);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(), hang_watchdog_c::exit_code);
    }
    const std::string output = without_cr(read(output_file));
    EXPECT_NE(output.find("HangWatchdogChild.deadlocks_under_a_short_watchdog hangs"), std::string::npos) << output;
    // The test's own thread waits in the join, the one it started in the
    // lock; the other watchdog, the one every test has, waits too.
    const std::regex stack_start("\nthread [0-9]+:\n");
    EXPECT_GE(std::distance(std::sregex_iterator(output.begin(), output.end(), stack_start), std::sregex_iterator()), 3)
        << output;
    // A frame returns into take_the_held_lock (the symbols may not name it).
    const auto [begin, end] = held_lock_code();
    ASSERT_LT(begin, end);
    const std::string exe = std::filesystem::path(program).filename().string();
    const std::regex exe_frame("\\n  #[0-9]+ " + exe + "\\+0x([0-9a-f]+) ");
    bool in_held_lock = false;
    for (auto frame = std::sregex_iterator(output.begin(), output.end(), exe_frame); frame != std::sregex_iterator();
         ++frame) {
        const DWORD64 offset = std::stoull((*frame)[1].str(), nullptr, 16);
        in_held_lock = in_held_lock || (offset > begin && offset <= end);
    }
    EXPECT_TRUE(in_held_lock) << "no frame in [" << begin << ", " << end << "]:\n" << output;
}

}  // namespace

#endif
