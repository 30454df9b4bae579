#pragma once
// The running engine's graphics layer. Resources and states are int
// handles, -1 for none or failure; drawing sets the pending state (shader,
// vertex format, blend, depth, rasterizer, named constants and textures of
// the pending shader), applies it and draws. The handle borrows the engine
// of the ozmsdk_engine_c it is made from, so it is made once that engine
// exists (in init or a section callback) and used on the engine's thread
// until the engine goes.

#include "ozmsdk_enums.h"
#include "ozmsdk_wrapper.h"
#include "rt/math/mat4.h"
#include "rt/math/vec.h"

class ozmsdk_engine_c;
class ozmsdk_img_c;

class OZMSDK_API ozmsdk_hal_c : public ozmsdk_wrapper_c {
public:
    explicit ozmsdk_hal_c(ozmsdk_engine_c* engine);
    ~ozmsdk_hal_c() override;

    // Whether "d3d10.dll" and "dxgi.dll", or "d3d9.dll" and "d3dx9_35.dll",
    // can be loaded; usable before any engine exists.
    static bool available_dx10();
    static bool available_dx9();

    // Each stage compiles from the back end's define line, the header when
    // given and the stage's text; -1 without a vertex and a fragment text.
    int add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                   const char* header);
    // A text file with the stages after "// Vertex Shader //", "// Geometry
    // Shader //" and "// Fragment Shader //".
    int add_shader(const char* file);
    // Direct3D 10 matches the shader's vertex input; Direct3D 9 ignores it.
    int add_vertex_format(const ozmsdk_format_desc_t* elements, int count, int shader);
    int add_texture(ozmsdk_img_c* image, bool mips);
    int add_render_target(int w, int h, OZMSDK_IMG_FORMAT format);
    // Formats 23 and 24: 16-bit and 24-bit depth.
    int add_render_depth(int w, int h, OZMSDK_IMG_FORMAT format);
    int add_rasterizer_state(OZMSDK_CULL_MODE cull, OZMSDK_FILL_MODE fill);
    // Compares less-or-equal.
    int add_depth_state(bool test, bool write);
    int add_sampler_state(OZMSDK_FILTER filter, OZMSDK_ADDRESS_MODE address);
    void del_texture(int texture);

    // The states made with the device: samplers of the four filters, clamped
    // (_c) or wrapped (_w); blends replace, add, multiply and alpha; solid
    // rasterizers without culling and culling back or front faces; depth
    // without test and write, and tested without write.
    int smp_nearst_c();
    int smp_linear_c();
    int smp_bilinr_c();
    int smp_trlinr_c();
    int smp_nearst_w();
    int smp_linear_w();
    int smp_bilinr_w();
    int smp_trlinr_w();
    int bnd_put();
    int bnd_add();
    int bnd_mul();
    int bnd_bnd();
    int ras_cull_none();
    int ras_cull_back();
    int ras_cull_front();
    int dep_no_test();
    int dep_no_write();

    void set_shader(int shader);
    void set_vertex_format(int format);
    void set_blend_state(int blend);
    void set_depth_state(int depth);
    void set_rasterizer_state(int rasterizer);
    // Names the pending shader does not have are ignored.
    void set_texture(const char* name, int texture, int sampler);
    void set_shader_constant_4x4f(const char* name, const ozmsdk_mat4_c* value);
    void set_shader_constant_4f(const char* name, const ozmsdk_vec4_c* value);
    void set_shader_constant_2f(const char* name, const ozmsdk_vec2_c* value);
    void set_shader_constant_1f(const char* name, float value);
    void apply();
    // Forgets what the device has bound, so that the next apply sets all.
    void reset();
    // Null colour: black.
    void clear(bool color, bool depth, const ozmsdk_vec4_c* color_value, float depth_value);
    // depth: a depth target, -1 none, -2 the window's own.
    void change_render_target(int target, int depth);
    void change_to_main_target();

    // The 2-D projection of draw_plain and draw_textured: (x0, y0, x1, y1)
    // = (0, 0, w, h) maps pixels, y downwards, onto the whole target.
    void set_hud_projection(int x0, int y0, int x1, int y1);
    // Both draw with built-in shaders and their own state; a client sets its
    // own state again before its next draw. Null colour: opaque white.
    void draw_plain(OZMSDK_PRIMITIVES kind, const ozmsdk_vec2_c* points, int n, int blend, int depth,
                    const ozmsdk_vec4_c* color);
    void draw_textured(OZMSDK_PRIMITIVES kind, const ozmsdk_hal_vt_t* vertices, int n, int texture, int sampler,
                       int blend, int depth, const ozmsdk_vec4_c* color);

    // Direct3D 9 only: one indexed draw from the caller's memory (16-bit
    // indices) with the state the device has; n counts the floats of the
    // vertex array. Line list of 12-byte vertices, triangle list of 20-byte,
    // triangle strip of 24-byte, triangle lists of 32-byte and 56-byte
    // vertices. Each draws nothing and answers false unless the engine
    // runs Direct3D 9.
    bool draw_none(const void* vertices, const unsigned short* indices, int n);
    bool draw_flat(const void* vertices, const unsigned short* indices, int n);
    bool draw_linear(const void* vertices, const unsigned short* indices, int n);
    bool draw_normal(const void* vertices, const unsigned short* indices, int n);
    bool draw_normal2(const void* vertices, const unsigned short* indices, int n);
    // Direct3D 9 only: the 32-bit colour target's pixels into the image as
    // RGB8; false, the image unchanged, otherwise.
    bool grab_texture(ozmsdk_img_c* image, int target);
};
