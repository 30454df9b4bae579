/*
 * Keeps the application's settings as the default values of registry keys below an application
 * key: integers under values, and recent paths under path\section. Reads go through read_text,
 * which tries the per-user classes first and then HKEY_CLASSES_ROOT. Writes go only to
 * HKEY_CURRENT_USER\Software\Classes. A refused write is reported to the log given to
 * win32_reg_set_log, or to the debugger output while none is set.
 */
#include "ui/registry.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/str.h"
#include "foundation/trace.h"

namespace {

trace_c* reg_log = nullptr;

const char* const user_classes = "Software\\Classes\\";

// For section "materials" and index 3 this gives app_key\path\materials\recent03; index -1 gives
// app_key\path\materials.
std::string recent_key(const char* app_key, const char* section, int32_t index) {
    std::string key = std::string(app_key) + "\\path\\" + section;
    if (index >= 0) key += str_c("\\recent%02d", int(index)).c_str();
    return key;
}

// The per-user classes first, then the machine's: what HKEY_CLASSES_ROOT
// shows on Windows, asked for explicitly so every registry agrees.
bool read_text(const std::string& key, char* out) {
    for (int pass = 0; pass < 2; pass++) {
        HKEY root = pass == 0 ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
        std::string path = pass == 0 ? user_classes + key : key;
        // RegGetValueA overwrites size, so it is reset on each pass; a value longer than the
        // buffer fails, and the entry reads as missing.
        DWORD size = WIN32_REG_TEXT_SIZE;
        if (RegGetValueA(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, out, &size) == ERROR_SUCCESS) return true;
    }
    return false;
}

void report(const char* format, const char* key, long code) {
    str_c text(format, key, code);
    if (reg_log) {
        reg_log->error("%s", text.c_str());
    } else {
        OutputDebugStringA(text.c_str());
        OutputDebugStringA("\n");
    }
}

}  // namespace

int32_t win32_reg_get_int(const char* app_key, const char* name, int32_t default_value) {
    char text[WIN32_REG_TEXT_SIZE];
    if (!read_text(std::string(app_key) + "\\values\\" + name, text)) return default_value;
    // Parsing stops at the first non-digit: "12abc" gives 12 and "" gives 0.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

void win32_reg_get_recent_path(const char* app_key, const char* section, char* out, const char* default_text,
                               int32_t index) {
    if (read_text(recent_key(app_key, section, index), out)) return;
    // strncpy leaves no terminator when the text fills the buffer, hence the explicit zero below;
    // a null default reads as empty.
    std::strncpy(out, default_text ? default_text : "", WIN32_REG_TEXT_SIZE - 1);
    out[WIN32_REG_TEXT_SIZE - 1] = 0;
}

bool win32_reg_set_recent_path(const char* app_key, const char* section, const char* text, int32_t index) {
    if (!text) text = "";
    std::string key = user_classes + recent_key(app_key, section, index);
    HKEY handle = nullptr;
    LONG code = RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                                nullptr);
    if (code != ERROR_SUCCESS) {
        report("settings: cannot create the registry key HKEY_CURRENT_USER\\%s (error %ld)", key.c_str(), code);
        return false;
    }
    // A null value name writes the key's default value; the length counts the terminating zero.
    code = RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          DWORD(std::strlen(text) + 1));
    RegCloseKey(handle);
    if (code != ERROR_SUCCESS) {
        report("settings: cannot write the registry value of HKEY_CURRENT_USER\\%s (error %ld)", key.c_str(), code);
        return false;
    }
    return true;
}

void win32_reg_set_log(trace_c* log) { reg_log = log; }
