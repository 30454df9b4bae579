#pragma once
// The engine's about box: the toolkit's about box titled "About Quorvane
// OZM" with the about picture, five lines and the team's credits.

#include <array>

#include "foundation/str.h"

#ifdef _WIN32
#include <windows.h>
#endif

// "%s - Build: [%s]" with the application's name and build, the engine's own
// build date, the release name, the maker's line and the team caption.
std::array<str_c, 5> engine_about_lines(const char* name, const char* build);

#ifdef _WIN32
// Modal over the parent; returns when the box is closed.
void engine_about(HINSTANCE instance, HWND parent, const char* name, const char* build);
#endif
