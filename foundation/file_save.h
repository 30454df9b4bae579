#pragma once
// Saving a user's file whole or not at all. The bytes go to a new file
// beside the target; commit() flushes it to the disk and only then moves it
// over the target in one step, so the target is always either the whole
// old file or the whole new one. Any failure, or a save dropped before its
// commit, removes the new file and leaves the old one as it was. A folder
// or a read-only file at the path is refused before anything is written; a
// device or a pipe there is written directly. Each save belongs to the
// thread using it; saves of different files may run on any threads.

#include <cstdint>
#include <cstdio>

#include "foundation/str.h"

class file_save_c {
public:
    // Opens the new file beside path; text writes line ends as the system
    // does ("wt"). On failure file() is null and reason() says why.
    explicit file_save_c(const char* path, bool text = false);
    ~file_save_c();
    file_save_c(const file_save_c&) = delete;
    file_save_c& operator=(const file_save_c&) = delete;

    // The new file, open for writing and reading back; null when it could
    // not be made. Never closed by the caller.
    std::FILE* file() const { return stream; }
    // Flushes the new file to the disk and moves it over the target. False
    // when any write failed or the move did: then the old file is untouched.
    bool commit();
    // Drops the save: the new file goes, the target stays as it was.
    void abandon();

    // The target's path, and why the save failed, in words for the user.
    const char* path() const { return target.c_str(); }
    const char* reason() const { return why.c_str(); }

private:
    bool fail(const char* what);

    str_c target;
    str_c temporary;
    str_c why;
    std::FILE* stream = nullptr;
};

// For tests: the next save opened in this process (on any thread) takes
// good_bytes and then fails every write as on a full disk.
void file_save_fail_writes_after(int64_t good_bytes);
