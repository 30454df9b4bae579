#pragma once
// The number of render threads that the material editor's previews use:
// the processor count, set once at start-up (by the program after its
// machine report, by the engine library when a process loads it) and read
// whenever an editor fills in its preview settings.

#include <cstdint>

// Keeps the count, at least 1: a machine whose processors could not be
// counted (0) still renders on one thread.
void set_material_preview_threads(int32_t processors);
// 1 until set.
int32_t material_preview_threads();
