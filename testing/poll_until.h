#pragma once
// Test support: waiting for work on another thread by polling what it
// leaves, with a guard far above any busy machine's time.

#include <cstdint>

#include "foundation/thread.h"

// Polls until done() holds, every 2 ms; false after two minutes.
template <typename F>
bool poll_until(F done) {
    for (int32_t waited = 0; waited < 120000; waited += 2) {
        if (done()) return true;
        sleep_ms(2);
    }
    return done();
}
