/*
 * Keeps, for each dialog section, the folder of the scene that was open at its last choice; a
 * scene from that same folder gets an empty start folder instead.
 */
#include "app/dialog_start.h"

#include "foundation/path.h"

str_c lx_dialog_start_c::folder(const char* section, const char* document_path) const {
    str_c scene_folder = path_get_directory(document_path);
    const auto at = chosen_with.find(section);
    if (at != chosen_with.end() && at->second == scene_folder.c_str()) return str_c();
    return scene_folder;
}

void lx_dialog_start_c::chosen(const char* section, const char* document_path) {
    chosen_with[section] = path_get_directory(document_path).c_str();
}
