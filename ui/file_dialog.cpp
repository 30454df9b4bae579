/*
 * Wraps the system file-open, file-save and folder-browse dialogs behind a replaceable host
 * object, so every dialog call goes through win32_dialog_host and tests can install their own. The
 * free functions fill in the request, run it through the host and copy the result into a caller
 * buffer. The win32_wnd_c members do the same, with the window as owner and a str_c as the result.
 */
#include "ui/file_dialog.h"

#include <cstring>
#include <string>

#include "foundation/path.h"
#include "ui/wnd.h"

namespace {

win32_dialog_host_c system_host;
// Points at the system host until win32_dialog_host_install puts another in; installing null
// restores the system one.
win32_dialog_host_c* installed = &system_host;

const char all_files[] = "All Files (*.*)\0*.*\0";

bool run_file_dialog(bool save, HWND owner, char* out, const char* filter, const char* extension,
                     const char* folder) {
    char file[WIN32_FILE_PATH_SIZE] = {};
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    // A null filter offers all files.
    request.lpstrFilter = filter ? filter : all_files;
    request.lpstrFile = file;
    request.nMaxFile = WIN32_FILE_PATH_SIZE;
    request.lpstrInitialDir = folder;
    request.lpstrDefExt = extension;
    // Save asks before overwriting; open demands an existing file.
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    bool chosen = save ? win32_dialog_host().get_save_file_name(&request)
                       : win32_dialog_host().get_open_file_name(&request);
    if (!chosen) return false;
    file[WIN32_FILE_PATH_SIZE - 1] = 0;
    // out must hold WIN32_FILE_PATH_SIZE bytes; the copy includes the terminator.
    std::memcpy(out, file, std::strlen(file) + 1);
    return true;
}

}  // namespace

bool win32_dialog_host_c::get_open_file_name(OPENFILENAMEA* request) { return GetOpenFileNameA(request) != 0; }

bool win32_dialog_host_c::get_save_file_name(OPENFILENAMEA* request) { return GetSaveFileNameA(request) != 0; }

PIDLIST_ABSOLUTE win32_dialog_host_c::browse_for_folder(BROWSEINFOA* request) { return SHBrowseForFolderA(request); }

win32_dialog_host_c& win32_dialog_host() { return *installed; }

void win32_dialog_host_install(win32_dialog_host_c* host) { installed = host ? host : &system_host; }

bool win32_save_file_dialog(HWND owner, char* out, const char* filter, const char* extension, const char* folder) {
    return run_file_dialog(true, owner, out, filter, extension, folder);
}

bool win32_open_file_dialog(HWND owner, char* out, const char* filter, const char* extension, const char* folder) {
    return run_file_dialog(false, owner, out, filter, extension, folder);
}

bool win32_folder_dialog(HWND owner, char* out) {
    char display[MAX_PATH] = {};
    BROWSEINFOA request{};
    request.hwndOwner = owner;
    request.pszDisplayName = display;
    request.lpszTitle = "Select a folder";
    PIDLIST_ABSOLUTE item = win32_dialog_host().browse_for_folder(&request);
    if (!item) return false;
    char folder[MAX_PATH] = {};
    // The chosen item may not be a file-system folder; then no path comes back and the dialog
    // counts as cancelled. The item is freed either way.
    bool is_folder = SHGetPathFromIDListA(item, folder) != 0;
    CoTaskMemFree(item);
    if (!is_folder) return false;
    // The result always ends in a backslash and is cut to WIN32_FOLDER_PATH_SIZE - 1 characters.
    std::string result = std::string(folder) + "\\";
    path_to_active_os(result.data());
    std::strncpy(out, result.c_str(), WIN32_FOLDER_PATH_SIZE - 1);
    out[WIN32_FOLDER_PATH_SIZE - 1] = 0;
    return true;
}

bool win32_wnd_c::save_file_dialog(str_c& out, const char* filter, const char* extension, const char* folder) {
    char chosen[WIN32_FILE_PATH_SIZE];
    // chosen is written only on success, so out is left untouched on a cancel.
    if (!win32_save_file_dialog(hwnd, chosen, filter, extension, folder)) return false;
    out.set(chosen);
    return true;
}

bool win32_wnd_c::open_file_dialog(str_c& out, const char* filter, const char* extension, const char* folder) {
    char chosen[WIN32_FILE_PATH_SIZE];
    if (!win32_open_file_dialog(hwnd, chosen, filter, extension, folder)) return false;
    out.set(chosen);
    return true;
}

bool win32_wnd_c::folder_dialog(str_c& out) {
    char chosen[WIN32_FOLDER_PATH_SIZE];
    if (!win32_folder_dialog(hwnd, chosen)) return false;
    out.set(chosen);
    return true;
}
