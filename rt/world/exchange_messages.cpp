/*
 * Builds the progress lines that scene importers and exporters send to a trace, each filled with a
 * format name. Every line is first formatted into a 512-byte local buffer and then handed to the
 * trace as the argument of "%s", so the name is never read as a format. The counted sections also
 * start a progress of n steps on the trace.
 */
#include "rt/world/exchange_messages.h"

#include <cstdio>

#include "foundation/trace.h"

namespace {

// Lines are built in 512-byte areas.
constexpr size_t line_size = 512;

enum class line_t { loading, loaded, saving };

void scene_line(trace_c* trace, line_t kind, const char* name) {
    char text[line_size];
    switch (kind) {
    case line_t::loading: std::snprintf(text, sizeof text, "Loading %s scene...", name); break;
    case line_t::loaded: std::snprintf(text, sizeof text, "%s scene loaded successfully", name); break;
    case line_t::saving: std::snprintf(text, sizeof text, "Saving %s scene...", name); break;
    }
    // Passing the text as an argument keeps a per-cent sign in the name, such as "100%s", literal;
    // a 600-character name has already been cut to 511 characters by snprintf.
    trace->printf("%s", text);
}

// A blank line, the heading, then a progress of n steps titled with the
// count, the name and what is counted.
void processing(trace_c* trace, const char* heading, const char* name, int32_t n, const char* counted) {
    trace->printf(" ");
    trace->printf("%s", heading);
    char title[line_size];
    // snprintf cuts a longer title to 511 characters plus the terminator.
    std::snprintf(title, sizeof title, "- %d %s %s", n, name, counted);
    trace->start(n, "%s", title);
}

}  // namespace

void msg_loading(trace_c* trace, const char* name) { scene_line(trace, line_t::loading, name); }

void msg_load_ok(trace_c* trace, const char* name) { scene_line(trace, line_t::loaded, name); }

void msg_saving(trace_c* trace, const char* name) { scene_line(trace, line_t::saving, name); }

void msg_proc_geom(trace_c* trace, const char* name, int32_t n) {
    processing(trace, "Processing the geometry", name, n, "object(s)");
}

void msg_proc_cams(trace_c* trace, const char* name, int32_t n) {
    processing(trace, "Processing the cameras", name, n, "camera(s)");
}

void msg_proc_mats(trace_c* trace, const char* name, int32_t n) {
    processing(trace, "Processing the materials", name, n, "material(s)");
}

void msg_proc_defmat(trace_c* trace) {
    trace->printf(" ");
    trace->printf("Adding a default material");
}

void msg_proc_defcam(trace_c* trace) {
    trace->printf(" ");
    trace->printf("Adding the default camera");
}
