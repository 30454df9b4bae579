#pragma once
// The application's per-user settings in the registry, under a key named
// after the application ("Quorvane.LVX"). Every entry is the default value
// of a key, as text. Reads see HKEY_CLASSES_ROOT, where the per-user classes
// come first; writes go to the per-user classes
// (HKEY_CURRENT_USER\Software\Classes), which an ordinary user may write,
// and a refused write is logged.

#include <cstdint>

class trace_c;

constexpr int32_t WIN32_REG_TEXT_SIZE = 1024;  // read buffer: longer texts read as missing
constexpr int32_t WIN32_REG_RECENT_COUNT = 10;  // recent00 .. recent09

// app_key\values\name as a decimal integer (leading blanks and a sign
// allowed, reading stops at the first non-digit, no digits give 0);
// default_value when the entry cannot be read.
int32_t win32_reg_get_int(const char* app_key, const char* name, int32_t default_value);

// app_key\path\section\recentNN, or app_key\path\section itself for a
// negative index, into out (WIN32_REG_TEXT_SIZE bytes); default_text when
// it cannot be read.
void win32_reg_get_recent_path(const char* app_key, const char* section, char* out, const char* default_text,
                               int32_t index);
// Writes the same entry, creating its keys; false (and logged) when refused.
bool win32_reg_set_recent_path(const char* app_key, const char* section, const char* text, int32_t index);

// Where refused writes are reported; null reports to the debugger output.
// Not owned.
void win32_reg_set_log(trace_c* log);
