#include "foundation/clock.h"

#include "foundation/os.h"

#include <x86intrin.h>

int32_t get_tick_count() { return os_tick_ms(); }
int64_t get_tick_count64() { return os_tick_ms64(); }

int64_t cpu_clock_hz() {
    int64_t frequency = os_perf_frequency();
    int64_t q0 = os_perf_counter();
    uint64_t t0 = __rdtsc();
    volatile int32_t spin = 0;  // volatile keeps the loop from being folded away
    for (int32_t i = 0; i < 1000000; ++i) spin = spin + 1;
    int64_t q1 = os_perf_counter();
    uint64_t t1 = __rdtsc();
    int64_t elapsed = q1 - q0;
    if (elapsed <= 0) return 0;
    // Split so that a slow run (sanitizers, emulation) cannot overflow.
    int64_t ticks = int64_t(t1 - t0);
    return ticks / elapsed * frequency + int64_t(double(ticks % elapsed) * double(frequency) / double(elapsed));
}
