/*
 * Gives each hal_c override of the null OpenGL back end a body that does nothing. Creators return
 * 0, binders, setters and draws return at once, and shader_name returns nullptr. The only output
 * is stats_text, which formats nine zero counts through hal_format_stats. No state is kept, so
 * calls may come in any order and any number of times.
 */
#include "rt/hal/hal_ogl.h"

// Resets change no state either: there is no device whose state they track.
void hal_ogl_c::reset(int32_t) {}
void hal_ogl_c::reset_device_state() {}
void hal_ogl_c::clear(bool, bool, const float*, float) {}
// The image and flags are never read, so a null image is accepted here, and no texture exists
// behind the 0 returned.
int32_t hal_ogl_c::create_texture(img_c*, int32_t) { return 0; }
void hal_ogl_c::del_texture(int32_t) {}
int32_t hal_ogl_c::add_shader(const char*, const char*, const char*, const char*, const char*) { return 0; }
int32_t hal_ogl_c::add_render_target(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t hal_ogl_c::add_render_depth(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t hal_ogl_c::add_vertex_format(const ozmsdk_format_desc_t*, int32_t, int32_t) { return 0; }
int32_t hal_ogl_c::add_vertex_buffer(int32_t, int32_t, const void*) { return 0; }
int32_t hal_ogl_c::add_index_buffer(int32_t, int32_t, int32_t, const void*) { return 0; }
int32_t hal_ogl_c::add_sampler_state(int32_t, bool, bool, bool, int32_t) { return 0; }
int32_t hal_ogl_c::add_blend_state(int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t hal_ogl_c::add_depth_state(bool, bool, int32_t) { return 0; }
int32_t hal_ogl_c::add_rasterizer_state(int32_t, int32_t, bool) { return 0; }
void hal_ogl_c::set_texture(const char*, int32_t, int32_t) {}
void hal_ogl_c::bind_textures() {}
void hal_ogl_c::bind_samplers() {}
void hal_ogl_c::set_shader_constant(const char*, const void*, int32_t) {}
void hal_ogl_c::flush_constants() {}
void hal_ogl_c::change_to_main_target() {}
void hal_ogl_c::change_render_target(const int32_t*, int32_t, int32_t, const int32_t*) {}
void hal_ogl_c::bind_shader(int32_t) {}
void hal_ogl_c::bind_vertex_format(int32_t) {}
void hal_ogl_c::bind_vertex_buffer(int32_t, int32_t, uint64_t) {}
void hal_ogl_c::bind_index_buffer(int32_t) {}
void hal_ogl_c::bind_blend_state(int32_t) {}
void hal_ogl_c::bind_depth_state(int32_t) {}
void hal_ogl_c::bind_rasterizer_state(int32_t) {}
void hal_ogl_c::draw_from_memory(int32_t, const void*, int32_t, int32_t) {}
// This draw leaves the base counters alone: the test expects draw_calls to still be 0 after it.
void hal_ogl_c::draw(int32_t, int32_t, int32_t) {}
void hal_ogl_c::draw_indexed(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void hal_ogl_c::draw_plain(int32_t, const float*, int32_t, int32_t, int32_t, const float*) {}
void hal_ogl_c::draw_textured(int32_t, const ozmsdk_hal_vt_t*, int32_t, int32_t, int32_t, int32_t, int32_t,
                              const float*) {}
// Gives nullptr for every handle, 0 included, so a caller that prints the name must check it
// first.
const char* hal_ogl_c::shader_name(int32_t) { return nullptr; }

void hal_ogl_c::stats_text(char* out, size_t size) {
    // Nine zeros, one per count label; the test expects "TX: 0 SH: 0 VB: 0 IB: 0 VF: 0 SS: 0 BS: 0
    // DS: 0 RS: 0".
    const int32_t none[9] = {};
    hal_format_stats(out, size, none);
}
