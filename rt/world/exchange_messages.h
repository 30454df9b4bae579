#pragma once
// The progress lines that importers and exporters write, each filled with
// the format's name. Every line is cut to 511 characters and printed as
// plain text, so a per-cent sign in the name prints unchanged.

#include <cstdint>

class trace_c;

void msg_loading(trace_c* trace, const char* name);    // "Loading %s scene..."
void msg_load_ok(trace_c* trace, const char* name);    // "%s scene loaded successfully"
void msg_saving(trace_c* trace, const char* name);     // "Saving %s scene..."
// " ", "Processing the geometry", then a progress of n steps titled
// "- %d %s object(s)"; the cameras and materials likewise with
// "camera(s)" and "material(s)".
void msg_proc_geom(trace_c* trace, const char* name, int32_t n);
void msg_proc_cams(trace_c* trace, const char* name, int32_t n);
void msg_proc_mats(trace_c* trace, const char* name, int32_t n);
void msg_proc_defmat(trace_c* trace);  // " ", "Adding a default material"
void msg_proc_defcam(trace_c* trace);  // " ", "Adding the default camera"
