#include "render/material/bitmap_path.h"

#include "foundation/path.h"

bool bitmap_expand_path(const char* path, const char* folder, str_c& out) {
    // Network paths, drive paths and (natively) paths from the root stay.
    if (!path || !*path || (path[0] == '\\' && path[1] == '\\') || path[0] == '/' || !path_get_drive(path).empty())
        return false;
    // Without a folder the path stays relative rather than become one from
    // the root.
    if (folder && *folder) out.printf("%s\\%s", folder, path);
    else out.set(path);
    path_to_active_os(out.data());
    return true;
}

str_c bitmap_archive_path(const char* path) {
    str_c name = path_get_filename(path);
    if (!name.empty()) path_to_clean_name(name.data());
    return str_c("maps/%s", name.c_str());
}
