#pragma once
// Files and directories: shell, directory creation and listing, existence.

#include "foundation/list.h"
#include "foundation/str.h"

// Opens the file through the shell with the verb ("open", "print", ...),
// shown normally or hidden; window is the owner's handle or null. Reports
// nothing: on a POSIX build there is no shell and nothing happens.
void shell_execute(void* window, const char* verb, const char* file, const char* parameters, bool hidden);

// Creates the directory and every missing parent. True when it exists as a
// directory afterwards; false when it could not be made, including when a
// file of that name is in the way.
bool path_mkdir(const char* path);

// Makes the path the current directory: 0 on success, -1 on failure.
int path_chdir(const char* path);

// True when the file can be opened and read as binary (a directory cannot).
bool file_exists(const char* path);

// Why the file at path cannot be read, in words for the user: "the file
// does not exist", "it is a folder", or "the file could not be read" with
// the system's reason where it gives one.
str_c file_read_problem(const char* path);

// Names matching the wildcard pattern whose directory flag equals
// directories, in the order the system gives them ("." and ".." included
// when listing directories). A new list of char* texts from malloc, never
// null; free it with str_list_free.
list_c* dir_list(const char* pattern, bool directories);

// Frees every text of a dir_list result, then the list.
void str_list_free(list_c* list);
