#pragma once
// The graphics interface every real-time back end implements. Resources are
// named by int handles: the index of the resource in the back end's array of
// its kind, counted from 0 and never reused; -1 means none or failure.
// Pipeline state is written into the pending fields and pushed to the device
// by apply, which skips pending values of -2; each bind compares with the
// current value first, so redundant device calls never happen. The class
// itself holds no device resources, only the state, the per-frame statistics
// and the profiler that the engine's heads-up display prints.
//
// A frame: reset_frame_stats; then any number of reset (usually 0xFFFF),
// writes of pending fields, set_shader_constant and set_texture (both look
// their names up in the pending shader, so it is made pending first), apply
// and one draw. draw_plain and draw_textured run their own reset and apply.
// One thread drives a back end and its device; nothing is locked.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "rt/hal/hal_types.h"

class img_c;
class trace_c;

// Groups of reset's mask. Back ends with texture units also honour the
// sampler and texture bits.
enum hal_reset_bits : int32_t {
    HAL_RESET_SHADER = 0x1,
    HAL_RESET_VERTEX_FORMAT = 0x2,
    HAL_RESET_VERTEX_BUFFERS = 0x4,
    HAL_RESET_INDEX_BUFFER = 0x8,
    HAL_RESET_DEPTH_STATE = 0x10,
    HAL_RESET_BLEND_STATE = 0x20,
    HAL_RESET_RASTERIZER_STATE = 0x40,
    HAL_RESET_SAMPLERS = 0x80,
    HAL_RESET_TEXTURES = 0x100,
    HAL_RESET_ALL = 0xFFFF,
};

// Codes handed to the creators, in Direct3D numbering where it has one.
enum hal_code : int32_t {
    HAL_FILTER_NEAREST = 0,     // no mip levels
    HAL_FILTER_LINEAR = 1,      // no mip levels
    HAL_FILTER_BILINEAR = 2,    // nearest mip level
    HAL_FILTER_TRILINEAR = 3,   // linear between mip levels
    HAL_FILTER_ANISO_NEAREST = 4,
    HAL_FILTER_ANISO_LINEAR = 5,
    HAL_BLEND_ZERO = 1,
    HAL_BLEND_ONE = 2,
    HAL_BLEND_SRC_COLOR = 3,
    HAL_BLEND_INV_SRC_COLOR = 4,
    HAL_BLEND_SRC_ALPHA = 5,
    HAL_BLEND_INV_SRC_ALPHA = 6,
    HAL_BLEND_DEST_ALPHA = 7,
    HAL_BLEND_INV_DEST_ALPHA = 8,
    HAL_BLEND_DEST_COLOR = 9,
    HAL_BLEND_INV_DEST_COLOR = 10,
    HAL_BLEND_OP_ADD = 1,
    HAL_CULL_NONE = 1,
    HAL_CULL_CW = 2,   // front faces
    HAL_CULL_CCW = 3,  // back faces
    HAL_FILL_POINT = 1,
    HAL_FILL_WIREFRAME = 2,
    HAL_FILL_SOLID = 3,
    HAL_CMP_LESS = 2,
    HAL_CMP_LESS_EQUAL = 4,
    HAL_BUFFER_STATIC = 0,  // 1 and 2: updatable
    HAL_TARGET_CUBE = 0x1,      // flag of add_render_target
    HAL_DEPTH_READABLE = 0x8,   // flag of add_render_depth
    HAL_FORMAT_DEPTH16 = 23,    // depth formats beside the image formats
    HAL_FORMAT_DEPTH24 = 24,
};

// One row of the per-shader statistics: a run of consecutive binds of one
// shader in this frame.
struct hal_shader_stats_t {
    char name[17];  // cut or space-padded to 16 characters
    int32_t shader;
    int32_t calls;
    int32_t prims;
    int32_t sets;
};

// One profiler entry of this frame.
struct hal_profile_entry_t {
    char name[21];  // cut or space-padded to 20 characters
    int32_t kind;   // 0 opens a nested scope, 1 a leaf with its time, 2 closes the scope
    float ms;
};

// The preset state objects of create_default_states, in creation order.
struct hal_default_states_t {
    int32_t smp_nearst_c = -1, smp_linear_c = -1, smp_bilinr_c = -1, smp_trlinr_c = -1;
    int32_t smp_nearst_w = -1, smp_linear_w = -1, smp_bilinr_w = -1, smp_trlinr_w = -1;
    int32_t bnd_put = -1, bnd_add = -1, bnd_mul = -1, bnd_bnd = -1;
    int32_t ras_cull_none = -1, ras_cull_back = -1, ras_cull_front = -1;
    int32_t dep_no_test = -1, dep_no_write = -1;
};

constexpr int32_t hal_max_streams = 8;
constexpr int32_t hal_max_targets = 8;
constexpr int32_t hal_shader_rows = 16;
constexpr int32_t hal_profile_entries = 32;

class hal_c {
public:
    hal_c();
    hal_c(const hal_c&) = delete;
    hal_c& operator=(const hal_c&) = delete;
    // Releases nothing of the device: each back end releases its objects
    // in its own destructor first.
    virtual ~hal_c();

    // Pending values of the groups in the mask become -1 (the stream
    // offsets 0); counts one reset.
    virtual void reset(int32_t mask);
    // Forgets what is bound: current values -1 (offsets 0), target slots
    // up to the slot count -1 with face 0, depth target -1, texture bytes 0,
    // then reset(HAL_RESET_ALL). After device creation and device resets.
    virtual void reset_device_state();
    virtual void clear(bool color, bool depth, const float rgba[4], float depth_value) = 0;
    // Uploads an image with all its levels; the image may be converted in place.
    virtual int32_t create_texture(img_c* image, int32_t flags) = 0;
    // Creates the texture from a copy of the image, with its full mip
    // chain built when asked.
    virtual int32_t add_texture(const img_c* image, bool build_mips, int32_t flags);
    // Releases the device objects of a texture or target; the handle stays taken.
    virtual void del_texture(int32_t handle) = 0;
    // Compiles the present stages with the header in front and records the
    // shader's named constants and texture inputs; -1 when neither a vertex
    // nor a fragment text is given or compiling fails.
    virtual int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                               const char* header) = 0;
    // Colour target that can be sampled as a texture.
    virtual int32_t add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples,
                                      int32_t flags) = 0;
    virtual int32_t add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples,
                                     int32_t flags) = 0;
    // Recreates a target at a new size; false where the back end cannot.
    virtual bool resize_target(int32_t handle, int32_t width, int32_t height);
    // Resolves a multisampled target into a single-sample one; nothing where
    // the back end has no multisampled targets.
    virtual void resolve_target(int32_t destination, int32_t source);
    // The shader's input signature is matched where the back end needs one.
    virtual int32_t add_vertex_format(const ozmsdk_format_desc_t* elements, int32_t count, int32_t shader) = 0;
    virtual int32_t add_vertex_buffer(int32_t bytes, int32_t kind, const void* data) = 0;  // data may be null
    virtual int32_t add_index_buffer(int32_t count, int32_t index_size, int32_t kind, const void* data) = 0;
    // extra: the mip level-of-detail bias where the back end has one.
    virtual int32_t add_sampler_state(int32_t filter, bool clamp_u, bool clamp_v, bool clamp_w, int32_t extra) = 0;
    // Blending is off for source one and destination zero.
    virtual int32_t add_blend_state(int32_t source, int32_t destination, int32_t operation, int32_t write_mask) = 0;
    virtual int32_t add_depth_state(bool test, bool write, int32_t comparison) = 0;
    virtual int32_t add_rasterizer_state(int32_t cull, int32_t fill, bool multisample) = 0;
    // Makes texture and sampler pending for the pending shader's texture
    // input of that name; an unknown name, or no pending shader, changes nothing.
    virtual void set_texture(const char* name, int32_t texture, int32_t sampler) = 0;
    virtual void bind_textures() = 0;  // every unit whose pending texture differs
    virtual void bind_samplers() = 0;
    // Stores the bytes of the pending shader's constant of that name for the
    // next flush; an unknown name, or no pending shader, changes nothing.
    virtual void set_shader_constant(const char* name, const void* data, int32_t bytes) = 0;
    virtual void flush_constants() = 0;
    virtual void change_to_main_target() = 0;
    // Binds count colour targets (faces null: face 0), unbinds the other
    // slots, binds the depth target (-1 none, -2 the window's own).
    virtual void change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) = 0;
    // Binds when the handle differs from the current one, then count_shader.
    virtual void bind_shader(int32_t handle) = 0;
    virtual void bind_vertex_format(int32_t handle) = 0;
    virtual void bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) = 0;
    virtual void bind_index_buffer(int32_t handle) = 0;
    virtual void bind_blend_state(int32_t handle) = 0;
    virtual void bind_depth_state(int32_t handle) = 0;
    virtual void bind_rasterizer_state(int32_t handle) = 0;
    // Draws with the bound shader and vertex format from the caller's memory.
    virtual void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) = 0;
    virtual void draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) = 0;
    virtual void draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t first_vertex,
                              int32_t vertex_count) = 0;
    // 2-D primitives in the HUD projection in one colour (null: opaque white).
    virtual void draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                            const float* rgba) = 0;
    // 2-D textured primitives in the HUD projection, modulated by the colour.
    virtual void draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                               int32_t sampler, int32_t blend, int32_t depth, const float* rgba) = 0;
    // An indexed primitive list or strip straight from the caller's memory
    // (16-bit indices, lowest vertex index 0) with the state the device has.
    // Only the Direct3D 9 back end draws this way; the others draw nothing
    // and answer false.
    virtual bool draw_indexed_from_memory(int32_t kind, const void* vertices, int32_t vertex_count, int32_t stride,
                                          const uint16_t* indices, int32_t primitives);
    // Copies a 32-bit colour target into the image as RGB8, one level, row
    // by row from the top. False, leaving the image unchanged, when the copy
    // fails or the back end cannot read targets back (all but Direct3D 9).
    virtual bool read_target(int32_t target, img_c& image);
    virtual const char* shader_name(int32_t handle) = 0;
    // The resource counts as hal_format_stats writes them.
    virtual void stats_text(char* out, size_t size) = 0;
    // One extra status line for the HUD; empty unless a back end has one.
    virtual void status_text(char* out, size_t size);
    // Whether the frame presented last shows the scene drawn for it: so with
    // every back end that draws what it is given; one that shows the scene
    // only as it comes in says when enough of it has.
    virtual bool shows_scene() const { return true; }
    // The window calls shutdown before deleting the back end; suspend and
    // resume follow the engine's. Only a back end with threads of its own acts.
    virtual void shutdown();
    virtual void suspend();
    virtual void resume();

    // Pushes the pending state in a fixed order (see hal.cpp) and counts one
    // apply. Pending values stay until changed or reset.
    void apply();
    // The 17 preset states, created in the order of hal_default_states_t.
    void create_default_states();
    // Pixel rectangle to clip space: (left, top) maps to (-1, +1).
    void set_hud_projection(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Splits a text file into header and stages (hal_split_shader_text) and
    // adds the shader under the file's title; -1 when it cannot be read.
    int32_t add_shader_file(const char* path);
    // Loads an image file; with build_mips, an image of one level gets its
    // full chain. -1 when it cannot be read.
    int32_t add_texture_file(const char* path, bool build_mips, int32_t flags);
    // One profiler entry; entries past the 32nd are counted, not stored.
    void profile_mark(const char* name, int32_t kind, float ms);
    void reset_frame_stats();
    // For the back ends: after every shader bind, and after every draw.
    void count_shader(int32_t handle);
    void count_draw(int32_t primitives);

    // Whether the Direct3D 10 libraries ("d3d10.dll", "dxgi.dll"), or the
    // Direct3D 9 ones ("d3d9.dll", "d3dx9_35.dll"), can be loaded.
    static bool available_dx10();
    static bool available_dx9();
    // Orders the faces of a triangle list for a vertex cache, then the
    // vertices by first use in that order (see mesh_optimize.h). The remaps
    // list, for each new position, the old face or vertex; false for
    // indices out of range.
    static bool optimize_mesh(const void* indices, int32_t face_count, int32_t vertex_count, bool indices_32,
                              uint32_t* face_remap, uint32_t* vertex_remap);

    // Pipeline state: pending as written by callers, current as bound.
    int32_t current_shader = -1, pending_shader = -1;
    int32_t current_vertex_format = -1, pending_vertex_format = -1;
    int32_t current_index_buffer = -1, pending_index_buffer = -1;
    int32_t current_depth_state = -1, pending_depth_state = -1;
    int32_t current_blend_state = -1, pending_blend_state = -1;
    int32_t current_rasterizer_state = -1, pending_rasterizer_state = -1;
    int32_t current_vertex_buffer[hal_max_streams], pending_vertex_buffer[hal_max_streams];
    uint64_t pending_offset[hal_max_streams], current_offset[hal_max_streams];
    // -1 and -2 mark the window's back buffer or an empty slot as each back
    // end defines; face 0 for plain textures.
    int32_t current_target[hal_max_targets], current_face[hal_max_targets];
    int32_t current_depth_target = -1;  // -2: the window's own depth buffer

    hal_default_states_t defaults;
    int32_t texture_units = 1;
    int32_t max_anisotropy = 1;
    int32_t target_slots = 1;  // colour target slots of the device, at most 8
    // Bytes of the textures created since reset_device_state; deleting a
    // texture does not lower it.
    int64_t texture_bytes = 0;

    // Statistics of this frame.
    trace_c* log = nullptr;  // where failures are reported; not owned, may be null
    int32_t draw_calls = 0;
    int32_t primitives = 0;
    int32_t resets = 0;
    int32_t applies = 0;
    int32_t shader_row = -1;     // current row of shader_stats; -1 none yet
    int32_t profile_count = -1;  // last entry written; keeps counting past the array
    hal_shader_stats_t shader_stats[hal_shader_rows] = {};
    hal_profile_entry_t profile[hal_profile_entries] = {};

    // Back-buffer size, stored by the window at the start of every frame.
    int32_t viewport_width = 0;
    int32_t viewport_height = 0;
    // 2-D layer: clip = pixel * scale + offset.
    float hud_scale_x = 0, hud_scale_y = 0, hud_offset_x = 0, hud_offset_y = 0;
    // Scratch space of the engine's line drawing, passed as "mvp" and "col".
    float line_transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float line_color[4] = {};

    // Expires when this back end is deleted: an object that keeps device
    // objects past the frame that made them (a scene's sky box) releases
    // them through it only while it lives. Read and locked on the thread
    // that draws.
    std::weak_ptr<hal_c* const> lifetime() const { return alive; }

private:
    std::shared_ptr<hal_c* const> alive = std::make_shared<hal_c* const>(this);
};

// Primitives drawn from n vertices: n / 3 for triangle lists, n - 2 for fans
// and strips, n / 2 for line lists, n - 1 for line strips, n for points,
// 0 for any other kind.
int32_t hal_primitive_count(int32_t kind, int32_t vertices);
// Bytes of one component of an element type: 4, 2, 1 for types 0, 1, 2; else 0.
int32_t hal_element_type_size(int32_t type);
// The resource statistics line "TX: %d SH: %d VB: %d IB: %d VF: %d SS: %d BS:
// %d DS: %d RS: %d" from the counts of textures (targets included), shaders,
// vertex buffers, index buffers, vertex formats, sampler, blend, depth and
// rasterizer states.
void hal_format_stats(char* out, size_t size, const int32_t counts[9]);
