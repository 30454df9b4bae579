#pragma once
// The system's open, save and folder dialogs. They run through a
// replaceable host, so what a caller asks of them and does with the answer
// can be exercised without a modal window.

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <cstdint>

constexpr int32_t WIN32_FILE_PATH_SIZE = 260;     // out paths of the file dialogs
constexpr int32_t WIN32_FOLDER_PATH_SIZE = 1024;  // out path of the folder dialog

class win32_dialog_host_c {
public:
    virtual ~win32_dialog_host_c() = default;
    virtual bool get_open_file_name(OPENFILENAMEA* request);  // GetOpenFileNameA
    virtual bool get_save_file_name(OPENFILENAMEA* request);  // GetSaveFileNameA
    // SHBrowseForFolderA: the chosen item, freed by the caller with
    // CoTaskMemFree, or null.
    virtual PIDLIST_ABSOLUTE browse_for_folder(BROWSEINFOA* request);
};

win32_dialog_host_c& win32_dialog_host();
// Not owned; null goes back to the system's dialogs.
void win32_dialog_host_install(win32_dialog_host_c* host);

// A null filter offers every file. On OK the chosen path is copied to out
// (WIN32_FILE_PATH_SIZE bytes); cancel leaves it alone.
bool win32_save_file_dialog(HWND owner, char* out, const char* filter, const char* extension, const char* folder);
bool win32_open_file_dialog(HWND owner, char* out, const char* filter, const char* extension, const char* folder);
// "Select a folder" from the desktop. On OK out (WIN32_FOLDER_PATH_SIZE
// bytes) gets the folder with a trailing backslash; cancel, or an item that
// is no file-system folder, gives false.
bool win32_folder_dialog(HWND owner, char* out);
