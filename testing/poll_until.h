#pragma once
// Test support: waiting for work on another thread by polling what it
// leaves, with a guard far above any busy machine's time.

#include <chrono>
#include <cstdint>

#include "foundation/thread.h"
#include "testing/hang_guard.h"

// Polls until done() holds, every 2 ms, while guard_left() (what is left of
// the guard) is above zero; once it has passed, done() is asked once more,
// so that work finished during the last sleep counts.
template <typename F, typename G>
bool poll_until(F done, G guard_left) {
    while (guard_left() > std::chrono::milliseconds(0)) {
        if (done()) return true;
        sleep_ms(2);
    }
    return done();
}

// The same under the test's hang guard (testing/hang_guard.h).
template <typename F>
bool poll_until(F done) {
    return poll_until(done, hang_guard_left);
}
