#pragma once
// The render scene: everything a render needs besides the host's frame
// buffer. Render settings in parameter blocks, tonemapping, the physical
// atmosphere, the animation frames with their cameras and objects, the
// frame sequence of an animation and the materials. It is changed by one
// thread at a time and only while no render runs.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/str.h"
#include "foundation/vector.h"
#include "render/engine/emitter_sampling.h"
#include "render/engine/environment_map.h"
#include "render/engine/sun_light.h"
#include "render/frame/tonemap.h"
#include "render/scene/bbox.h"
#include "render/scene/save_geometry.h"
#include "render/scene/scene_sequence.h"
#include "render/scene/sky.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class file_save_c;
class lvx_frame_c;
class lvx_kdtree_c;
class lvx_context_c;
class lvx_kernel_c;
class lvx_mesh_c;
class material_c;
class progress_c;
class trace_c;
struct channel_enables_t;

// Selectors of lvx_scene_c::set_frame besides frame indices.
enum FRAME_SELECT : int32_t {
    FRAME_SELECT_FIRST = -1,
    FRAME_SELECT_PREVIOUS = -2,
    FRAME_SELECT_NEXT = -3,
    FRAME_SELECT_LAST = -4,
    FRAME_SELECT_SEQUENCE = -5,  // the next entry of the frame sequence
};

// Value ids of the kernels' blocks.
enum UNBIASED_VALUE : int32_t {
    UNBIASED_PATHS, UNBIASED_USE_MAX_TIME, UNBIASED_HOURS, UNBIASED_MINUTES, UNBIASED_SECONDS,
    UNBIASED_USE_MAX_PASSES, UNBIASED_MAX_PASSES,
};
enum TOON_KERNEL_VALUE : int32_t {
    TOON_KERNEL_USE_MAX_PASSES, TOON_KERNEL_MAX_PASSES, TOON_KERNEL_SHADING, TOON_KERNEL_SHADOWS,
    TOON_KERNEL_OUTLINE, TOON_KERNEL_STROKE1, TOON_KERNEL_STROKE2, TOON_KERNEL_Z, TOON_KERNEL_N,
    TOON_KERNEL_INK, TOON_KERNEL_LEVELS,
};

// Value ids of the scene's blocks.
enum EXPORT_VALUE : int32_t { EXPORT_MODE, EXPORT_PATH, EXPORT_SCALE, EXPORT_FLAG };
enum EXPORT_FLAG_MODE : int32_t { EXPORT_FLAG_CLASSIC, EXPORT_FLAG_INCREMENTAL, EXPORT_FLAG_OZM };
enum OUTPUT_VALUE : int32_t {
    OUTPUT_ANIMATION, OUTPUT_SEQUENCE, OUTPUT_FRAMERATE, OUTPUT_RESOLUTION,
    OUTPUT_USE_DSI, OUTPUT_DSI, OUTPUT_USE_RGB, OUTPUT_RGB,
};
enum OUTPUT_ANIMATION_MODE : int32_t { ANIMATION_SINGLE, ANIMATION_FULL_RANGE, ANIMATION_SEQUENCE };
enum RENDER_VALUE : int32_t {
    RENDER_CPU_THREADS, RENDER_KERNEL, RENDER_COLOR, RENDER_ALPHA, RENDER_NORMALS, RENDER_OBJECT_ID,
    RENDER_MATERIAL_ID, RENDER_MATTE, RENDER_DEPTH, RENDER_D_NEAR, RENDER_D_FAR, RENDER_MASK, RENDER_VO_NEAR,
    RENDER_VO_FAR, RENDER_VELOCITY, RENDER_V_FAR, RENDER_AO, RENDER_AO_FAR, RENDER_USE_SEED, RENDER_SEED,
};
enum RENDER_KERNEL_TYPE : int32_t { RENDER_KERNEL_BIDIRECTIONAL, RENDER_KERNEL_TOON };
enum SCENE_SKY_VALUE : int32_t { SCENE_SKY_USE, SCENE_SKY_DOME };
// The environment, background and reflection blocks share rows 0 to 4.
enum MAPPING_VALUE : int32_t {
    MAPPING_USE, MAPPING_COLOR, MAPPING_MAP, MAPPING_ANGLE, MAPPING_POWER,
    MAPPING_IBL = 5,      // environment only
    MAPPING_MAPPING = 5,  // background only
};
enum SCENE_OZM_VALUE : int32_t { SCENE_OZM_SAMPLING_DENSITY, SCENE_OZM_REFERENCE_SIZE };

// Bytes of a buffer lvx_scene_c::output_paths fills, the NUL included.
constexpr int32_t output_path_size = 512;

// The kernels' settings; each kernel owns its block, the scene defines it.
void define_unbiased_block(pblock_c& block, void* owner);
void define_toon_block(pblock_c& block, void* owner);

// The line of a scene text naming the stamp of its companion files.
str_c companions_line(const char* stamp);

class lvx_scene_c : public pnotifier_c {
public:
    lvx_scene_c();  // default settings, the sequence [1], no frames or materials
    lvx_scene_c(const lvx_scene_c&) = delete;
    lvx_scene_c& operator=(const lvx_scene_c&) = delete;
    // Releases the render data, then deletes its frames, materials and
    // kernels.
    ~lvx_scene_c() override;

    // Passes a change of the render block's Kernel row on to
    // kernel_listener; ignores every other change.
    void notify(pblock_c* block, int32_t id) override;
    // The atmosphere editor on `atmosphere`, modal; its dialog result.
    int32_t edit_atmosphere(void* instance, pwindow_t parent);

    // Makes another frame current: an index or a FRAME_SELECT, clamped
    // into the frame list. Nothing happens without frames, or when the
    // selector equals the current index. A frame whose geometry cannot be
    // read keeps the reason in its `error`.
    void set_frame(int32_t selector);
    // The next frame by the output block's Animation row; false, keeping
    // the frame, when the animation is over. A typed sequence passes over
    // entries that clamp onto the current frame or one before it ("0",
    // numbers past the last frame): no frame renders twice, and the
    // sequence ends at the last frame.
    bool next_animation_frame();
    // Fills the sequence from the output block and makes its first frame
    // current. A typed sequence tells the trace, when given, the frames
    // its text names.
    void build_sequence(trace_c* trace = nullptr);
    // Fills the sequence as build_sequence does, but makes `frame` (an
    // index, clamped) current: a render resumed in it goes on with the
    // entries after it.
    void resume_sequence(int32_t frame, trace_c* trace = nullptr);
    // False, with the reason logged as an error, when the current frame's
    // geometry could not be read: rendered, it would give a picture of an
    // empty frame.
    bool current_frame_ready(trace_c* trace) const;
    // The paths a finished frame (frame >= 0) or an autosave (frame < 0)
    // writes its colour image and frame-buffer file to: the output block's
    // "Output RGB" and "Output DSI" when their switches are on, else
    // "output" files in the document's folder. False, with both paths empty
    // and the reason logged, when one does not fit its buffer, or when the
    // scene names a colour image of a type no writer takes or a
    // frame-buffer file whose extension is not ".dsi".
    bool output_paths(const char* document, char (&image)[output_path_size], char (&dsi)[output_path_size],
                      int32_t frame, trace_c* trace) const;
    // Chooses the current frame's camera that renders, clamped to its
    // cameras; 0 without any.
    void set_active_camera(int32_t index);

    lvx_frame_c* add_frame();  // a new empty frame of this scene, appended
    lvx_frame_c* current() const;  // the current frame; null without frames

    // The first material whose "Name" equals the text, case ignored; null
    // when none does. Looked up by hash: the index is made again when the
    // list's length changes or a material found no longer bears the name.
    material_c* find_material(const char* name) const;
    // As find_material, but a missing material is made with that name
    // (double quotes turned into "_") and appended.
    material_c* get_material(const char* name);
    // Appends a material (owned from now on) and indexes its name.
    void add_material(material_c* material);
    // The material a mesh of that material name renders with: the scene's
    // own, or else a default material of that name, made with a warning.
    // Past max_unknown_materials such names, every further one renders with
    // the default material of the empty name, with one warning.
    material_c* resolve_material(const char* name, trace_c* trace);
    static constexpr int32_t max_unknown_materials = 256;

    // Scene files (".lvx"), with the frames' geometry in companion files
    // in the folder "frames" beside them, the text and its files of one
    // save (companion_files.h).
    //
    // Creates the folders and the save of the file and writes everything
    // before the frames, with the line naming the companion files' stamp
    // when there is one (stamp_at, when given, is where that line begins
    // in the file, or would); null, with the error reported, when it
    // cannot.
    std::unique_ptr<file_save_c> save_header(const char* path, trace_c* trace, const char* stamp = "",
                                             int64_t* stamp_at = nullptr) const;
    // The whole scene, as lvx_scene_save_c does it on one thread. Frames
    // after the first of an incremental animation store only their moving
    // objects whatever the mode, since the others are read from frame 0.
    // False, with the error reported, when any file could not be made or
    // written; the scene on disk then stays as it was.
    bool save(const char* path, trace_c* trace, SAVE_GEOMETRY mode);
    // True when a text alone saved at path keeps the scene whole
    // (SAVE_GEOMETRY_NONE): its frames read their geometry from the
    // companion files beside path, laid out as the text would name them,
    // and those on the disk now end with the scene's stamp.
    bool text_alone_fits(const char* path) const;
    // Its two halves. What memory tells, reading nothing from the disk: the
    // frames are laid out as a text alone would name their files. What the
    // disk tells: they read them beside path, and those there now end with
    // the scene's stamp.
    bool text_alone_may_fit() const;
    bool companions_beside_fit(const char* path) const;
    // The frames read their geometry from the companion files beside path,
    // which a save with that stamp has just written for the scene as it is.
    void read_geometry_beside(const char* path, const char* stamp);
    // Reads a scene file into a freshly constructed scene and the current
    // frame's geometry. False, with the error reported, when the text
    // cannot be read, holds no frame or the geometry cannot be read; a text
    // that does not parse leaves the scene unchanged. Progress, when given,
    // counts the bytes of the geometry read.
    bool load(const char* path, trace_c* trace, progress_c* progress = nullptr);

    // Packs the scene into a zip: "scene.lvx", the frames' mesh files under
    // "frames\" and every bitmap its materials, environment rows and lens
    // maps use under "maps\", the packed scene pointing at those. Staged in
    // a private temporary folder that is removed afterwards; the scene keeps
    // its paths. Progress and errors go to trace, which ends with its done
    // line. A bitmap that cannot be added is a warning with its path and
    // why, and the rest is archived; false, without the zip, when anything
    // else failed.
    bool archive(const char* zip_path, trace_c* trace);

    // Makes the current frame render-ready: cameras and materials updated,
    // objects measured, emitting meshes gathered, the kd-tree built, and
    // statistics printed. Fills enables with the frame channels the render
    // needs. Runs while no worker does; data of an earlier preparation is
    // released first. The camera's ISO reaches the tonemapping through the
    // render's host when there is one.
    void prepare_render(trace_c* trace, channel_enables_t* enables, lvx_context_c* host = nullptr);
    // The frame channels a render of the current frame needs, as
    // preparation fills them, from the settings alone: known before the
    // frame is prepared.
    void render_channels(channel_enables_t* enables) const { render_channels(enables, current_frame); }
    // The same for the frame of that index, current or not.
    void render_channels(channel_enables_t* enables, int32_t frame_index) const;
    // The current camera's ISO to the tonemapping's "ISO film" rows, as
    // preparation hands it over (through the host when there is one).
    void hand_over_film_iso(lvx_context_c* host);
    // Frees what preparation built; the scene can be prepared again.
    void release_render_data();

    tvector_c<lvx_frame_c*> frames{512};      // owned; index = frame number - 1
    tvector_c<material_c*> materials{256};    // owned
    pblock_c export_block;
    pblock_c output_block;
    pblock_c render_block;
    pblock_c environment_block;
    pblock_c background_block;
    pblock_c reflection_block;
    pblock_c sky_block;
    pblock_c ozm_block;  // carried for the real-time side only
    // [0] the bidirectional kernel (block "unbiased"), [1] the toon kernel
    // (block "toon"); owned. The render block's Kernel row picks one.
    lvx_kernel_c* kernels[2] = {};
    tonemap_c tonemap;
    lvx_sky_c atmosphere;
    pnotifier_c* kernel_listener = nullptr;  // not owned
    lvx_sequence_c sequence;
    // Where the frames read their geometry: the folder below whose "frames"
    // their companion files lie (empty for a scene built in memory), and
    // the stamp those files and the scene's text share (empty for none).
    str_c companion_folder;
    str_c companion_stamp;
    int32_t current_frame = 0;
    int32_t current_camera = 0;  // of the current frame
    // Held while the current frame changes (the old frame's meshes are
    // released, the new one's read back). A reader on a thread other than
    // the one that changes frames holds it while it walks the meshes.
    std::mutex frame_mutex;
    tvector_c<lvx_mesh_c*> emitter_meshes{256};  // filled by preparation; not owned
    // Statistics of the last preparation.
    int32_t object_count = 0;
    int32_t triangle_count = 0;
    int32_t emitter_triangle_count = 0;
    int32_t material_count = 0;
    lvx_kdtree_c* kdtree = nullptr;  // owned; only between preparation and release
    lvx_bbox_c bbox;  // the current frame's included objects, by preparation
    // The lights of the bidirectional kernel's light subpaths, built by
    // preparation and read by every worker.
    lvx_is_c emitters;
    lvx_ibl_c environment_map;
    lvx_gun_c sun;

private:
    void create_blocks();
    void index_materials() const;
    // Frees the current frame's geometry and reads that of index t,
    // clamped into the list.
    void switch_frame(int32_t t);
    // Parses the sequence text of the Animation row, cursor at the first
    // entry; a typed text is told to the trace.
    void fill_sequence(trace_c* trace);

    // Lower-case names to the first material of each name, for the list
    // as it was at indexed_materials entries.
    mutable std::unordered_map<std::string, material_c*> material_index;
    mutable int32_t indexed_materials = -1;
    int32_t unknown_materials = 0;  // names resolve_material did not find
};
