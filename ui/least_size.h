#pragma once
// A top-level window's least client size. Its frame around that size (at
// the window's own styles and the system's metrics) is the least track size
// the window reports, and every move or resize keeps at least that size,
// also for a fixed frame, which the system itself does not hold to it.
// Windows only, the window's thread.

#include <windows.h>

#include <cstdint>

// The window size around a client of that size.
SIZE win32_frame_size(HWND window, int32_t client_width, int32_t client_height);

// Handles WM_GETMINMAXINFO and WM_WINDOWPOSCHANGING for a window whose
// client must keep at least that size; true when the message was one of
// the two (its record changed in place).
bool win32_keep_least_size(HWND window, UINT message, LPARAM lparam, int32_t client_width, int32_t client_height);
