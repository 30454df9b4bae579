#pragma once
// Millisecond and processor clocks.

#include <cstdint>

// Milliseconds since the system started; wraps after about 49.7 days, so
// compare ticks by their difference.
int32_t get_tick_count();
// Milliseconds since the system started, without the wrap: for clocks that
// run for weeks.
int64_t get_tick_count64();

// Time-stamp-counter ticks per second, measured against the OS's
// high-resolution counter over a short busy loop.
int64_t cpu_clock_hz();
