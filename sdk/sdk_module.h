#pragma once
// What the engine library sets up when a process loads it.

#include <windows.h>

// The library's module handle: the instance of every window, panel and
// dialog the library makes; null until the library is attached.
HINSTANCE sdk_instance();

// The load-time set-up: keeps the module handle (the first one given stays),
// counts the logical processors with a logger that discards its lines, lets
// the material editor's previews render on that many threads (one when the
// count failed) and fills the spectral band tables.
void sdk_attach(HINSTANCE module);
