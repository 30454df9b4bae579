#pragma once
// The logger a library operation writes to: the client's handle's own, or
// one that discards every line when the client passes none. The logger's
// handle class belongs to its own family and is only declared where an
// operation takes it; like every exported handle class it has
// ozmsdk_wrapper_c as its only base, at the start of the object, so it is
// reached through that base and its own get_internal.

#include "foundation/trace.h"
#include "sdk/sdk_unwrap.h"

class ozmsdk_trace_c;

class sdk_logger_t {
public:
    explicit sdk_logger_t(ozmsdk_trace_c* trace)
        : used(sdk_unwrap<trace_c>(reinterpret_cast<ozmsdk_wrapper_c*>(trace))) {}
    trace_c* get() { return used ? used : &quiet; }

private:
    trace_null_c quiet;
    trace_c* used;
};
