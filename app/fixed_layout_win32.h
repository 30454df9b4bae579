#pragma once
// Bars and panels of a page at a fixed height or width, the rest of the
// layout taking what is left. Windows only.

#include <windows.h>

#include <cstdint>

#include "ui/layout.h"

inline void lx_add_fixed_height(win32_layout_c& layout, HWND window, int32_t height) {
    layout.add(window, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, height, 0, 0, 0);
}

inline void lx_add_fixed_width(win32_layout_c& layout, HWND window, int32_t width) {
    layout.add(window, WIN32_LAYOUT_FIXED_WIDTH, 0, width, 0, 0, 0, 0);
}
