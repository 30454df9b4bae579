#pragma once
// The file path of a bitmap texture as material files and archives rewrite
// it. Paths are only ever copied as text, never used as a format.

#include "foundation/str.h"

// Whether path names its file whatever the folder: a drive path, a network
// path (two backslashes first) or one from the root ("/").
bool bitmap_path_is_absolute(const char* path);

// path made absolute against folder: folder, a separator and path, with the
// separators of the running system and runs of them collapsed. False, out
// untouched, when path is empty or absolute. An empty folder leaves path
// relative.
bool bitmap_expand_path(const char* path, const char* folder, str_c& out);

// The file path names when read from folder: path as bitmap_expand_path
// makes it, or as it stands when that leaves it.
str_c bitmap_file_path(const char* path, const char* folder);

// path, read from the folder from, rewritten to name the same file read
// from the folder to: unchanged when it is empty or absolute, when from is
// empty (it is then read from wherever it is written) or names the folder
// to; else the way from to to the file (bitmap_file_path of path and from)
// when there is one, that file otherwise.
str_c bitmap_rebased_path(const char* path, const char* from, const char* to);

// The name under which the material archive stores the image of path:
// "maps/" and the file name cleaned to lower case and underscores.
str_c bitmap_archive_path(const char* path);
