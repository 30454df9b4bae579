/*
 * Runs the system open and save dialogs for a file type and keeps its list of recent folders in
 * the registry. Each dialog first reads the list through read_recent and opens in start_folder or
 * else the newest entry. On OK it stores the chosen path and passes the path's folder to remember,
 * which rewrites every slot. A cancel leaves path empty and writes nothing.
 */
#include "ui/explorer.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/path.h"
#include "ui/file_dialog.h"

const char* win32_explorer_c::filter() { return "All Files (*.*)\0*.*\0"; }

const char* win32_explorer_c::extension() { return "txt"; }

bool win32_explorer_c::save_dialog(HINSTANCE new_instance, HWND owner, const char* title) {
    instance = new_instance;
    return run_dialog(true, owner, title);
}

bool win32_explorer_c::open_dialog(HINSTANCE new_instance, HWND owner, const char* title) {
    instance = new_instance;
    return run_dialog(false, owner, title);
}

// Empty entries are skipped, so the list is compacted in order. With none,
// the section's configured folder, the type's default or "c:\" is the only
// entry.
void win32_explorer_c::read_recent() {
    char text[WIN32_REG_TEXT_SIZE];
    count = 0;
    for (int32_t i = 0; i < WIN32_REG_RECENT_COUNT; i++) {
        win32_reg_get_recent_path(registry_key.c_str(), section.c_str(), text, "", i);
        if (text[0]) recent[count++].set(text);
    }
    if (count) return;
    win32_reg_get_recent_path(registry_key.c_str(), section.c_str(), text, default_folder.c_str(), -1);
    // From here on count is at least 1, so run_dialog can read recent[count - 1].
    recent[count++].set(text[0] ? text : "c:\\");
}

// The folder becomes the newest entry, listed once; a full list drops its
// oldest.
void win32_explorer_c::remember(const char* folder) {
    std::vector<std::string> kept;
    for (int32_t i = 0; i < count; i++)
        if (std::strcmp(recent[i].c_str(), folder) != 0) kept.emplace_back(recent[i].c_str());
    // Only a full list of WIN32_REG_RECENT_COUNT other folders loses its oldest. Example: with A,
    // B, C stored, choosing B again gives A, C, B.
    if (int32_t(kept.size()) == WIN32_REG_RECENT_COUNT) kept.erase(kept.begin());
    kept.emplace_back(folder);
    // Every slot is written, and the slots past the list get an empty text, so stale entries from
    // a longer list disappear.
    for (int32_t i = 0; i < WIN32_REG_RECENT_COUNT; i++) {
        const char* text = i < int32_t(kept.size()) ? kept[size_t(i)].c_str() : "";
        win32_reg_set_recent_path(registry_key.c_str(), section.c_str(), text, i);
    }
}

bool win32_explorer_c::run_dialog(bool save, HWND owner, const char* title) {
    // Cleared before anything else, so a cancel leaves it empty.
    path.set("");
    read_recent();

    char file[WIN32_FILE_PATH_SIZE] = {};
    std::strncpy(file, file_name.c_str(), WIN32_FILE_PATH_SIZE - 1);
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.hInstance = instance;
    request.lpstrFilter = filter();
    request.lpstrFile = file;
    request.nMaxFile = WIN32_FILE_PATH_SIZE;
    request.lpstrInitialDir = start_folder.c_str()[0] ? start_folder.c_str() : recent[count - 1].c_str();
    request.lpstrTitle = title;
    request.lpstrDefExt = extension();
    request.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                    OFN_NOCHANGEDIR;
    bool chosen = save ? win32_dialog_host().get_save_file_name(&request)
                       : win32_dialog_host().get_open_file_name(&request);
    if (!chosen) return false;

    // Forces a terminator at the buffer's end before the copy into path.
    file[WIN32_FILE_PATH_SIZE - 1] = 0;
    path.set(file);
    remember(path_get_directory(file).c_str());
    return true;
}
