/*
 * Opens a file dialog in the folder its section should start in for the current scene, and records
 * a choice only when the user confirms one.
 */
#include "app/context.h"
#include "app/lx.h"
#include "ui/explorer.h"

bool lx_choose_file(lx_context_c& host, win32_explorer_c& files, bool save, HINSTANCE instance, HWND owner,
                    const char* title) {
    const char* section = files.section.c_str();
    files.start_folder = host.dialog_start.folder(section, host.document_path());
    if (!(save ? files.save_dialog(instance, owner, title) : files.open_dialog(instance, owner, title))) return false;
    host.dialog_start.chosen(section, host.document_path());
    return true;
}
