#include "testing/hang_watchdog.h"

#include <windows.h>

#include <cstdio>

#include "testing/thread_stacks.h"

hang_watchdog_c::hang_watchdog_c(std::function<std::chrono::milliseconds()> limit)
    : limit(std::move(limit)), thread([this] { watch(); }) {}

hang_watchdog_c::~hang_watchdog_c() {
    {
        std::lock_guard<std::mutex> hold(m);
        ending = true;
    }
    changed.notify_all();
    thread.join();
}

void hang_watchdog_c::OnTestStart(const testing::TestInfo& started) {
    {
        std::lock_guard<std::mutex> hold(m);
        test = std::string(started.test_suite_name()) + "." + started.name();
        start = std::chrono::steady_clock::now();
        deadline = start + limit();
    }
    changed.notify_all();
}

// Once the watchdog has begun its report, a test that ends waits here until
// the report ends the process: the program's own end would give the tests'
// exit code.
void hang_watchdog_c::OnTestEnd(const testing::TestInfo&) {
    {
        std::lock_guard<std::mutex> hold(m);
        test.clear();
    }
    changed.notify_all();
}

void hang_watchdog_c::watch() {
    std::unique_lock<std::mutex> hold(m);
    while (!ending) {
        if (test.empty()) {
            changed.wait(hold);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            report();
        } else {
            changed.wait_until(hold, deadline);
        }
    }
}

void hang_watchdog_c::report() {
    const auto ran = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // The name first, out before the stacks are read.
    std::printf("\n%s hangs: it has run %lld s, past its hang guard. The stacks of its program's threads:\n",
                test.c_str(), (long long)ran.count());
    std::fflush(stdout);
    print_thread_stacks(stdout);
    std::printf("%s hangs: its program ends with code %u.\n", test.c_str(), exit_code);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), exit_code);
}
