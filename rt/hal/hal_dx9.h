#pragma once
// The Direct3D 9 back end. Shaders are HLSL texts compiled at run time with
// D3DX; their named constants live in two shadow register files that
// mirror the device's, so a flush uploads one contiguous range per stage
// and a value that did not change is never sent again. Every render and
// sampler state is compared with what the device already has before it is
// sent. The device belongs to the window (hal_wnd_dx9_c), which creates
// this back end after the device and deletes it before releasing it.

#include <d3d9.h>

#include <d3dx9shader.h>

#include <string>
#include <vector>

#include "rt/hal/hal.h"

constexpr int32_t hal_dx9_units = 16;
constexpr int32_t hal_dx9_vertex_registers = 256;
constexpr int32_t hal_dx9_pixel_registers = 224;

// A texture uploaded from an image, or a render or depth target. Targets
// keep their surfaces (six for a cube target); a depth-stencil target has
// a surface and no texture.
struct hal_dx9_texture_t {
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DSurface9* surfaces[6] = {};
    int32_t surface_count = 0;
    int64_t bytes = 0;
    int32_t width = 0, height = 0;
    int32_t flags = 0;  // bit 0: cube map
    DWORD usage = 0;
    int32_t format = 0;  // OZMSDK_IMG_FORMAT, or a depth format
    bool has_mips = false;
};

struct hal_dx9_constant_t {
    std::string name;
    int32_t vertex_register = -1;  // -1: not in the vertex stage
    int32_t pixel_register = -1;
};

struct hal_dx9_sampler_t {
    std::string name;
    int32_t unit = 0;
};

struct hal_dx9_shader_t {
    std::string name;
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ID3DXConstantTable* vertex_table = nullptr;
    ID3DXConstantTable* pixel_table = nullptr;
    std::vector<hal_dx9_constant_t> constants;  // sorted by name
    std::vector<hal_dx9_sampler_t> samplers;    // sorted by name
};

struct hal_dx9_vertex_buffer_t {
    IDirect3DVertexBuffer9* buffer = nullptr;
    int32_t bytes = 0;
    DWORD usage = 0;
};

struct hal_dx9_index_buffer_t {
    IDirect3DIndexBuffer9* buffer = nullptr;
    int32_t count = 0;
    int32_t index_size = 0;
    DWORD usage = 0;
};

struct hal_dx9_vertex_format_t {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    int32_t stride[hal_max_streams] = {};
};

// Direct3D codes.
struct hal_dx9_sampler_state_t {
    DWORD min_filter = D3DTEXF_POINT, mag_filter = D3DTEXF_POINT, mip_filter = D3DTEXF_NONE;
    DWORD address_u = D3DTADDRESS_WRAP, address_v = D3DTADDRESS_WRAP, address_w = D3DTADDRESS_WRAP;
    int32_t extra = 0;  // kept, never sent
};

struct hal_dx9_blend_state_t {
    DWORD enable = FALSE, source = D3DBLEND_ONE, destination = D3DBLEND_ZERO, operation = D3DBLENDOP_ADD,
          write_mask = 15;
};

struct hal_dx9_depth_state_t {
    DWORD test = TRUE, write = TRUE, comparison = D3DCMP_LESS;
};

struct hal_dx9_rasterizer_state_t {
    DWORD cull = D3DCULL_NONE, fill = D3DFILL_SOLID, multisample = TRUE;
};

// Device pixel format of an OZMSDK_IMG_FORMAT or depth format; unknown for
// formats the device cannot hold.
D3DFORMAT hal_dx9_format(int32_t format);

class hal_dx9_c : public hal_c {
public:
    // Takes the device's main surfaces and limits; the device is borrowed.
    hal_dx9_c(IDirect3DDevice9* device, const D3DCAPS9& caps);
    ~hal_dx9_c() override;

    void reset(int32_t mask) override;
    void reset_device_state() override;
    void clear(bool color, bool depth, const float rgba[4], float depth_value) override;
    // Rows are copied one by one with the device's pitch.
    int32_t create_texture(img_c* image, int32_t flags) override;
    void del_texture(int32_t handle) override;
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override;
    int32_t add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples,
                              int32_t flags) override;
    int32_t add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override;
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
    void change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) override;
    void bind_shader(int32_t handle) override;
    void bind_vertex_format(int32_t handle) override;
    void bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) override;
    void bind_index_buffer(int32_t handle) override;
    void bind_blend_state(int32_t handle) override;
    void bind_depth_state(int32_t handle) override;
    void bind_rasterizer_state(int32_t handle) override;
    void draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) override;
    void draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) override;
    void draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t first_vertex,
                      int32_t vertex_count) override;
    // Draw nothing when the built-in shader cannot be compiled here.
    void draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                    const float* rgba) override;
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                       int32_t sampler, int32_t blend, int32_t depth, const float* rgba) override;
    bool draw_indexed_from_memory(int32_t kind, const void* vertices, int32_t vertex_count, int32_t stride,
                                  const uint16_t* indices, int32_t primitives) override;
    // Through a system-memory copy in 32-bit BGRA, read with the pitch the
    // surface reports.
    bool read_target(int32_t target, img_c& image) override;
    const char* shader_name(int32_t handle) override;
    void stats_text(char* out, size_t size) override;

    // Called by the window on every resize: releases the targets, the
    // updatable buffers and the main surfaces, resets the device, takes the
    // main surfaces again, restores the fixed device states and recreates
    // the targets and the buffers (whose contents are lost). False when the
    // device or its main surfaces cannot be had; the back end then has no
    // main surfaces until a later reset succeeds.
    bool reset_device(D3DPRESENT_PARAMETERS* parameters);

    IDirect3DDevice9* device;
    IDirect3DSurface9* main_color = nullptr;
    IDirect3DSurface9* main_depth = nullptr;

    int32_t current_texture[hal_dx9_units], pending_texture[hal_dx9_units];
    int32_t current_sampler[hal_dx9_units], pending_sampler[hal_dx9_units];

    // What the device has: render states, then the constant registers with
    // the ranges changed since the last flush ([first, end), empty when
    // first >= end).
    hal_dx9_blend_state_t blend_shadow;
    hal_dx9_depth_state_t depth_shadow;
    hal_dx9_rasterizer_state_t rasterizer_shadow;
    float vertex_constants[hal_dx9_vertex_registers][4];
    float pixel_constants[hal_dx9_pixel_registers][4];
    int32_t vertex_dirty_first = hal_dx9_vertex_registers, vertex_dirty_end = -1;
    int32_t pixel_dirty_first = hal_dx9_pixel_registers, pixel_dirty_end = -1;

    // The 2-D drawing objects, made on first use.
    int32_t plain_shader = -1, plain_format = -1;
    int32_t textured_shader = -1, textured_format = -1;

    std::vector<hal_dx9_texture_t> textures;
    std::vector<hal_dx9_shader_t> shaders;
    std::vector<hal_dx9_vertex_buffer_t> vertex_buffers;
    std::vector<hal_dx9_index_buffer_t> index_buffers;
    std::vector<hal_dx9_vertex_format_t> vertex_formats;
    std::vector<hal_dx9_sampler_state_t> sampler_states;
    std::vector<hal_dx9_blend_state_t> blend_states;
    std::vector<hal_dx9_depth_state_t> depth_states;
    std::vector<hal_dx9_rasterizer_state_t> rasterizer_states;

private:
    void set_device_defaults();
    bool take_main_surfaces();
    void release_main_surfaces();
    bool create_target(hal_dx9_texture_t& target);
    void release_texture(hal_dx9_texture_t& record);
    // The built-in 2-D shader and format; false when this device's compiler
    // cannot make the shader (tried once).
    bool builtin(int32_t& shader, int32_t& format, bool& tried, const char* name, const char* vertex,
                 const char* fragment, int32_t elements);
    void set_render_state(D3DRENDERSTATETYPE state, DWORD& shadow, DWORD value);
    hal_dx9_shader_t* pending_shader_record();
    // A draw from memory leaves the device's stream 0 empty (and, when
    // indexed, its index buffer): the next bind must send them again.
    void forget_memory_streams(bool indexed);

    bool plain_tried = false, textured_tried = false;
};
