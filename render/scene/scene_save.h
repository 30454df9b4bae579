#pragma once
// One save of a scene file with its companion files, in two halves: the
// text, written on the thread that owns the scene, and the rest (the
// geometry, then every file put in place), which may run on another thread
// meanwhile. Whatever stops it, the scene on disk is the old one or the new
// one (companion_files.h); a failure leaves the old one.

#include <functional>
#include <memory>

#include "foundation/str.h"
#include "render/scene/save_geometry.h"

class file_save_c;
class lvx_scene_c;
class progress_c;
class trace_c;

class lvx_scene_save_c {
public:
    // Writes the scene's text into a new file beside path: with mode
    // SAVE_GEOMETRY_NONE naming the companion files the scene reads, else
    // those this save writes. A failure is reported to trace and kept for
    // finish. With follow, the scene reads its geometry from the files a
    // saved geometry went to (a document saved as another file); it does
    // so anyway when they replaced those it read.
    lvx_scene_save_c(lvx_scene_c& scene, const char* path, SAVE_GEOMETRY mode, trace_c* trace, bool follow = false);
    // A save not finished leaves the scene on disk as it was.
    ~lvx_scene_save_c();
    lvx_scene_save_c(const lvx_scene_save_c&) = delete;
    lvx_scene_save_c& operator=(const lvx_scene_save_c&) = delete;

    // Writes the companion files the mode asks for, then puts the text in
    // place of the old one, and the files in place of theirs. On any one
    // thread, while nothing else changes the scene's frames (no frame made
    // current, no render prepared); progress counts the objects whose
    // geometry is written. False, with the error reported, when a file
    // could not be made or written: then nothing on disk has changed.
    bool finish(progress_c* progress = nullptr);

    // Whether the save writes geometry, and its stamp (empty for none).
    bool writes_geometry() const { return geometry; }
    const char* stamp() const { return own_stamp.c_str(); }

    // For tests: called on the saving thread after each file is whole on
    // the disk and after each one is moved in place.
    std::function<void()> after_step;

private:
    lvx_scene_c& scene;
    str_c path;
    SAVE_GEOMETRY mode;
    trace_c* trace;
    bool follow;
    bool geometry = false;
    bool moving_later = false;  // an incremental animation's later frames hold the moving objects alone
    str_c own_stamp;
    std::unique_ptr<file_save_c> text;  // null once put in place, or when it could not be made
};
