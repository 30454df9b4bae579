#include "render/scene/companion_writes.h"

#include <cstring>

#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/own_files.h"
#include "foundation/path.h"
#include "foundation/trace.h"
#include "render/scene/companion_files.h"

namespace {

// The folder of a scene's companion files, with its separator at the end.
str_c frames_folder(const char* folder) {
    str_c frames("%s\\frames\\", folder);
    path_to_active_os(frames.data());
    return frames;
}

// Held by a save while its staged files may lie in the folder:
// ".~<stamp>.lock".
const own_name_c lock_name(".~", companion_stamp_digits, ".lock");

str_c lock_path(const char* frames, const char* stamp) { return str_c("%s%s", frames, lock_name.with(stamp).c_str()); }

}  // namespace

companion_writes_c::companion_writes_c(const char* folder, const char* stamp)
    : frames(frames_folder(folder)), stamp("%s", stamp) {}

companion_writes_c::~companion_writes_c() {
    save.reset();
    if (!kept)
        for (const str_c& staged : written) os_remove_file(staged.c_str());
    lock.release();
}

bool companion_writes_c::begin(const char* prefix, int32_t number, str_c& error) {
    if (!lock.held()) {
        const str_c path = lock_path(frames.c_str(), stamp.c_str());
        if (!lock.take(path.c_str(), 0)) {
            error.printf("Could not create companion lock file %s: %s", path.c_str(), os_last_error().words.c_str());
            return false;
        }
    }
    current_path = companion_file_path(prefix, number);
    if (series.empty() || std::strcmp(series.back().prefix.c_str(), prefix) != 0)
        series.push_back({str_c("%s", prefix), 0});
    series.back().files = number + 1;
    // Made under its staged name, which only this save writes: a kill leaves
    // nothing but staged files, which the next save knows and removes.
    save = std::make_unique<file_save_c>(staged_companion_path(current_path.c_str(), stamp.c_str()).c_str(), false,
                                         file_save_c::at_path);
    if (!save->file()) {
        error.printf("Could not create companion file %s: %s", current_path.c_str(), save->reason());
        save.reset();
        return false;
    }
    return true;
}

std::FILE* companion_writes_c::file() const { return save ? save->file() : nullptr; }

bool companion_writes_c::end(str_c& error) {
    if (!save) return true;
    // The stamp's write fails as any other would: the commit then says so.
    write_companion_stamp(save->file(), stamp.c_str());
    const bool ok = save->commit();
    if (ok)
        written.emplace_back("%s", save->path());
    else
        error.printf("Could not write companion file %s: %s", current_path.c_str(), save->reason());
    save.reset();
    if (ok && after_step) after_step();
    return ok;
}

void companion_writes_c::drop(str_c& error) {
    if (!save) return;
    save->abandon();
    error.printf("Could not write companion file %s: %s", current_path.c_str(), save->reason());
    save.reset();
}

int32_t companion_writes_c::files_of(const char* prefix) const {
    for (const series_t& s : series)
        if (std::strcmp(s.prefix.c_str(), prefix) == 0) return s.files;
    return 0;
}

void companion_writes_c::keep() {
    kept = true;
    // Files an earlier save numbered further: no text reads them now.
    for (const series_t& s : series)
        for (int32_t n = s.files; os_remove_file(companion_file_path(s.prefix.c_str(), n).c_str()); ++n) continue;
}

str_c scene_save_lock_path(const char* folder) { return str_c("%s.save.lock", frames_folder(folder).c_str()); }

void tidy_companions(const char* folder, const char* stamp, trace_c* trace, const std::function<void()>& after_move) {
    const str_c frames = frames_folder(folder);
    for (const os_dir_entry_t& entry : os_find_files(str_c("%sframe_*.bin.~*", frames.c_str()).c_str())) {
        str_c its_stamp;
        if (entry.directory || !is_staged_companion_name(entry.name.c_str(), its_stamp)) continue;
        const str_c staged("%s%s", frames.c_str(), entry.name.c_str());
        if (std::strcmp(its_stamp.c_str(), stamp) != 0) {
            // Its save still runs, in this process or another, while it
            // holds its lock: its text may yet take the file. Only a file
            // is removed: a pipe or a link of that name is not a save's.
            const str_c its_lock = lock_path(frames.c_str(), its_stamp.c_str());
            os_file_stamp_t held;
            if (os_remove_unheld_file(its_lock.c_str()) || !os_file_stamp(its_lock.c_str(), held))
                os_remove_unheld_file(staged.c_str());
            continue;
        }
        // The name without ".~" and the stamp.
        const str_c path("%.*s", int(staged.length() - size_t(companion_stamp_digits) - 2), staged.c_str());
        if (!os_replace_file(staged.c_str(), path.c_str()) && trace)
            trace->warning("Could not move companion file %s over %s (%s); the scene reads it where it is",
                           staged.c_str(), path.c_str(), os_last_error().words.c_str());
        if (after_move) after_move();
    }
    // Locks that saves ended without removing (killed ones).
    lock_name.remove_left(frames.c_str());
}
