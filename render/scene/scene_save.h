#pragma once
// One save of a scene file with its companion files, in two halves: the
// text, written on the thread that owns the scene, and the rest (the
// geometry, then every file put in place), which may run on another thread
// meanwhile. Whatever stops it, the scene on disk is the old one or the new
// one (companion_files.h); a failure leaves the old one.

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/str.h"
#include "render/material/map_places.h"
#include "render/scene/save_geometry.h"

class companion_writes_c;
class file_save_c;
class lvx_scene_c;
class process_lock_c;
class progress_c;
class trace_c;

class lvx_scene_save_c {
public:
    // Writes the scene's text into a new file beside path: with mode
    // SAVE_GEOMETRY_NONE naming the companion files the scene reads, else
    // those this save writes. SAVE_GEOMETRY_NEEDED decides which in
    // finish, by what the disk holds: this reads none of the companion
    // files, whatever the number of frames. Relative map paths are rewritten to name their
    // pictures from path's folder (lvx_submap_c::rebase_path); a save that
    // does not finish puts them back when it goes. A failure is reported to trace and kept for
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
    // geometry is written. From the text's move to the files' no other save
    // of the folder runs, in any process: it holds the folder's save lock
    // (frames/.save.lock), waiting lock_wait_ms at most for another's to
    // end. A text alone goes in place only while the files it names still
    // lie there. False, with the error reported, when a file could not be
    // made or written, the lock not taken in time, or another save took the
    // files the text alone names: then nothing on disk has changed. False
    // too when the text put in place is not found naming this save's
    // files, as a writer that takes no lock could leave it.
    bool finish(progress_c* progress = nullptr);

    // Whether the save writes geometry, and its stamp (empty for none):
    // for SAVE_GEOMETRY_NEEDED, known once finish has begun.
    bool writes_geometry() const { return geometry; }
    const char* stamp() const { return own_stamp.c_str(); }

    // For tests: called on the saving thread after each file is whole on
    // the disk and after each one is moved in place.
    std::function<void()> after_step;
    // How long finish waits for another save of the folder to end; for
    // tests, lock_busy is called when it begins to wait.
    int64_t lock_wait_ms = 60000;
    std::function<void()> lock_busy;

private:
    // False, with the error reported, when the folder's save lock cannot be
    // had.
    bool take_lock(process_lock_c& lock, const str_c& folder);
    // Whether the text at path names this save's stamp and, where the save
    // stands for its files, they end with it (those files written, when it
    // wrote geometry): else false, with why.
    bool left_whole(const str_c& folder, const companion_writes_c& files, str_c& why) const;
    // For SAVE_GEOMETRY_NEEDED: a text alone where the files on the disk
    // fit it, else every object's geometry, the text then naming a new
    // stamp. False, with the error reported, when the text cannot be
    // changed.
    bool decide();
    // The text names own_stamp in place of the stamp it named (named), or
    // of none. False when it could not be changed.
    bool restamp(bool named);

    lvx_scene_c& scene;
    str_c path;
    SAVE_GEOMETRY mode;
    trace_c* trace;
    bool follow;
    bool geometry = false;
    bool text_alone = false;  // chosen for SAVE_GEOMETRY_NEEDED, by what the disk held
    bool deciding = false;    // SAVE_GEOMETRY_NEEDED, until finish reads the disk
    int64_t stamp_at = -1;    // where the text's stamp begins in its file
    bool moving_later = false;  // an incremental animation's later frames hold the moving objects alone
    str_c own_stamp;
    std::unique_ptr<file_save_c> text;  // null once put in place, or when it could not be made
    map_places_c map_places;            // as before the save, until it finishes
};
