#include "rt/world/exchange_messages.h"

#include <cstdio>

#include "foundation/trace.h"

// Lines are built in 512-byte areas.
constexpr size_t line_size = 512;

void msg_saving(trace_c* trace, const char* name) {
    char text[line_size];
    std::snprintf(text, sizeof text, "Saving %s scene...", name);
    trace->printf("%s", text);
}

void msg_proc_geom(trace_c* trace, const char* name, int32_t n) {
    trace->printf(" ");
    trace->printf("Processing the geometry");
    char title[line_size];
    std::snprintf(title, sizeof title, "- %d %s object(s)", n, name);
    trace->start(n, "%s", title);
}
