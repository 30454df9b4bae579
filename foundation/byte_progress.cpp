/*
 * Maps bytes through onto trace steps: through only grows, capped at total, and step_to sends only
 * steps not yet sent, so finish tops up to the full count.
 */
#include "foundation/byte_progress.h"

#include <algorithm>

#include "foundation/trace.h"

byte_progress_c::byte_progress_c(trace_c& trace, uint64_t total, const char* text)
    : trace(trace), total(total), steps(int32_t(std::clamp<uint64_t>(total, 1, byte_progress_steps))) {
    trace.start(steps, "%s", text);
}

// Clamping to the bytes left keeps the sum from wrapping past total.
void byte_progress_c::add(uint64_t done) { reach(through + std::min(done, total - through)); }

void byte_progress_c::reach(uint64_t done) {
    through = std::max(through, std::min(done, total));
    // through <= total: through * steps stays inside 64 bits up to 18 PB.
    if (total > 0) step_to(int32_t(through * uint64_t(steps) / total));
}

void byte_progress_c::finish() {
    through = total;
    step_to(steps);
}

void byte_progress_c::step_to(int32_t target) {
    for (; stepped < target; ++stepped) trace.step();
}
