#pragma once
// Base of the file types (materials, scenes, images ...): a type gives a
// dialog filter and a default extension, and its open and save dialogs
// start in the folder used last. Each type remembers its last ten folders
// in the registry under its section, oldest in recent00; two types with the
// same section share one list.

#include <windows.h>

#include <cstdint>

#include "foundation/str.h"
#include "ui/registry.h"

class win32_explorer_c {
public:
    win32_explorer_c() = default;
    win32_explorer_c(const win32_explorer_c&) = delete;
    win32_explorer_c& operator=(const win32_explorer_c&) = delete;
    virtual ~win32_explorer_c() = default;

    // Pairs of description and pattern, each ending with a zero, the list
    // with an extra zero.
    virtual const char* filter();
    virtual const char* extension();  // without the dot

    // On OK path holds the chosen file and its folder becomes the newest
    // remembered one. Cancel returns false and writes nothing.
    bool save_dialog(HINSTANCE new_instance, HWND owner, const char* title);
    bool open_dialog(HINSTANCE new_instance, HWND owner, const char* title);

    HINSTANCE instance = nullptr;  // given to the last dialog
    str_c path;                    // the file chosen in the last dialog; empty after a cancel
    str_c file_name;               // initial file name of the next dialog
    str_c registry_key;            // the application key
    str_c section;                 // this type's word in the registry
    str_c default_folder;          // when the registry knows none
    // Set by the caller: the dialogs open there (a document's own folder)
    // instead of in the newest remembered folder.
    str_c start_folder;
    int32_t count = 0;             // remembered folders read for the last dialog
    str_c recent[WIN32_REG_RECENT_COUNT];

private:
    bool run_dialog(bool save, HWND owner, const char* title);
    void read_recent();
    void remember(const char* folder);
};
