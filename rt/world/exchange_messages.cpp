#include "rt/world/exchange_messages.h"

#include <cstdio>

#include "foundation/trace.h"

namespace {

// Lines are built in 512-byte areas.
constexpr size_t line_size = 512;

void named_line(trace_c* trace, const char* format, const char* name) {
    char text[line_size];
    std::snprintf(text, sizeof text, format, name);
    trace->printf("%s", text);
}

// A blank line, the heading and a progress of n steps titled by format.
void named_progress(trace_c* trace, const char* heading, const char* format, const char* name, int32_t n) {
    trace->printf(" ");
    trace->printf("%s", heading);
    char title[line_size];
    std::snprintf(title, sizeof title, format, n, name);
    trace->start(n, "%s", title);
}

}  // namespace

void msg_loading(trace_c* trace, const char* name) { named_line(trace, "Loading %s scene...", name); }

void msg_load_ok(trace_c* trace, const char* name) { named_line(trace, "%s scene loaded successfully", name); }

void msg_saving(trace_c* trace, const char* name) { named_line(trace, "Saving %s scene...", name); }

void msg_proc_geom(trace_c* trace, const char* name, int32_t n) {
    named_progress(trace, "Processing the geometry", "- %d %s object(s)", name, n);
}

void msg_proc_cams(trace_c* trace, const char* name, int32_t n) {
    named_progress(trace, "Processing the cameras", "- %d %s camera(s)", name, n);
}

void msg_proc_mats(trace_c* trace, const char* name, int32_t n) {
    named_progress(trace, "Processing the materials", "- %d %s material(s)", name, n);
}

void msg_proc_defmat(trace_c* trace) {
    trace->printf(" ");
    trace->printf("Adding a default material");
}

void msg_proc_defcam(trace_c* trace) {
    trace->printf(" ");
    trace->printf("Adding the default camera");
}
