#pragma once
// The companion files one save writes: each under its staged name first,
// whole on the disk before the save's text replaces the old one, and moved
// over the old files only after that (companion_files.h). From its first
// file to its end the save holds a lock file beside them, ".~<stamp>.lock":
// a save in another process leaves its staged files alone meanwhile.
// Belongs to the thread that saves.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/process_lock.h"
#include "foundation/str.h"

class file_save_c;
class trace_c;

class companion_writes_c {
public:
    // The files of the scene text in folder whose text names stamp.
    companion_writes_c(const char* folder, const char* stamp);
    // Unless kept, the files written are removed: the old scene stays as it
    // was. Then the lock goes.
    ~companion_writes_c();
    companion_writes_c(const companion_writes_c&) = delete;
    companion_writes_c& operator=(const companion_writes_c&) = delete;

    // Begins the file numbered number of a frame's series (prefix from
    // lvx_frame_c::companion_prefix_of); the series holds no further
    // file. False with error set when it or the lock cannot be made.
    bool begin(const char* prefix, int32_t number, str_c& error);
    // The file being written; null when none is.
    std::FILE* file() const;
    // Its name, as readers know it.
    const char* path() const { return current_path.c_str(); }
    // The file being written gets its stamp and goes whole to the disk,
    // under its staged name. False with error set when it cannot.
    bool end(str_c& error);
    // The file being written is dropped after a write to it failed: error
    // says which and why.
    void drop(str_c& error);

    // The save's text is in place: the files written are the scene's now,
    // under their staged names until tidy_companions moves them, and files
    // of the series numbered past them go.
    void keep();

    // How many files of the series prefix names this save has begun (0
    // for none): those its text names.
    int32_t files_of(const char* prefix) const;

    // Called after each file is whole on the disk.
    std::function<void()> after_step;

private:
    struct series_t {
        str_c prefix;
        int32_t files;
    };

    str_c frames;  // the files' folder, with its separator
    str_c stamp;
    process_lock_c lock;  // held from the first file on
    std::unique_ptr<file_save_c> save;  // the file being written
    str_c current_path;
    std::vector<str_c> written;  // staged names
    std::vector<series_t> series;
    bool kept = false;
};

// The lock file that one save of the scene texts in folder at a time holds
// while it puts its text and files in place.
str_c scene_save_lock_path(const char* folder);

// After a save of the scene text in folder whose text names stamp (empty
// for none): files staged for that stamp move over the files of their
// names (after_move, when given, called after each); those of other stamps,
// left by saves that never put their text in place, go unless their save
// still holds its lock, and so do the locks killed saves left. Only files
// named exactly as a save names them go (a pipe or a link stays). A file
// that cannot be moved stays where readers of the text find it: a warning.
void tidy_companions(const char* folder, const char* stamp, trace_c* trace,
                     const std::function<void()>& after_move = {});
