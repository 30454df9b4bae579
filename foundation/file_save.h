#pragma once
// Saving a user's file whole or not at all. The bytes go to a new file
// beside the target, which the save holds open; commit() flushes it to the
// disk and only then moves it over the target in one step, so the target
// is always either the whole old file or the whole new one, and keeps the
// old one's permission bits (on Windows its attributes). Any failure, or a
// save dropped before its commit, removes the new file and leaves the old
// one as it was; what a process killed in the middle leaves, the next save
// of the same target removes (a save still running elsewhere keeps its
// own, and nothing but a file named exactly as the save names its own is
// touched). On a file system that keeps no locks a save holds nothing, and
// what killed ones left there stays, as it cannot be told from what
// running ones write. A path naming a symbolic link saves into the file the link leads
// to (made when it is missing) and the link stays; on Windows the link is
// replaced. A folder or a read-only file at the path is refused before
// anything is written; a device or a pipe there is written directly. A
// failed save keeps the first error the system gave it. Each save belongs
// to the thread using it; saves of different files may run on any threads.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/os.h"
#include "foundation/str.h"

class progress_c;

class file_save_c {
public:
    // Where the new file is made: beside the target, which the commit
    // replaces with it; or at the path itself, a new name of the caller's
    // own that no other writer takes (a file staged under a name of its
    // save), where the commit only puts it on the disk and any failure
    // removes it (what a kill leaves there is the caller's to remove).
    enum place_t { beside, at_path };

    // Opens the new file for path; text writes line ends as the system
    // does ("wt"). On failure file() is null and reason() says why.
    explicit file_save_c(const char* path, bool text = false, place_t place = beside);
    ~file_save_c();
    file_save_c(const file_save_c&) = delete;
    file_save_c& operator=(const file_save_c&) = delete;

    // The new file, open for writing and reading back; null when it could
    // not be made. Never closed by the caller.
    std::FILE* file() const { return stream; }
    // Writes the bytes into file(); false when they could not all be
    // written, the save then keeping the system's reason.
    bool write(const void* bytes, size_t size);
    // Reads back what was written into file(), from where seek() put it;
    // false when the bytes could not all be read, the save then keeping
    // why.
    bool read(void* bytes, size_t size);
    // Moves file()'s position (fseek); false when the C library could not,
    // which a failed flush of what it buffered makes a failed write.
    bool seek(int64_t offset, int whence);
    // file()'s position (ftell); -1 when the C library cannot tell, the
    // save then keeping why.
    int64_t tell();
    // Flushes the new file to the disk and moves it over the target. False
    // when any write failed or the move did: then the old file is untouched.
    // A cancel of the writer's progress (null: none) asked by the time the
    // bytes are on the disk drops the save too (progress_cancelled_why); a
    // device has had its bytes.
    bool commit(const progress_c* cancel = nullptr);
    // Drops the save: the new file goes, the target stays as it was. A
    // write through file() that failed is kept as the reason first.
    void abandon();

    // The target's path as given, and why the save failed, in words for
    // the user ("the file could not be written (No space left on device)");
    // empty while nothing failed.
    const char* path() const { return target.c_str(); }
    const char* reason() const { return why.c_str(); }
    // The system's error behind the reason; code 0 when the save refused on
    // its own (a folder or a read-only file at the path).
    const os_error_t& error() const { return first_error; }

private:
    bool keep(const char* what, const os_error_t& error);
    // Keeps why a write of the C library's into the stream failed.
    bool keep_failed_write();
    bool close_streams();

    str_c target;
    str_c replaced;   // the file the commit replaces: target past its links
    str_c temporary;  // empty for a device
    bool in_place = false;  // temporary is the target
    str_c why;
    os_error_t first_error;
    std::FILE* held = nullptr;    // the new file, or the device
    std::FILE* stream = nullptr;  // what the writer writes: held, or a test's failing stream
    int64_t good_bytes = -1;      // the failing stream's
};

// For tests: the next save opened in this process (on any thread) takes
// good_bytes and then fails every write as on a full disk (see
// os_open_failing_stream); a save that fits in them commits.
void file_save_fail_writes_after(int64_t good_bytes);
