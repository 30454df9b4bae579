#pragma once
// Paths between this program's file layer and the C++ library's file
// system. The program's paths are 8-bit texts in the code page of the
// system's paths (foundation/os.h). The library on Windows reads an 8-bit
// path as another encoding and gives one out as UTF-8: a path beyond ASCII
// handed over as it stands names another file, or none. Every crossing
// goes through these.

#include <filesystem>
#include <string>

// The program's path as the library takes it.
std::filesystem::path fs_path(const char* path);

// The library's path as the program's. False when a character of it has no
// place in the code page: out then holds the path with '?' for each such
// character, to be named in a message.
bool fs_path_text(const std::filesystem::path& path, std::string& out);

// The system's temporary folder as the program's path, ending in a
// separator, as the system names it (TMP or TEMP on Windows, TMPDIR
// natively); on Windows by its short name where only that fits the code
// page. Whether it exists is for its user to find. False when the system
// names none, or one the code page cannot hold (folder then as
// fs_path_text gives it): why then says so.
bool temporary_folder(std::string& folder, std::string& why);
