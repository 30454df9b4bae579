#pragma once
// How the render station program ends once its own orderly steps are done
// (the windows gone, the settings written). Windows only.

#include <cstdint>

// Returns code when no work was left running: the C runtime's exit then
// tears down as usual. Work left running (a write hung on its file) may
// still come back and touch what that teardown destroys, or hold a lock
// it waits for: then the process ends here and now with code, no static
// destructor, atexit handler or library detach running, and never returns.
// Only the program's entry calls this; a test that builds the program in
// its own process must not end with it.
int32_t lx_end_program(int32_t code, bool work_left);
