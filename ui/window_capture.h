#pragma once
// Pictures of windows as they show on the screen, for tests that leave an
// image for a person to look at. The window is repainted (children too)
// and copied from its device context, so it must be shown.

#include <windows.h>

class img_c;

// The whole window with its frame, or only the client area, as RGB8.
// False when the window is no live window or has no area.
bool win32_capture_window(HWND window, img_c& out, bool client_only = false);
// The whole window into a PNG file (or any format the path's extension
// names).
bool win32_save_window_png(HWND window, const char* path);
