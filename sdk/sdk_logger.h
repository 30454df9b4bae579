#pragma once
// The logger a library operation writes to: the client's handle's own, or
// one that discards every line when the client passes none.

#include "foundation/trace.h"
#include "ozmsdk_trace.h"
#include "sdk/sdk_unwrap.h"

class sdk_logger_t {
public:
    explicit sdk_logger_t(ozmsdk_trace_c* trace) : used(sdk_unwrap<trace_c>(trace)) {}
    trace_c* get() { return used ? used : &quiet; }

private:
    trace_null_c quiet;
    trace_c* used;
};
