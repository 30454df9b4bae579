/*
 * Adapts the library's trace interface to the client's ozmsdk_trace_c. Formatting calls build the
 * whole text with str_c::vprintf and pass the finished string to the matching client virtual.
 * Step, done and plain lines go straight through. Each client call runs under sdk_guarded, so
 * nothing the client throws leaves these methods.
 */
#include "sdk/wrapped_trace.h"

#include <cstdarg>

#include "ozmsdk_trace.h"
#include "sdk/sdk_guard.h"

namespace {

// The line is measured and allocated to fit, so none is cut and none
// overruns; the client receives it as a finished text.
template <typename F>
void pass_on(const char* format, va_list args, F&& call) {
    sdk_guarded([&] {
        str_c text;
        // A null format formats as empty text.
        text.vprintf(format ? format : "", args);
        call(text.c_str());
    });
}

}  // namespace

wrapped_trace_c::wrapped_trace_c(ozmsdk_trace_c* owner) : owner(owner) { target = owner; }

void wrapped_trace_c::line(const char* text) {
    // The ready line passes straight to the client's printf, with no formatting here.
    sdk_guarded([&] { owner->printf(text); });
}

void wrapped_trace_c::error(const char* format, ...) {
    va_list args;
    // va_end still runs when the client throws, because the exception is caught inside pass_on.
    va_start(args, format);
    pass_on(format, args, [this](const char* text) { owner->error(text); });
    va_end(args);
}

void wrapped_trace_c::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pass_on(format, args, [this](const char* text) { owner->warning(text); });
    va_end(args);
}

void wrapped_trace_c::start(int32_t steps, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // steps is captured by value and goes to the client's start with the text.
    pass_on(format, args, [this, steps](const char* text) { owner->start(steps, text); });
    va_end(args);
}

void wrapped_trace_c::step() {
    sdk_guarded([&] { owner->step(); });
}

void wrapped_trace_c::end(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pass_on(format, args, [this](const char* text) { owner->end(text); });
    va_end(args);
}

void wrapped_trace_c::done() {
    sdk_guarded([&] { owner->done(); });
}
