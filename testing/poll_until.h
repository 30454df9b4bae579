#pragma once
// Test support: waiting for work on another thread by polling what it
// leaves, with a guard far above any busy machine's time.

#include <cstdint>

#include "foundation/thread.h"
#include "testing/hang_guard.h"

// Polls until done() holds, every 2 ms; false once the test's hang guard has
// passed.
template <typename F>
bool poll_until(F done) {
    while (hang_guard_left().count() > 0) {
        if (done()) return true;
        sleep_ms(2);
    }
    return done();
}
