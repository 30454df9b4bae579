#pragma once
// Dialogs without resources: a DLGTEMPLATE with no controls built in memory,
// run with the toolkit's dialog procedure and a window object as its init
// parameter.

#include <windows.h>

#include <cstdint>

class win32_wnd_c;

constexpr int32_t WIN32_DLG_TEMPLATE_SIZE = 1046;
constexpr int32_t WIN32_DLG_TITLE_MAX = 496;  // characters of the title the template holds

// Window styles of an OZMSDK_DLG_STYLE.
DWORD win32_dialog_style(int32_t style);

// Fills the zeroed WIN32_DLG_TEMPLATE_SIZE bytes at out (4-byte aligned):
// the style, WS_EX_CONTROLPARENT, no controls, (0, 0) and the size in
// dialog units, the title in UTF-16 cut at WIN32_DLG_TITLE_MAX characters,
// 8-point "MS Sans Serif". Returns the bytes used.
int32_t win32_build_dialog_template(uint8_t* out, const char* title, int32_t width, int32_t height, int32_t style);

// Returns the EndDialog value (-1 when the dialog could not be made).
int32_t win32_modal_dialog(win32_wnd_c* object, HINSTANCE instance, HWND parent, const char* title, int32_t width,
                           int32_t height, int32_t style);
// Returns the dialog's handle, or null.
HWND win32_modeless_dialog(win32_wnd_c* object, HINSTANCE instance, HWND parent, const char* title, int32_t width,
                           int32_t height, int32_t style);
