#pragma once
// Test support for the graphics windows: their banner and title.

#include <windows.h>

#include <string>

inline const std::string hal_test_banner =
    sizeof(void*) == 8 ? "Quorvane OZM vBeta2.0 (x64)" : "Quorvane OZM vBeta2.0 (x86)";

inline std::string hal_window_title(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}
