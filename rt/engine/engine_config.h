#pragma once
// The engine's configuration file ("config.ini"): inic statements whose
// first word is the key (width, height, hz, depth, stencil, fullscreen,
// display, spec, msaa, hal) and the group consoleDef of quoted console
// lines.

#include <string>
#include <vector>

#include "rt/engine/engine_params.h"

// Fills every field of the record except hinstance and controllers, which
// come from the caller, and appends the consoleDef lines in file order.
// Keys that are absent take their defaults (640 x 480, 60 Hz, 16-bit depth,
// full screen, automatic choices); a file that cannot be read or parsed
// gives the defaults but a window rather than the full screen, and false.
bool engine_config_read(const char* path, ozmsdk_engine_params_t& params, std::vector<std::string>& console_lines);
