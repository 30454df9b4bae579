#include "render/scene/scene_save.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/path.h"
#include "foundation/process_lock.h"
#include "foundation/progress.h"
#include "foundation/trace.h"
#include "render/material/material.h"
#include "render/scene/companion_files.h"
#include "render/scene/companion_writes.h"
#include "render/scene/companions_on_disk.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps.h"

namespace {

bool incremental(const lvx_scene_c& scene) {
    return scene.export_block.get_int(EXPORT_FLAG) == EXPORT_FLAG_INCREMENTAL;
}

// Frame 0 of an incremental animation holds every object; later frames
// hold the moving ones, the others being read from frame 0's files.
SAVE_GEOMETRY frame_mode(SAVE_GEOMETRY mode, int32_t frame_index, bool incremental) {
    if (mode == SAVE_GEOMETRY_NONE || !incremental) return mode;
    return frame_index == 0 ? SAVE_GEOMETRY_ALL : SAVE_GEOMETRY_MOVING;
}

int32_t objects_of(const lvx_scene_c& scene) {
    int32_t count = 0;
    for (const lvx_frame_c* frame : scene.frames) count += frame->objects.cnt();
    return count;
}

// One folder, however the two paths name it.
bool same_folder(const char* a, const char* b) {
    os_file_stamp_t x, y;
    if (!os_file_stamp(a, x) || !os_file_stamp(b, y)) return false;
    if (x.identified() && y.identified()) return x.volume == y.volume && x.index == y.index;
    return path_same_folder(a, b);
}

// True when the scene's frames read their geometry beside path.
bool reads_beside(const lvx_scene_c& scene, const char* path) {
    return !scene.companion_folder.empty() &&
           same_folder(scene.companion_folder.c_str(), path_get_directory(path).c_str());
}

}  // namespace

lvx_scene_save_c::lvx_scene_save_c(lvx_scene_c& scene, const char* path, SAVE_GEOMETRY mode, trace_c* trace,
                                   bool follow)
    : scene(scene), path("%s", path ? path : ""), mode(mode), trace(trace), follow(follow) {
    if (mode == SAVE_GEOMETRY_NEEDED) {
        // Decided here by what memory tells alone; what the disk holds is
        // read in finish, off this thread. The text names the scene's stamp
        // until then (restamp).
        const bool may_fit = scene.text_alone_may_fit();
        text_alone = may_fit && objects_of(scene) == 0;
        // Files hold a stamp of a new one's length, or none.
        deciding = may_fit && !text_alone &&
                   (scene.companion_stamp.empty() ||
                    is_companion_stamp(scene.companion_stamp.c_str(), scene.companion_stamp.length()));
        this->mode = mode = text_alone || deciding ? SAVE_GEOMETRY_NONE : SAVE_GEOMETRY_ALL;
    }
    geometry = mode != SAVE_GEOMETRY_NONE && objects_of(scene) > 0;
    moving_later = incremental(scene);
    own_stamp = geometry ? new_companion_stamp() : scene.companion_stamp;
    const str_c folder = path_get_directory(this->path.c_str());
    for_all_scene_maps(scene, [&](lvx_map_c& map) { map_places.rebase(map, folder.c_str(), trace); });
    text = scene.save_header(path, trace, own_stamp.c_str(), &stamp_at);
    if (!text) return;
    std::FILE* file = text->file();
    for (int32_t i = 0; i < scene.frames.cnt(); ++i) {
        std::fprintf(file, "// Frame %d\n", i);
        scene.frames[i]->write_group(file);
    }
    for (int32_t i = 0; i < scene.materials.cnt(); ++i) {
        std::fprintf(file, "// Material %d\n", i);
        scene.materials[i]->write_group(file, "materialDef");
    }
}

lvx_scene_save_c::~lvx_scene_save_c() = default;

bool lvx_scene_save_c::finish(progress_c* progress) {
    if (!text || (deciding && !decide())) return false;
    const str_c folder = path_get_directory(path.c_str());
    companion_writes_c files(folder.c_str(), own_stamp.c_str());
    files.after_step = after_step;
    if (geometry) {
        if (progress) progress->begin(objects_of(scene));
        for (int32_t i = 0; i < scene.frames.cnt(); ++i) {
            lvx_frame_c& frame = *scene.frames[i];
            if (!frame.write_companions(folder.c_str(), i, frame_mode(mode, i, moving_later), files, progress)) {
                if (trace) trace->error("%s", frame.error.c_str());
                return false;
            }
        }
    }
    // One save of the folder at a time puts its text and files in place.
    process_lock_c lock;
    if (!take_lock(lock, folder)) return false;
    str_c why;
    // Chosen without the lock: another save may have replaced the files.
    if (text_alone && !companions_end_with(scene, folder.c_str(), own_stamp.c_str(), why)) {
        if (trace) trace->error("Could not save scene file %s: another save has replaced its geometry (%s)",
                                path.c_str(), why.c_str());
        return false;
    }
    // The new scene begins with its text in place.
    if (!text->commit()) {
        if (trace) trace->error("Could not write scene file %s: %s", path.c_str(), text->reason());
        return false;
    }
    text.reset();
    files.keep();
    map_places.forget();
    if (after_step) after_step();
    tidy_companions(folder.c_str(), own_stamp.c_str(), trace, after_step);
    // The files the frames read have been replaced, or the scene moves.
    if (geometry && (follow || reads_beside(scene, path.c_str()))) scene.read_geometry_beside(path.c_str(), stamp());
    if (left_whole(folder, files, why)) return true;
    if (trace) trace->error("Scene file %s was changed by another program during the save: %s", path.c_str(), why.c_str());
    return false;
}

bool lvx_scene_save_c::decide() {
    deciding = false;
    // The frames' layout was found to fit as the text was written.
    text_alone = scene.companions_beside_fit(path.c_str());
    if (text_alone) return true;
    mode = SAVE_GEOMETRY_ALL;
    geometry = true;
    // The text names the scene's stamp, of a new one's length, or none.
    const bool named = !own_stamp.empty();
    own_stamp = new_companion_stamp();
    if (restamp(named)) return true;
    if (trace)
        trace->error("Could not write scene file %s: %s", path.c_str(),
                     *text->reason() ? text->reason() : "its new text could not be read back");
    return false;
}

bool lvx_scene_save_c::restamp(bool named) {
    std::FILE* file = text->file();
    // A line of the same length is written over; without one, the rest of
    // the text is read back and written after the new line.
    std::string rest;
    if (!text->seek(stamp_at, SEEK_SET)) return false;
    if (!named) {
        char chunk[1 << 16];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) rest.append(chunk, n);
        if (std::ferror(file) || !text->seek(stamp_at, SEEK_SET)) return false;
    }
    const str_c line = companions_line(own_stamp.c_str());
    return text->write(line.c_str(), line.length()) && text->write(rest.data(), rest.size());
}

bool lvx_scene_save_c::take_lock(process_lock_c& lock, const str_c& folder) {
    const str_c lock_path = scene_save_lock_path(folder.c_str());
    if (lock.take(lock_path.c_str(), lock_wait_ms, lock_busy)) return true;
    if (!trace) return false;
    if (lock.busy())
        trace->error("Could not save scene file %s: another save into its folder is still running (it holds %s)",
                     path.c_str(), lock_path.c_str());
    else
        trace->error("Could not save scene file %s: its save lock %s could not be made (%s)", path.c_str(),
                     lock_path.c_str(), os_last_error().words.c_str());
    return false;
}

bool lvx_scene_save_c::left_whole(const str_c& folder, const companion_writes_c& files, str_c& why) const {
    str_c on_disk;
    if (!read_text_stamp(path.c_str(), on_disk)) {
        why.set("it could not be read back");
        return false;
    }
    if (std::strcmp(on_disk.c_str(), own_stamp.c_str()) != 0) {
        why.printf("it names %s, the save wrote %s", named_stamp(on_disk.c_str()).c_str(),
                   named_stamp(own_stamp.c_str()).c_str());
        return false;
    }
    // A text alone that SAVE_GEOMETRY_NONE asked for may name files yet to come.
    return !(geometry || text_alone) ||
           companions_end_with(scene, folder.c_str(), own_stamp.c_str(), why, geometry ? &files : nullptr);
}

bool lvx_scene_c::save(const char* path, trace_c* trace, SAVE_GEOMETRY mode) {
    return lvx_scene_save_c(*this, path, mode, trace).finish();
}

bool lvx_scene_c::text_alone_fits(const char* path) const {
    return text_alone_may_fit() && companions_beside_fit(path);
}

bool lvx_scene_c::companions_beside_fit(const char* path) const {
    if (!path) return false;
    if (objects_of(*this) == 0) return true;
    // Another process may have saved other files there since they were read.
    str_c why;
    return reads_beside(*this, path) &&
           companions_end_with(*this, path_get_directory(path).c_str(), companion_stamp.c_str(), why);
}

bool lvx_scene_c::text_alone_may_fit() const {
    const bool moving_later = incremental(*this);
    for (int32_t i = 0; i < frames.cnt(); ++i) {
        const lvx_frame_c& frame = *frames[i];
        if (frame.objects.cnt() == 0) continue;
        // A frame built in memory has its geometry nowhere else.
        if (frame.companion_prefix.empty()) return false;
        const bool reads_frame_0 = moving_later && i > 0;
        if (reads_frame_0 != !frame.base_prefix.empty()) return false;
        if (!reads_frame_0) continue;
        for (const lvx_object_c* object : frame.objects)
            if (object->moving_on_disk != (object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_MOVING) != 0))
                return false;
    }
    return true;
}

void lvx_scene_c::read_geometry_beside(const char* path, const char* stamp) {
    companion_folder = path_get_directory(path);
    companion_stamp.set(stamp);
    const bool moving_later = incremental(*this);
    for (int32_t i = 0; i < frames.cnt(); ++i) {
        lvx_frame_c& frame = *frames[i];
        frame.companion_prefix = lvx_frame_c::companion_prefix_of(companion_folder.c_str(), i);
        if (moving_later && i > 0)
            frame.base_prefix = lvx_frame_c::companion_prefix_of(companion_folder.c_str(), 0);
        else
            frame.base_prefix.clear();
        for (lvx_object_c* object : frame.objects)
            object->moving_on_disk = object->blocks[OBJECT_BLOCK_FLAGS].get_int(OBJECT_MOVING) != 0;
    }
}
