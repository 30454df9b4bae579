#pragma once
// Tonemapping configuration files (".ini"): the banner, the version line and
// the whole tonemapping of a scene (both sets' blocks, the blending
// keyframes and the overlay switches), so a look moves between scenes.

#include "foundation/str.h"

class tonemap_c;

// Writes the file, replacing one at the path only once written whole; false
// when it cannot be created or written, why saying why when given.
bool lx_export_tonemap(const tonemap_c& tonemap, const char* path, str_c* why = nullptr);
// The file parsed whole first: false, with the tonemapping unchanged, when
// it cannot be read or parsed. Otherwise its blocks are read in, and its
// keyframes merged into the list by frame.
bool lx_import_tonemap(tonemap_c& tonemap, const char* path);
