/*
 * Rewrites bitmap texture paths as text. It tells whether a path is absolute, joins a relative
 * path onto a folder, moves a path from one folder to another, and names a bitmap's copy inside a
 * material archive. bitmap_rebased_path builds on bitmap_file_path, which builds on
 * bitmap_expand_path.
 */
#include "render/material/bitmap_path.h"

#include "foundation/path.h"

bool bitmap_path_is_absolute(const char* path) {
    return path && ((path[0] == '\\' && path[1] == '\\') || path[0] == '/' || !path_get_drive(path).empty());
}

bool bitmap_expand_path(const char* path, const char* folder, str_c& out) {
    if (!path || !*path || bitmap_path_is_absolute(path)) return false;
    // Without a folder the path stays relative rather than become one from
    // the root.
    if (folder && *folder) out.printf("%s\\%s", folder, path);
    else out.set(path);
    path_to_active_os(out.data());
    return true;
}

str_c bitmap_file_path(const char* path, const char* folder) {
    str_c file;
    if (!bitmap_expand_path(path, folder, file)) file.set(path);
    return file;
}

str_c bitmap_rebased_path(const char* path, const char* from, const char* to) {
    if (!path || !*path || bitmap_path_is_absolute(path) || !from || !*from || path_same_folder(from, to))
        return str_c("%s", path ? path : "");
    const str_c file = bitmap_file_path(path, from);
    str_c reached;
    return to && *to && path_relative(file.c_str(), to, reached) ? reached : file;
}

str_c bitmap_archive_path(const char* path) {
    str_c name = path_get_filename(path);
    if (!name.empty()) path_to_clean_name(name.data());
    return str_c("maps/%s", name.c_str());
}
