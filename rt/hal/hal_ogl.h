/*
 * Declares hal_ogl_c, a hal_c whose overrides all live in hal_ogl.cpp and ignore their arguments.
 * The class adds no fields, so an instance carries only the state of hal_c. Base members that are
 * not overridden, such as apply and the default states, keep working on it; the tests expect apply
 * to count while draw counts nothing. The parameter names tell what callers pass to a real back
 * end, but here none of them is read.
 */
#pragma once
// The OpenGL back end exists in name only: it accepts every call, creates
// nothing and draws nothing, so that the engine can run its whole frame
// loop (sections, console, timing, input) without a graphics device. Every
// creator hands out handle 0, which must not be relied on. No OpenGL
// library is used.

#include "rt/hal/hal.h"

class hal_ogl_c : public hal_c {
public:
    void reset(int32_t mask) override;
    void reset_device_state() override;
    // rgba and depth_value are never read, so any pointer may be passed, null included.
    void clear(bool color, bool depth, const float rgba[4], float depth_value) override;
    int32_t create_texture(img_c* image, int32_t flags) override;
    void del_texture(int32_t handle) override;
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override;
    int32_t add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples,
                              int32_t flags) override;
    int32_t add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override;
    // elements is not read, so count may be anything, 0 included, and shader may name no real
    // shader.
    int32_t add_vertex_format(const ozmsdk_format_desc_t* elements, int32_t count, int32_t shader) override;
    int32_t add_vertex_buffer(int32_t bytes, int32_t kind, const void* data) override;
    int32_t add_index_buffer(int32_t count, int32_t index_size, int32_t kind, const void* data) override;
    int32_t add_sampler_state(int32_t filter, bool clamp_u, bool clamp_v, bool clamp_w, int32_t extra) override;
    int32_t add_blend_state(int32_t source, int32_t destination, int32_t operation, int32_t write_mask) override;
    int32_t add_depth_state(bool test, bool write, int32_t comparison) override;
    int32_t add_rasterizer_state(int32_t cull, int32_t fill, bool multisample) override;
    void set_texture(const char* name, int32_t texture, int32_t sampler) override;
    void bind_textures() override;
    void bind_samplers() override;
    void set_shader_constant(const char* name, const void* data, int32_t bytes) override;
    void flush_constants() override;
    void change_to_main_target() override;
    // Neither the targets nor the faces array is read, so count need not match their length.
    void change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) override;
    void bind_shader(int32_t handle) override;
    void bind_vertex_format(int32_t handle) override;
    // offset is 64 bits wide but ignored, so values past any buffer size are accepted.
    void bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) override;
    void bind_index_buffer(int32_t handle) override;
    void bind_blend_state(int32_t handle) override;
    void bind_depth_state(int32_t handle) override;
    void bind_rasterizer_state(int32_t handle) override;
    // The vertex pointer is not dereferenced, so count and stride are not checked against it.
    void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) override;
    void draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) override;
    void draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t first_vertex,
                      int32_t vertex_count) override;
    void draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                    const float* rgba) override;
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                       int32_t sampler, int32_t blend, int32_t depth, const float* rgba) override;
    const char* shader_name(int32_t handle) override;
    // Every count 0: nothing is ever created.
    void stats_text(char* out, size_t size) override;
};
