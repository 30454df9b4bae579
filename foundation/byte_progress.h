#pragma once
// A trace's progress over a known number of bytes, in at most
// byte_progress_steps steps: a progress window queues every step, so one per
// piece of a big file would flood it, and one per file would leave a single
// big file at 0 % until it is done.

#include <cstdint>

class trace_c;

inline constexpr int32_t byte_progress_steps = 1000;

class byte_progress_c {
public:
    // Starts the trace's progress with the text (taken as it stands) over
    // total bytes.
    byte_progress_c(trace_c& trace, uint64_t total, const char* text);

    // done more bytes are through: the trace steps as far as they reach.
    void add(uint64_t done);
    // The bytes through reach at least done in all.
    void reach(uint64_t done);
    // Every step the total gives, whatever arrived.
    void finish();

private:
    void step_to(int32_t target);

    trace_c& trace;
    uint64_t total;
    uint64_t through = 0;
    int32_t steps;
    int32_t stepped = 0;
};
