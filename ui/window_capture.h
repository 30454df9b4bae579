#pragma once
// Pictures of windows as they show on the screen, for tests that leave an
// image for a person to look at or check what a user sees. A window capture
// repaints the window (children too) and copies its device context, so it
// must be shown; a screen capture takes what the screen shows.

#include <windows.h>

class img_c;

// The whole window with its frame, or only the client area, as RGB8.
// False when the window is no live window or has no area.
bool win32_capture_window(HWND window, img_c& out, bool client_only = false);
// What the screen shows of the window's client area, as RGB8, without
// asking any window to paint: a test of what a user sees at a moment.
bool win32_capture_screen(HWND window, img_c& out);
// The whole window into a PNG file (or any format the path's extension
// names).
bool win32_save_window_png(HWND window, const char* path);
