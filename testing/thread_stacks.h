#pragma once
// Test support (Windows): the stacks of this process's threads, for a test
// program that hangs to say where.

#include <cstdio>

// Prints to `out` the stack of every thread of this process but the calling
// one, innermost frame first: each frame as its module and the offset in it,
// and its function's name where the debug help library finds one (Wine's
// names its own DLLs' functions, not a test program's: there the function is
// the last one `x86_64-w64-mingw32-nm -C -n PROGRAM` lists at or below the
// program's image base, 0x140000000, plus the offset). A 32-bit process
// shows only each thread's current frame.
void print_thread_stacks(std::FILE* out);
