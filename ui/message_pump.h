#pragma once
// Small services of the Win32 side that other parts call once in a while.

#include "foundation/str.h"

// Dispatches every message waiting in this thread's queue, then returns.
void win32_peek_messages();
// The system's folder for temporary files, ending with a backslash.
void get_temp_dir(str_c& out);
