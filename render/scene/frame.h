#pragma once
// One moment of an animation: its cameras and objects. Only the scene's
// current frame holds geometry, read from the companion files beside the
// scene file when it becomes current and freed when it stops being so.

#include <cstdint>
#include <cstdio>

#include "foundation/str.h"
#include "foundation/vector.h"
#include "render/scene/save_geometry.h"

class companion_writes_c;
class inic_group_c;
class lvx_camera_c;
class lvx_object_c;
class lvx_scene_c;
class progress_c;
class trace_c;

// Companion files hold this many faces and then some: a new file starts
// before the first object once more have been written to the current one.
constexpr int32_t companion_file_faces = 200000;

class lvx_frame_c {
public:
    lvx_frame_c() = default;
    lvx_frame_c(const lvx_frame_c&) = delete;
    lvx_frame_c& operator=(const lvx_frame_c&) = delete;
    virtual ~lvx_frame_c();  // deletes its objects and cameras

    // "photographic" (case ignored) appends a new photographic camera of
    // the frame's scene; any other type adds nothing and gives null.
    lvx_camera_c* add_camera(const char* type);
    void add_object(lvx_object_c* object);  // takes ownership
    // The first object whose alias equals the text, case ignored; null
    // when none does.
    lvx_object_c* find_object(const char* alias) const;

    // Reads every object's geometry from the companion files. False when
    // a file is missing or damaged, with `error` naming it; the objects
    // read before keep their geometry. A frame built in memory has no
    // companion files: it keeps its arrays through both calls. Progress,
    // when given, begins at the companion files' bytes and counts the bytes
    // read.
    bool activate(progress_c* progress = nullptr);
    void deactivate();  // frees every object's arrays

    // The frame's group of a scene text ("frameDef").
    void write_group(std::FILE* text) const;
    // For modes that write geometry, the frame's companion files of a scene
    // in folder, as one save writes them (companion_writes_c); progress
    // counts the objects. A frame whose geometry is not held is read for the
    // occasion and let go again. False, with `error` telling why, when a
    // file cannot be made or written or the geometry cannot be read.
    bool write_companions(const char* folder, int32_t frame_index, SAVE_GEOMETRY mode, companion_writes_c& files,
                          progress_c* progress);
    // Cameras and objects from a frameDef group, and the companion
    // prefixes of frame frame_index of a scene in scene_folder; frames of
    // an incremental animation (render_flag 1) after the first also read
    // from frame 0's files. Problems are warned; always true.
    bool read_group(const inic_group_c* group, int32_t frame_index, const char* scene_folder, int32_t render_flag,
                    trace_c* trace);

    // The companion-file prefix of a frame of a scene in folder, as
    // "folder/frames/frame_FFF_" with the separators of the system.
    static str_c companion_prefix_of(const char* folder, int32_t frame_index);

    lvx_scene_c* scene = nullptr;  // set by lvx_scene_c::add_frame
    tvector_c<lvx_object_c*> objects{512};  // owned
    tvector_c<lvx_camera_c*> cameras{512};  // owned
    str_c companion_prefix;  // empty for a frame built in memory
    // Frame 0's prefix, for later frames of an incremental animation:
    // objects that do not move are read from there.
    str_c base_prefix;
    str_c error;  // why the last activation failed; empty after success
};
