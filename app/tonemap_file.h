#pragma once
// Tonemapping configuration files (".ini"): the banner, the version line and
// the whole tonemapping of a scene (both sets' blocks, the blending
// keyframes and the overlay switches), so a look moves between scenes.

class tonemap_c;

// Creates or truncates the file; false when it cannot be opened or written.
bool lx_export_tonemap(const tonemap_c& tonemap, const char* path);
// The file parsed whole first: false, with the tonemapping unchanged, when
// it cannot be read or parsed. Otherwise its blocks are read in, and its
// keyframes merged into the list by frame.
bool lx_import_tonemap(tonemap_c& tonemap, const char* path);
