#pragma once
// The file path of a bitmap texture as material files and archives rewrite
// it. Paths are only ever copied as text, never used as a format.

#include "foundation/str.h"

// path made absolute against folder: folder, a separator and path, with the
// separators of the running system and runs of them collapsed. False, out
// untouched, when path is empty, a network path (two backslashes first) or
// has a drive letter. An empty folder leaves path relative.
bool bitmap_expand_path(const char* path, const char* folder, str_c& out);

// The name under which the material archive stores the image of path:
// "maps/" and the file name cleaned to lower case and underscores.
str_c bitmap_archive_path(const char* path);
