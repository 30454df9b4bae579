#pragma once
// The progress lines that the exchange formats write, each filled with the
// format's name. Every line is cut to 511 characters and printed as plain
// text, so a per-cent sign in the name prints unchanged.

#include <cstdint>

class trace_c;

void msg_saving(trace_c* trace, const char* name);  // "Saving %s scene..."
// " ", "Processing the geometry", then a progress of n steps titled
// "- %d %s object(s)".
void msg_proc_geom(trace_c* trace, const char* name, int32_t n);
