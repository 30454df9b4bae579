/*
 * On POSIX both sides use the same bytes, so conversion copies and never fails; the temporary
 * folder is the first non-empty variable of four, else /tmp.
 */
#include "foundation/fs_path.h"

#include <cstdlib>

std::filesystem::path fs_path(const char* path) { return std::filesystem::path(path); }

bool fs_path_text(const std::filesystem::path& path, std::string& out) {
    out = path.native();
    return true;
}

bool temporary_folder(std::string& folder, std::string& why) {
    why.clear();
    // As the C++ library looks for it.
    folder = "/tmp";
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* set = std::getenv(name); set && *set) {
            folder = set;
            break;
        }
    if (folder.back() != '/') folder += '/';
    return true;
}
