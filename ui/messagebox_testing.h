#pragma once
// Test support for message boxes: a thread timer that finds the message box
// the thread shows, lists its visible buttons, keeps its icon and text and presses
// the first button.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct box_probe_t {
    static inline std::vector<int32_t> buttons;
    static inline std::string text;  // the box's message
    // The icon the box shows (compare with LoadIcon(nullptr, IDI_...)); null
    // for none.
    static inline HICON icon = nullptr;

    static BOOL CALLBACK add_button(HWND child, LPARAM) {
        char kind[64];
        GetClassNameA(child, kind, sizeof kind);
        if (_stricmp(kind, "Button") == 0 && IsWindowVisible(child)) buttons.push_back(GetDlgCtrlID(child));
        if (_stricmp(kind, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        } else if (_stricmp(kind, "Static") == 0) {
            char shown[1024] = {};
            if (GetWindowTextA(child, shown, sizeof shown) > 0) text = shown;
        }
        return TRUE;
    }
    static BOOL CALLBACK press_first(HWND window, LPARAM) {
        char name[64];
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
        buttons.clear();
        icon = nullptr;
        text.clear();
        EnumChildWindows(window, add_button, 0);
        if (!buttons.empty()) {
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(buttons.front(), BN_CLICKED),
                         LPARAM(GetDlgItem(window, buttons.front())));
        }
        return FALSE;
    }
    // As a thread timer's procedure (SetTimer with no window).
    static void CALLBACK press(HWND, UINT, UINT_PTR timer, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), press_first, 0);
        if (!buttons.empty()) KillTimer(nullptr, timer);
    }
};
