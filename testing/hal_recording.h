#pragma once
// Test support: a graphics back end without a device that writes every
// call reaching the device, in order, as one text line each, so that tests
// of the engine and the SDK can check what they send through hal_c (the
// shader compilers of the test machine cannot compile every shader).
// Binds are recorded only when they change what is bound, as a real back
// end reaches its device; constants and textures when a shader is pending.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "rt/hal/hal.h"

class hal_recording_c : public hal_c {
public:
    // Kinds of resource, in the order of the statistics line.
    enum { textures, shaders, vertex_buffers, index_buffers, vertex_formats, samplers, blends, depths, rasterizers };

    std::vector<std::string> calls;
    std::vector<std::string> shader_names;
    int32_t created[9] = {};

    hal_recording_c() { reset_device_state(); }

    void clear(bool color, bool depth, const float rgba[4], float depth_value) override {
        record("clear %d %d %g %g %g %g %g", color, depth, rgba[0], rgba[1], rgba[2], rgba[3], depth_value);
    }
    // Refuses what every device refuses: no image, no texels, no size.
    int32_t create_texture(img_c* image, int32_t flags) override {
        if (!image || !image->buf() || image->width <= 0 || image->height <= 0 || image->mip_count < 1) {
            record("create_texture -1");
            return -1;
        }
        int32_t h = created[textures]++;
        record("create_texture %d %dx%d format %d mips %d flags %d", h, image->width, image->height, image->format,
               image->mip_count, flags);
        return h;
    }
    void del_texture(int32_t handle) override { record("del_texture %d", handle); }
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override {
        if (!vertex && !fragment) {
            record("add_shader -1 %s", name);
            return -1;
        }
        int32_t h = created[shaders]++;
        shader_names.emplace_back(name);
        record("add_shader %d %s%s%s%s%s", h, name, header ? " header" : "", vertex ? " vertex" : "",
               geometry ? " geometry" : "", fragment ? " fragment" : "");
        return h;
    }
    int32_t add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override {
        int32_t h = created[textures]++;
        record("add_render_target %d %dx%d format %d samples %d flags %d", h, width, height, format, samples, flags);
        return h;
    }
    int32_t add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override {
        int32_t h = created[textures]++;
        record("add_render_depth %d %dx%d format %d samples %d flags %d", h, width, height, format, samples, flags);
        return h;
    }
    int32_t add_vertex_format(const ozmsdk_format_desc_t* elements, int32_t count, int32_t shader) override {
        int32_t h = created[vertex_formats]++;
        std::string text;
        for (int32_t i = 0; i < count; ++i) {
            const ozmsdk_format_desc_t& e = elements[i];
            text += format(" %d/%d/%d/%d", e.stream, e.usage, e.type, e.count);
        }
        record("add_vertex_format %d shader %d:%s", h, shader, text.c_str());
        return h;
    }
    int32_t add_vertex_buffer(int32_t bytes, int32_t kind, const void*) override {
        int32_t h = created[vertex_buffers]++;
        record("add_vertex_buffer %d bytes %d kind %d", h, bytes, kind);
        return h;
    }
    int32_t add_index_buffer(int32_t count, int32_t index_size, int32_t kind, const void*) override {
        int32_t h = created[index_buffers]++;
        record("add_index_buffer %d count %d size %d kind %d", h, count, index_size, kind);
        return h;
    }
    int32_t add_sampler_state(int32_t filter, bool clamp_u, bool clamp_v, bool clamp_w, int32_t extra) override {
        int32_t h = created[samplers]++;
        record("add_sampler_state %d filter %d clamp %d%d%d extra %d", h, filter, clamp_u, clamp_v, clamp_w, extra);
        return h;
    }
    int32_t add_blend_state(int32_t source, int32_t destination, int32_t operation, int32_t write_mask) override {
        int32_t h = created[blends]++;
        record("add_blend_state %d %d %d op %d mask %d", h, source, destination, operation, write_mask);
        return h;
    }
    int32_t add_depth_state(bool test, bool write, int32_t comparison) override {
        int32_t h = created[depths]++;
        record("add_depth_state %d test %d write %d cmp %d", h, test, write, comparison);
        return h;
    }
    int32_t add_rasterizer_state(int32_t cull, int32_t fill, bool multisample) override {
        int32_t h = created[rasterizers]++;
        record("add_rasterizer_state %d cull %d fill %d msaa %d", h, cull, fill, multisample);
        return h;
    }
    void set_texture(const char* name, int32_t texture, int32_t sampler) override {
        if (pending_shader >= 0) record("texture %s %d %d", name, texture, sampler);
    }
    void bind_textures() override {}
    void bind_samplers() override {}
    // The values as floats, which every constant of the engine's shaders is.
    void set_shader_constant(const char* name, const void* data, int32_t bytes) override {
        if (pending_shader < 0) return;
        std::string text = "constant " + std::string(name);
        const float* values = static_cast<const float*>(data);
        for (int32_t i = 0; i < bytes / 4; ++i) text += format(" %g", values[i]);
        calls.push_back(text);
    }
    void flush_constants() override {}
    void change_to_main_target() override { record("change_to_main_target"); }
    void change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) override {
        std::string text = "change_render_target";
        for (int32_t i = 0; i < count; ++i) text += format(" %d/%d", targets[i], faces ? faces[i] : 0);
        calls.push_back(text + format(" depth %d", depth));
    }
    void bind_shader(int32_t handle) override {
        if (handle != current_shader) record("shader %d", handle);
        current_shader = handle;
        count_shader(handle);
    }
    void bind_vertex_format(int32_t handle) override { bind("vertex_format", current_vertex_format, handle); }
    void bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) override {
        if (handle != current_vertex_buffer[stream] || offset != current_offset[stream]) {
            record("vertex_buffer %d %d %llu", stream, handle, static_cast<unsigned long long>(offset));
        }
        current_vertex_buffer[stream] = handle;
        current_offset[stream] = offset;
    }
    void bind_index_buffer(int32_t handle) override { bind("index_buffer", current_index_buffer, handle); }
    void bind_blend_state(int32_t handle) override { bind("blend_state", current_blend_state, handle); }
    void bind_depth_state(int32_t handle) override { bind("depth_state", current_depth_state, handle); }
    void bind_rasterizer_state(int32_t handle) override { bind("rasterizer_state", current_rasterizer_state, handle); }
    void draw_from_memory(int32_t kind, const void*, int32_t count, int32_t stride) override {
        record("draw_from_memory %d count %d stride %d", kind, count, stride);
        count_draw(hal_primitive_count(kind, count));
    }
    // Stands for a back end that draws from memory (Direct3D 9's).
    bool draw_indexed_from_memory(int32_t kind, const void*, int32_t vertex_count, int32_t stride, const uint16_t*,
                                  int32_t primitives) override {
        record("draw_indexed_from_memory %d vertices %d stride %d primitives %d", kind, vertex_count, stride,
               primitives);
        count_draw(primitives);
        return true;
    }
    void draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) override {
        record("draw %d first %d count %d", kind, first_vertex, vertex_count);
        count_draw(hal_primitive_count(kind, vertex_count));
    }
    void draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t first_vertex,
                      int32_t vertex_count) override {
        record("draw_indexed %d first %d count %d vertices %d+%d", kind, first_index, index_count, first_vertex,
               vertex_count);
        count_draw(hal_primitive_count(kind, index_count));
    }
    void draw_plain(int32_t kind, const float*, int32_t count, int32_t blend, int32_t depth,
                    const float* rgba) override {
        const float white[4] = {1, 1, 1, 1};
        const float* c = rgba ? rgba : white;
        record("draw_plain %d count %d blend %d depth %d color %g %g %g %g", kind, count, blend, depth, c[0], c[1],
               c[2], c[3]);
        count_draw(hal_primitive_count(kind, count));
    }
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t*, int32_t count, int32_t texture, int32_t sampler,
                       int32_t blend, int32_t depth, const float* rgba) override {
        const float white[4] = {1, 1, 1, 1};
        const float* c = rgba ? rgba : white;
        record("draw_textured %d count %d texture %d sampler %d blend %d depth %d color %g %g %g %g", kind, count,
               texture, sampler, blend, depth, c[0], c[1], c[2], c[3]);
        count_draw(hal_primitive_count(kind, count));
    }
    const char* shader_name(int32_t handle) override {
        return handle >= 0 && size_t(handle) < shader_names.size() ? shader_names[size_t(handle)].c_str() : nullptr;
    }
    void stats_text(char* out, size_t size) override { hal_format_stats(out, size, created); }

private:
    static std::string format(const char* pattern, ...) {
        char text[512];
        va_list args;
        va_start(args, pattern);
        std::vsnprintf(text, sizeof text, pattern, args);
        va_end(args);
        return text;
    }
    void record(const char* pattern, ...) {
        char text[512];
        va_list args;
        va_start(args, pattern);
        std::vsnprintf(text, sizeof text, pattern, args);
        va_end(args);
        calls.emplace_back(text);
    }
    void bind(const char* what, int32_t& current, int32_t handle) {
        if (handle != current) record("%s %d", what, handle);
        current = handle;
    }
};
