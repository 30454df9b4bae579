/*
 * Supplies the part of the graphics interface that every back end shares: the pending and current
 * pipeline state, and the fixed order in which apply pushes pending state through the back end's
 * bind calls. It also creates the preset state objects and loads shader and image files before
 * handing them to the back end's creators. Per-frame counters, shader rows and profiler entries
 * for the HUD are kept here as well. Virtual methods a back end may leave alone get defaults that
 * do nothing or answer false.
 */
#include "rt/hal/hal.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/path.h"
#include "foundation/vfile.h"
#include "rt/hal/shader_file.h"

namespace {

// A full chain: the image class clamps the level count to what the size allows.
constexpr int32_t all_mip_levels = 127;

// Cut or space-padded to exactly `width` characters, then NUL.
void copy_padded(char* out, int width, const char* text) {
    // %-*.*s takes width twice: as a left-justified field width, so spaces pad the right, and as a
    // precision, so longer text is cut; the size width + 1 leaves room for the NUL. With width 16,
    // "ozm_env" becomes "ozm_env" followed by nine spaces.
    std::snprintf(out, size_t(width) + 1, "%-*.*s", width, width, text ? text : "");
}

}  // namespace

// The stream and target arrays have no in-class initialisers, so they are filled here; the scalar
// fields get -1 or 0 from the header.
hal_c::hal_c() {
    for (int32_t i = 0; i < hal_max_streams; ++i) {
        current_vertex_buffer[i] = pending_vertex_buffer[i] = -1;
        pending_offset[i] = current_offset[i] = 0;
    }
    for (int32_t i = 0; i < hal_max_targets; ++i) {
        current_target[i] = -1;
        current_face[i] = 0;
    }
}

hal_c::~hal_c() = default;

void hal_c::reset(int32_t mask) {
    if (mask & HAL_RESET_SHADER) pending_shader = -1;
    if (mask & HAL_RESET_VERTEX_FORMAT) pending_vertex_format = -1;
    if (mask & HAL_RESET_VERTEX_BUFFERS) {
        for (int32_t i = 0; i < hal_max_streams; ++i) {
            pending_vertex_buffer[i] = -1;
            pending_offset[i] = 0;
        }
    }
    if (mask & HAL_RESET_INDEX_BUFFER) pending_index_buffer = -1;
    if (mask & HAL_RESET_DEPTH_STATE) pending_depth_state = -1;
    if (mask & HAL_RESET_BLEND_STATE) pending_blend_state = -1;
    if (mask & HAL_RESET_RASTERIZER_STATE) pending_rasterizer_state = -1;
    ++resets;
}

void hal_c::reset_device_state() {
    current_shader = current_vertex_format = current_index_buffer = -1;
    current_depth_state = current_blend_state = current_rasterizer_state = -1;
    for (int32_t i = 0; i < hal_max_streams; ++i) {
        current_vertex_buffer[i] = -1;
        current_offset[i] = 0;
    }
    // Only the slots the device has are cleared, and the bound of hal_max_targets keeps a larger
    // target_slots inside the arrays.
    for (int32_t i = 0; i < target_slots && i < hal_max_targets; ++i) {
        current_target[i] = -1;
        current_face[i] = 0;
    }
    current_depth_target = -1;
    texture_bytes = 0;
    reset(HAL_RESET_ALL);
}

int32_t hal_c::add_texture(const img_c* image, bool build_mips, int32_t flags) {
    if (!image) return -1;
    img_c copy;
    if (!copy.copy(*image)) return -1;
    // The copy gets the mips and goes to create_texture, which may convert it in place, so the
    // caller's image is left untouched; a failed copy returns -1 before any upload.
    if (build_mips) copy.build_mips(all_mip_levels);
    return create_texture(&copy, flags);
}

bool hal_c::resize_target(int32_t, int32_t, int32_t) { return false; }

void hal_c::resolve_target(int32_t, int32_t) {}

void hal_c::status_text(char* out, size_t size) {
    if (size > 0) out[0] = '\0';
}

bool hal_c::draw_indexed_from_memory(int32_t, const void*, int32_t, int32_t, const uint16_t*, int32_t) {
    return false;
}

bool hal_c::read_target(int32_t, img_c&) { return false; }

void hal_c::shutdown() {}

void hal_c::suspend() {}

void hal_c::resume() {}

// The vertex format goes before the buffers: a buffer's stride comes from
// the bound format.
void hal_c::apply() {
    // -2 skips a group. flush_constants follows the shader bind, so constants stored for the
    // pending shader reach the device once it is bound.
    if (pending_shader != -2) {
        bind_shader(pending_shader);
        flush_constants();
    }
    // Textures and samplers have no skip value; they are pushed on every apply.
    bind_textures();
    bind_samplers();
    if (pending_vertex_format != -2) bind_vertex_format(pending_vertex_format);
    for (int32_t i = 0; i < hal_max_streams; ++i) {
        if (pending_vertex_buffer[i] != -2) bind_vertex_buffer(i, pending_vertex_buffer[i], pending_offset[i]);
    }
    if (pending_index_buffer != -2) bind_index_buffer(pending_index_buffer);
    if (pending_depth_state != -2) bind_depth_state(pending_depth_state);
    if (pending_blend_state != -2) bind_blend_state(pending_blend_state);
    if (pending_rasterizer_state != -2) bind_rasterizer_state(pending_rasterizer_state);
    ++applies;
}

void hal_c::create_default_states() {
    hal_default_states_t& d = defaults;
    // Filter codes 0 to 3 run nearest, linear, bilinear, trilinear, and the arrays list the fields
    // in that order, so each code lands in its named field.
    int32_t* clamped[] = {&d.smp_nearst_c, &d.smp_linear_c, &d.smp_bilinr_c, &d.smp_trlinr_c};
    int32_t* wrapped[] = {&d.smp_nearst_w, &d.smp_linear_w, &d.smp_bilinr_w, &d.smp_trlinr_w};
    for (int32_t filter = 0; filter < 4; ++filter) *clamped[filter] = add_sampler_state(filter, true, true, true, 0);
    for (int32_t filter = 0; filter < 4; ++filter) *wrapped[filter] = add_sampler_state(filter, false, false, false, 0);
    // Write mask 15 enables all four colour channels.
    d.bnd_put = add_blend_state(HAL_BLEND_ONE, HAL_BLEND_ZERO, HAL_BLEND_OP_ADD, 15);
    d.bnd_add = add_blend_state(HAL_BLEND_ONE, HAL_BLEND_ONE, HAL_BLEND_OP_ADD, 15);
    d.bnd_mul = add_blend_state(HAL_BLEND_DEST_COLOR, HAL_BLEND_ZERO, HAL_BLEND_OP_ADD, 15);
    d.bnd_bnd = add_blend_state(HAL_BLEND_SRC_ALPHA, HAL_BLEND_INV_SRC_ALPHA, HAL_BLEND_OP_ADD, 15);
    d.ras_cull_none = add_rasterizer_state(HAL_CULL_NONE, HAL_FILL_SOLID, true);
    d.ras_cull_back = add_rasterizer_state(HAL_CULL_CCW, HAL_FILL_SOLID, true);
    d.ras_cull_front = add_rasterizer_state(HAL_CULL_CW, HAL_FILL_SOLID, true);
    d.dep_no_test = add_depth_state(false, false, HAL_CMP_LESS_EQUAL);
    d.dep_no_write = add_depth_state(true, false, HAL_CMP_LESS_EQUAL);
}

// The offsets do not depend on left and top: callers pass (0, 0, w, h).
void hal_c::set_hud_projection(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // With (0, 0, 640, 480): x scale is 2/640 and y scale is 2/-480, so pixel (0, 0) maps to (-1,
    // 1) and (640, 480) maps to (1, -1), flipping y because pixel rows grow downward.
    hud_scale_x = 2.0f / float(right - left);
    hud_scale_y = 2.0f / float(top - bottom);
    hud_offset_x = -1.0f;
    hud_offset_y = 1.0f;
}

int32_t hal_c::add_shader_file(const char* path) {
    vfile_c file;
    if (!file.load(path, 0)) return -1;
    // One extra byte stays zero so the splitter sees NUL-terminated text; an empty file yields
    // just that byte.
    std::vector<char> text(size_t(file.get_size()) + 1, '\0');
    if (file.get_size() > 0) std::memcpy(text.data(), file.get_buf(), size_t(file.get_size()));
    hal_shader_texts_t parts = hal_split_shader_text(text.data(), size_t(file.get_size()));
    str_c name = path_get_title(path);
    return add_shader(name.c_str(), parts.vertex, parts.geometry, parts.fragment, parts.header);
}

int32_t hal_c::add_texture_file(const char* path, bool build_mips, int32_t flags) {
    img_c image;
    if (!image.load(path)) return -1;
    // A file that brings its own chain keeps it; only a single level is extended.
    if (build_mips && image.mip_count <= 1) image.build_mips(all_mip_levels);
    return create_texture(&image, flags);
}

void hal_c::profile_mark(const char* name, int32_t kind, float ms) {
    // The counter rises before the bound check, so after reset_frame_stats the first mark writes
    // entry 0, and marks past the array still raise the count.
    ++profile_count;
    if (profile_count < 0 || profile_count >= hal_profile_entries) return;
    hal_profile_entry_t& entry = profile[profile_count];
    copy_padded(entry.name, 20, name);
    entry.kind = kind;
    entry.ms = ms;
}

void hal_c::reset_frame_stats() {
    draw_calls = primitives = resets = applies = 0;
    shader_row = -1;
    profile_count = -1;
}

// Rows list runs of consecutive binds: a shader bound again after another
// one gets a new row.
void hal_c::count_shader(int32_t handle) {
    // Once the rows have run out, or for handle -1, nothing more is recorded this frame.
    if (shader_row >= hal_shader_rows || handle == -1) return;
    if (shader_row >= 0 && shader_stats[shader_row].shader == handle) {
        ++shader_stats[shader_row].sets;
        return;
    }
    // The increment stores the overflowing index even when it returns, so the first check ends
    // every later call of this frame early.
    if (++shader_row >= hal_shader_rows) return;
    hal_shader_stats_t& row = shader_stats[shader_row];
    row.shader = handle;
    row.calls = 0;
    row.prims = 0;
    row.sets = 1;
    copy_padded(row.name, 16, shader_name(handle));
}

void hal_c::count_draw(int32_t prims) {
    ++draw_calls;
    primitives += prims;
    // Draws before the first shader bind, or after the rows have run out, count only in the frame
    // totals.
    if (shader_row >= 0 && shader_row < hal_shader_rows) {
        ++shader_stats[shader_row].calls;
        shader_stats[shader_row].prims += prims;
    }
}

// Too few vertices for one primitive draw none, never a negative count.
int32_t hal_primitive_count(int32_t kind, int32_t vertices) {
    int32_t n = 0;
    switch (kind) {
    // 7 vertices in a list make 2 triangles; a strip of 1 vertex gives -1, which the end returns
    // as 0.
    case OZMSDK_PRIM_TRIANGLE_LIST: n = vertices / 3; break;
    case OZMSDK_PRIM_TRIANGLE_FAN:
    case OZMSDK_PRIM_TRIANGLE_STRIP: n = vertices - 2; break;
    case OZMSDK_PRIM_LINE_LIST: n = vertices / 2; break;
    case OZMSDK_PRIM_LINE_STRIP: n = vertices - 1; break;
    case OZMSDK_PRIM_POINT_LIST: n = vertices; break;
    default: break;
    }
    return n > 0 ? n : 0;
}

int32_t hal_element_type_size(int32_t type) {
    switch (type) {
    case 0: return 4;
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

void hal_format_stats(char* out, size_t size, const int32_t counts[9]) {
    std::snprintf(out, size, "TX: %d SH: %d VB: %d IB: %d VF: %d SS: %d BS: %d DS: %d RS: %d", int(counts[0]),
                  int(counts[1]), int(counts[2]), int(counts[3]), int(counts[4]), int(counts[5]), int(counts[6]),
                  int(counts[7]), int(counts[8]));
}
