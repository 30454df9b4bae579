#pragma once
// The program's about box: its picture, the build lines, the web address
// and the development team. Windows only.

#include <windows.h>

#include <array>

#include "foundation/str.h"

// Role, name, role, name ..., ended by null.
extern const char* const lx_about_credits[];

// The box's five text lines for the product text and the build date.
std::array<str_c, 5> lx_about_lines(const char* product, const char* build_date);

// Runs the box modally over the parent, titled "About LUMIVEXON"; returns
// once it is closed.
void show_about_dialog(HINSTANCE instance, HWND parent, const char* product, const char* build_date);
