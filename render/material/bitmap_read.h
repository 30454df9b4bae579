#pragma once
// Where the image file picked or typed for a bitmap map is read. By default
// on the thread that picked it; the program's window side installs a reader
// that reads on a thread of its own and hands the picture back to the
// window thread, so that a large file never holds the window. The map is
// the window thread's alone: the read thread touches nothing of it, and the
// picture takes its place on the window thread, whole.

#include <cstdint>
#include <functional>

class lvx_submap_c;

struct bitmap_reader_t {
    // Runs read on a thread of its own, then arrive on the calling thread;
    // false, running neither, when it cannot.
    std::function<bool(std::function<void()> read, std::function<void()> arrive)> run;
    // A read came back to its submap: its picture in place, or the pick
    // refused (refused_path non-null, with the reasons, one line each),
    // path and picture as before it. A refusal the map editor has told is
    // not passed on. The windows that show the submap follow.
    std::function<void(lvx_submap_c& submap, const char* refused_path, const char* reasons)> arrived;
};

void bitmap_set_reader(bitmap_reader_t reader);
const bitmap_reader_t& bitmap_reader();

// The installed reader's run, counted until arrive has run; false (nothing
// run) without a reader or when it cannot.
bool bitmap_read_elsewhere(std::function<void()> read, std::function<void()> arrive);

// Picked files still being read (window thread). Nothing that reads the
// scene's maps off the window thread (a render, an archive) may start
// meanwhile: the picture and path that arrive replace ones it would read.
int32_t bitmap_reads_pending();
