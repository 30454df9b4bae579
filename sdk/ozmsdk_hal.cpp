/*
 * Exposes the engine's graphics layer to SDK callers through integer ids. Creation calls return
 * the layer's id for a new shader, vertex format, texture, target or state, or -1 for no engine,
 * no layer, a refused argument or a throw. The preset getters return ids of states the layer
 * already holds. The set_ calls for shader, vertex format and blend, depth and rasterizer state
 * only store pending ids on the layer, while apply, clear, target changes and draws call layer
 * methods. The draw_none to draw_normal2 calls and grab_texture work only when the engine runs the
 * DX9C layer, and every call looks the layer up afresh.
 */
#include "ozmsdk_hal.h"

#include "foundation/image/img.h"
#include "ozmsdk_engine.h"
#include "ozmsdk_img.h"
#include "rt/engine/ozm_engine.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"

namespace {

ozm_engine_c* engine_of(void* internal) { return static_cast<ozm_engine_c*>(internal); }

// A null engine and an engine without a graphics layer both give null, and each caller of graphics
// tests for it before use.
hal_c* graphics(void* internal) { return internal ? engine_of(internal)->hal : nullptr; }

// A resource made by the graphics layer; -1 without one or when it throws.
template <typename F>
int32_t create(void* internal, F&& make) {
    hal_c* hal = graphics(internal);
    // The id from make is narrowed to int32_t; a throw inside the guard becomes -1, the same
    // result as having no layer.
    return hal ? sdk_guarded(int32_t(-1), [&] { return int32_t(make(*hal)); }) : -1;
}

// The enum values count from 0, the graphics layer's codes from 1; fills
// beyond solid stay solid.
int32_t cull_code(OZMSDK_CULL_MODE cull) { return int32_t(cull) + 1; }
// The first cull mode, 0, becomes code 1. Any fill mode at or past OZMSDK_FILL_SOLID maps to
// HAL_FILL_SOLID, and each other mode maps to its value plus 1.
int32_t fill_code(OZMSDK_FILL_MODE fill) { return fill >= OZMSDK_FILL_SOLID ? HAL_FILL_SOLID : int32_t(fill) + 1; }

// One Direct3D 9 draw from the caller's memory: floats_per_vertex floats a
// vertex, the primitives the caller's count of floats gives.
bool immediate(void* internal, int32_t kind, int32_t floats_per_vertex, int32_t primitives, const void* vertices,
               const unsigned short* indices, int32_t n) {
    ozm_engine_c* engine = engine_of(internal);
    // The engine must be present, set to OZMSDK_HAL_DX9C and hold a graphics layer; otherwise
    // false is returned without drawing.
    if (!engine || engine->params.hal != OZMSDK_HAL_DX9C || !engine->hal) return false;
    // n counts floats, so n / floats_per_vertex is the vertex count and floats_per_vertex * 4 the
    // stride in bytes; for draw_flat with n = 30 that is 6 vertices of 20 bytes.
    return engine->hal->draw_indexed_from_memory(kind, vertices, n / floats_per_vertex, floats_per_vertex * 4, indices,
                                                 primitives);
}

}  // namespace

// sdk_unwrap yields the engine's runtime object; with a null engine internal is null and every
// call returns -1 or false, or does nothing.
ozmsdk_hal_c::ozmsdk_hal_c(ozmsdk_engine_c* engine) { internal = sdk_unwrap<ozm_engine_c>(engine); }

ozmsdk_hal_c::~ozmsdk_hal_c() = default;

// These ask the graphics layer class whether a backend is available, and they need no engine.
bool ozmsdk_hal_c::available_dx10() { return hal_c::available_dx10(); }
bool ozmsdk_hal_c::available_dx9() { return hal_c::available_dx9(); }

int ozmsdk_hal_c::add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                             const char* header) {
    return create(internal, [&](hal_c& hal) { return hal.add_shader(name, vertex, geometry, fragment, header); });
}

int ozmsdk_hal_c::add_shader(const char* file) {
    // A null file name is refused before the layer is reached.
    if (!file) return -1;
    return create(internal, [&](hal_c& hal) { return hal.add_shader_file(file); });
}

int ozmsdk_hal_c::add_vertex_format(const ozmsdk_format_desc_t* elements, int count, int shader) {
    // A null element list or a count that is not positive is refused with -1.
    if (!elements || count <= 0) return -1;
    return create(internal, [&](hal_c& hal) { return hal.add_vertex_format(elements, count, shader); });
}

int ozmsdk_hal_c::add_texture(ozmsdk_img_c* image, bool mips) {
    const img_c* pixels = sdk_unwrap<img_c>(image);
    // An image that does not unwrap gives -1 before the layer is reached.
    if (!pixels) return -1;
    return create(internal, [&](hal_c& hal) { return hal.add_texture(pixels, mips, 0); });
}

int ozmsdk_hal_c::add_render_target(int w, int h, OZMSDK_IMG_FORMAT format) {
    return create(internal, [&](hal_c& hal) { return hal.add_render_target(w, h, format, 0, 0); });
}

int ozmsdk_hal_c::add_render_depth(int w, int h, OZMSDK_IMG_FORMAT format) {
    return create(internal, [&](hal_c& hal) { return hal.add_render_depth(w, h, format, 0, 0); });
}

int ozmsdk_hal_c::add_rasterizer_state(OZMSDK_CULL_MODE cull, OZMSDK_FILL_MODE fill) {
    // The SDK enums are turned into layer codes first; the third argument is always true.
    return create(internal, [&](hal_c& hal) { return hal.add_rasterizer_state(cull_code(cull), fill_code(fill), true); });
}

int ozmsdk_hal_c::add_depth_state(bool test, bool write) {
    // The depth comparison is fixed at less-or-equal; only testing and writing are chosen by the
    // caller.
    return create(internal, [&](hal_c& hal) { return hal.add_depth_state(test, write, HAL_CMP_LESS_EQUAL); });
}

int ozmsdk_hal_c::add_sampler_state(OZMSDK_FILTER filter, OZMSDK_ADDRESS_MODE address) {
    // Every address mode other than wrap clamps, and the same choice applies to all three axes.
    const bool clamp = address != OZMSDK_ADDRESS_WRAP;
    return create(internal, [&](hal_c& hal) { return hal.add_sampler_state(filter, clamp, clamp, clamp, 0); });
}

void ozmsdk_hal_c::del_texture(int texture) {
    if (hal_c* hal = graphics(internal)) hal->del_texture(texture);
}

namespace {

// which points at one member of the layer's defaults, so each getter below names the preset it
// reads; the result is -1 without a layer.
int preset(void* internal, int32_t hal_default_states_t::*which) {
    hal_c* hal = graphics(internal);
    return hal ? hal->defaults.*which : -1;
}

}  // namespace

int ozmsdk_hal_c::smp_nearst_c() { return preset(internal, &hal_default_states_t::smp_nearst_c); }
int ozmsdk_hal_c::smp_linear_c() { return preset(internal, &hal_default_states_t::smp_linear_c); }
int ozmsdk_hal_c::smp_bilinr_c() { return preset(internal, &hal_default_states_t::smp_bilinr_c); }
int ozmsdk_hal_c::smp_trlinr_c() { return preset(internal, &hal_default_states_t::smp_trlinr_c); }
int ozmsdk_hal_c::smp_nearst_w() { return preset(internal, &hal_default_states_t::smp_nearst_w); }
int ozmsdk_hal_c::smp_linear_w() { return preset(internal, &hal_default_states_t::smp_linear_w); }
int ozmsdk_hal_c::smp_bilinr_w() { return preset(internal, &hal_default_states_t::smp_bilinr_w); }
int ozmsdk_hal_c::smp_trlinr_w() { return preset(internal, &hal_default_states_t::smp_trlinr_w); }
int ozmsdk_hal_c::bnd_put() { return preset(internal, &hal_default_states_t::bnd_put); }
int ozmsdk_hal_c::bnd_add() { return preset(internal, &hal_default_states_t::bnd_add); }
int ozmsdk_hal_c::bnd_mul() { return preset(internal, &hal_default_states_t::bnd_mul); }
int ozmsdk_hal_c::bnd_bnd() { return preset(internal, &hal_default_states_t::bnd_bnd); }
int ozmsdk_hal_c::ras_cull_none() { return preset(internal, &hal_default_states_t::ras_cull_none); }
int ozmsdk_hal_c::ras_cull_back() { return preset(internal, &hal_default_states_t::ras_cull_back); }
int ozmsdk_hal_c::ras_cull_front() { return preset(internal, &hal_default_states_t::ras_cull_front); }
int ozmsdk_hal_c::dep_no_test() { return preset(internal, &hal_default_states_t::dep_no_test); }
int ozmsdk_hal_c::dep_no_write() { return preset(internal, &hal_default_states_t::dep_no_write); }

// Only stores the id as pending on the layer, as do the other state setters below; nothing is
// drawn or applied here.
void ozmsdk_hal_c::set_shader(int shader) {
    if (hal_c* hal = graphics(internal)) hal->pending_shader = shader;
}
void ozmsdk_hal_c::set_vertex_format(int format) {
    if (hal_c* hal = graphics(internal)) hal->pending_vertex_format = format;
}
void ozmsdk_hal_c::set_blend_state(int blend) {
    if (hal_c* hal = graphics(internal)) hal->pending_blend_state = blend;
}
void ozmsdk_hal_c::set_depth_state(int depth) {
    if (hal_c* hal = graphics(internal)) hal->pending_depth_state = depth;
}
void ozmsdk_hal_c::set_rasterizer_state(int rasterizer) {
    if (hal_c* hal = graphics(internal)) hal->pending_rasterizer_state = rasterizer;
}

void ozmsdk_hal_c::set_texture(const char* name, int texture, int sampler) {
    hal_c* hal = graphics(internal);
    // A null name is ignored.
    if (hal && name) hal->set_texture(name, texture, sampler);
}

namespace {

void constant(void* internal, const char* name, const float* data, int32_t floats) {
    hal_c* hal = graphics(internal);
    // The size passed is in bytes: a 4x4 matrix is 16 floats, which is 64 bytes. A null value
    // makes data null, so nothing is set.
    if (hal && name && data) hal->set_shader_constant(name, data, floats * int32_t(sizeof(float)));
}

}  // namespace

void ozmsdk_hal_c::set_shader_constant_4x4f(const char* name, const ozmsdk_mat4_c* value) {
    constant(internal, name, value ? value->buf() : nullptr, 16);
}
void ozmsdk_hal_c::set_shader_constant_4f(const char* name, const ozmsdk_vec4_c* value) {
    constant(internal, name, value ? value->buf() : nullptr, 4);
}
void ozmsdk_hal_c::set_shader_constant_2f(const char* name, const ozmsdk_vec2_c* value) {
    constant(internal, name, value ? value->buf() : nullptr, 2);
}
// value is the function's own copy, whose address stays valid for the whole call.
void ozmsdk_hal_c::set_shader_constant_1f(const char* name, float value) { constant(internal, name, &value, 1); }

void ozmsdk_hal_c::apply() {
    if (hal_c* hal = graphics(internal)) hal->apply();
}

void ozmsdk_hal_c::reset() {
    // HAL_RESET_ALL is passed every time; the SDK offers no partial reset.
    if (hal_c* hal = graphics(internal)) hal->reset(HAL_RESET_ALL);
}

void ozmsdk_hal_c::clear(bool color, bool depth, const ozmsdk_vec4_c* color_value, float depth_value) {
    // black is static, so the default colour's address outlives the call; a null color_value
    // clears to an all-zero colour.
    static constexpr float black[4] = {0, 0, 0, 0};
    if (hal_c* hal = graphics(internal)) hal->clear(color, depth, color_value ? color_value->buf() : black, depth_value);
}

void ozmsdk_hal_c::change_render_target(int target, int depth) {
    // The single target is wrapped in a one-element array, and the last argument is always null.
    const int32_t targets[1] = {target};
    if (hal_c* hal = graphics(internal)) hal->change_render_target(targets, 1, depth, nullptr);
}

void ozmsdk_hal_c::change_to_main_target() {
    if (hal_c* hal = graphics(internal)) hal->change_to_main_target();
}

void ozmsdk_hal_c::set_hud_projection(int x0, int y0, int x1, int y1) {
    if (hal_c* hal = graphics(internal)) hal->set_hud_projection(x0, y0, x1, y1);
}

void ozmsdk_hal_c::draw_plain(OZMSDK_PRIMITIVES kind, const ozmsdk_vec2_c* points, int n, int blend, int depth,
                              const ozmsdk_vec4_c* color) {
    hal_c* hal = graphics(internal);
    // Null points are ignored; a null color reaches the layer as null.
    if (hal && points) hal->draw_plain(kind, points->buf(), n, blend, depth, color ? color->buf() : nullptr);
}

void ozmsdk_hal_c::draw_textured(OZMSDK_PRIMITIVES kind, const ozmsdk_hal_vt_t* vertices, int n, int texture,
                                 int sampler, int blend, int depth, const ozmsdk_vec4_c* color) {
    hal_c* hal = graphics(internal);
    if (hal && vertices)
        hal->draw_textured(kind, vertices, n, texture, sampler, blend, depth, color ? color->buf() : nullptr);
}

bool ozmsdk_hal_c::draw_none(const void* vertices, const unsigned short* indices, int n) {
    // Line lists use 3 floats a vertex and two vertices a line, hence n / 6 lines: n = 12 draws 2.
    return immediate(internal, OZMSDK_PRIM_LINE_LIST, 3, n / 6, vertices, indices, n);
}
bool ozmsdk_hal_c::draw_flat(const void* vertices, const unsigned short* indices, int n) {
    // Triangle lists use three vertices a triangle, so the divisor is three vertices' worth of
    // floats: 15, 24 and 42 for 5, 8 and 14 floats a vertex.
    return immediate(internal, OZMSDK_PRIM_TRIANGLE_LIST, 5, n / 15, vertices, indices, n);
}
bool ozmsdk_hal_c::draw_linear(const void* vertices, const unsigned short* indices, int n) {
    return immediate(internal, OZMSDK_PRIM_TRIANGLE_STRIP, 6, n / 18 - 2, vertices, indices, n);
}
bool ozmsdk_hal_c::draw_normal(const void* vertices, const unsigned short* indices, int n) {
    return immediate(internal, OZMSDK_PRIM_TRIANGLE_LIST, 8, n / 24, vertices, indices, n);
}
bool ozmsdk_hal_c::draw_normal2(const void* vertices, const unsigned short* indices, int n) {
    return immediate(internal, OZMSDK_PRIM_TRIANGLE_LIST, 14, n / 42, vertices, indices, n);
}

bool ozmsdk_hal_c::grab_texture(ozmsdk_img_c* image, int target) {
    ozm_engine_c* engine = engine_of(internal);
    img_c* pixels = sdk_unwrap<img_c>(image);
    // Reading works only under the DX9C layer; a null image or a missing engine or layer returns
    // false, and a throw while reading does too.
    if (!engine || engine->params.hal != OZMSDK_HAL_DX9C || !engine->hal || !pixels) return false;
    return sdk_guarded(false, [&] { return engine->hal->read_target(target, *pixels); });
}
