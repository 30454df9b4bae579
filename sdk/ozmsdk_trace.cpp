/*
 * Creates a wrapped_trace_c around this object, which is deleted along with it. Every trace method
 * here is an empty default.
 */
#include "ozmsdk_trace.h"

#include "sdk/wrapped_trace.h"

ozmsdk_trace_c::ozmsdk_trace_c() { internal = new wrapped_trace_c(this); }

ozmsdk_trace_c::~ozmsdk_trace_c() { delete static_cast<wrapped_trace_c*>(internal); }

void ozmsdk_trace_c::reset() {}
void ozmsdk_trace_c::printf(const char*) {}
void ozmsdk_trace_c::warning(const char*) {}
void ozmsdk_trace_c::error(const char*) {}
void ozmsdk_trace_c::start(int, const char*) {}
void ozmsdk_trace_c::step() {}
void ozmsdk_trace_c::end(const char*) {}
void ozmsdk_trace_c::done() {}
