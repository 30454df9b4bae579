#pragma once
// Path splitting and rewriting. Both "\" and "/" separate; a drive is a
// letter and a colon. Composed paths come back as owned texts, so no part
// length limits them.

#include "foundation/str.h"

struct path_parts_t {
    str_c drive;      // "c:" or empty
    str_c directory;  // with its leading and trailing separators
    str_c title;      // file name without extension
    str_c extension;  // with its dot, from the last dot of the file name
};

path_parts_t path_split(const char* path);

str_c path_get_drive(const char* path);
str_c path_get_directory(const char* path);  // drive + directory
str_c path_get_filename(const char* path);   // title + extension
str_c path_get_title(const char* path);
str_c path_get_extension(const char* path);

// drive + directory + title + suffix + extension
str_c path_add_suffix(const char* path, const char* suffix);
// drive + directory + title + extension; the extension carries its own dot.
str_c path_switch_extension(const char* path, const char* extension);
// drive + directory + file name
str_c path_switch_filename(const char* path, const char* filename);

// In place: every separator becomes the given one and each run of them
// shrinks to one, except that a run at the very start keeps up to two (a
// network path).
void path_to_separator(char* path, char separator);
void path_to_active_os(char* path);  // "\" on Windows, "/" elsewhere
void path_to_unix(char* path);

// In place: blank, "-", ".", "/" and "\" become "_", the rest is lower-cased.
void path_to_no_path(char* path);
// In place: the file title mapped as by path_to_no_path, then the path's own
// extension unchanged; drive and directory are dropped.
void path_to_clean_name(char* path);

// Whether two folder paths name one folder, read by their text alone: "."
// and ".." taken out, separators of either kind and a trailing one alike,
// names compared as the system compares them (os_file_names_equal).
bool path_same_folder(const char* a, const char* b);
// The path by which file is reached from folder, with the running system's
// separators: ".." for each name of folder past the part both share, then
// the rest of file's. False, out untouched, when the two have no root in
// common (another drive, server or share, or one absolute and one not), or
// folder climbs above where it starts.
bool path_relative(const char* file, const char* folder, str_c& out);
