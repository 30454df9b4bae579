#pragma once
// The Direct3D 10 back end. Direct3D 10 has immutable state objects,
// constant buffers and separate resource views; the back end keeps the
// handle model of hal_c on top of them: every state handle is a device
// state object, named constants live in per-stage constant buffers mirrored
// in memory and uploaded once per flush when they changed, and textures and
// samplers are bound per shader stage (vertex, geometry, pixel) as one
// contiguous range of slots per stage. The 2-D and memory draws share one
// dynamic vertex buffer that is appended to and discarded only when full.
// The device and the main views belong to the window (hal_wnd_dx10_c).

#include <d3d10.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rt/hal/hal.h"
#include "rt/hal/vertex_semantics.h"

class trace_c;

constexpr int32_t hal_dx10_stages = 3;  // vertex, geometry, pixel
constexpr int32_t hal_dx10_slots = 16;  // texture and sampler slots per stage
constexpr uint32_t hal_dx10_ring_bytes = 65536;

// A texture or render target with its views; members are null when absent
// or deleted.
struct hal_dx10_texture_t {
    ID3D10Resource* resource = nullptr;
    ID3D10ShaderResourceView* srv = nullptr;
    ID3D10RenderTargetView* rtv = nullptr;
    ID3D10DepthStencilView* dsv = nullptr;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;  // of the resource
    DXGI_FORMAT srv_format = DXGI_FORMAT_UNKNOWN, rtv_format = DXGI_FORMAT_UNKNOWN,
                dsv_format = DXGI_FORMAT_UNKNOWN;
    int64_t bytes = 0;  // all levels
    int32_t width = 0, height = 0;
};

// A named constant: where it lives in each stage's constant buffers.
struct hal_dx10_constant_t {
    std::string name;
    int32_t buffer[hal_dx10_stages] = {-1, -1, -1};  // -1: the stage does not use it
    uint32_t offset[hal_dx10_stages] = {};
    uint32_t size[hal_dx10_stages] = {};
};

// A named texture or sampler input: its slot in each stage.
struct hal_dx10_input_t {
    std::string name;
    int32_t slot[hal_dx10_stages] = {-1, -1, -1};
};

struct hal_dx10_stage_buffers_t {
    std::vector<ID3D10Buffer*> buffers;
    std::vector<std::vector<uint8_t>> copies;  // what the next flush uploads
    std::vector<bool> dirty;
};

struct hal_dx10_shader_t {
    std::string name;
    ID3D10VertexShader* vertex = nullptr;
    ID3D10GeometryShader* geometry = nullptr;
    ID3D10PixelShader* pixel = nullptr;
    ID3D10Blob* signature = nullptr;  // the vertex stage's code, whose input signature layouts match
    std::vector<vertex_semantic_t> inputs;  // of the vertex stage
    hal_dx10_stage_buffers_t stages[hal_dx10_stages];
    std::vector<hal_dx10_constant_t> constants;  // sorted by name, byte-wise
    std::vector<hal_dx10_input_t> textures;      // sorted by name
    std::vector<hal_dx10_input_t> samplers;      // sorted by name
};

struct hal_dx10_vertex_format_t {
    ID3D10InputLayout* layout = nullptr;
    uint32_t strides[hal_max_streams] = {};
    std::vector<vertex_semantic_t> semantics;
};

struct hal_dx10_index_buffer_t {
    ID3D10Buffer* buffer = nullptr;
    int32_t count = 0;
    int32_t index_size = 0;
};

class hal_dx10_c : public hal_c {
public:
    // The device stays the window's; log (optional) hears of memory draws
    // the ring cannot take.
    explicit hal_dx10_c(ID3D10Device* device, trace_c* log = nullptr);
    ~hal_dx10_c() override;

    // The window's back-buffer and depth views, replaced on every resize.
    void set_main_views(ID3D10RenderTargetView* render, ID3D10DepthStencilView* depth);

    void reset(int32_t mask) override;
    void reset_device_state() override;
    void clear(bool color, bool depth, const float rgba[4], float depth_value) override;
    int32_t create_texture(img_c* image, int32_t flags) override;
    void del_texture(int32_t handle) override;
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override;
    int32_t add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples,
                              int32_t flags) override;
    int32_t add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override;
    bool resize_target(int32_t handle, int32_t width, int32_t height) override;
    void resolve_target(int32_t destination, int32_t source) override;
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
    void draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                    const float* rgba) override;
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                       int32_t sampler, int32_t blend, int32_t depth, const float* rgba) override;
    const char* shader_name(int32_t handle) override;
    void stats_text(char* out, size_t size) override;

    // Views of a texture resource by its kind; format DXGI_FORMAT_UNKNOWN
    // means the resource's own. Null for kinds without such a view.
    ID3D10ShaderResourceView* create_srv(ID3D10Resource* resource, DXGI_FORMAT format);
    ID3D10RenderTargetView* create_rtv(ID3D10Resource* resource, DXGI_FORMAT format);
    ID3D10DepthStencilView* create_dsv(ID3D10Resource* resource, DXGI_FORMAT format);

    ID3D10Device* device;
    ID3D10RenderTargetView* main_render = nullptr;
    ID3D10DepthStencilView* main_depth = nullptr;
    int32_t current_texture[hal_dx10_stages][hal_dx10_slots];
    int32_t pending_texture[hal_dx10_stages][hal_dx10_slots];
    int32_t current_sampler[hal_dx10_stages][hal_dx10_slots];
    int32_t pending_sampler[hal_dx10_stages][hal_dx10_slots];
    int32_t ring = -1;  // vertex buffer of the memory draws, made on first use
    uint32_t ring_position = 0;
    int32_t plain_shader = -1, plain_format = -1, textured_shader = -1, textured_format = -1;
    // Since construction: constant buffers uploaded, and texture slot runs
    // sent to the device (one call each).
    int64_t constant_uploads = 0;
    int64_t resource_ranges = 0;

    std::vector<hal_dx10_texture_t> textures;
    std::vector<hal_dx10_shader_t> shaders;
    std::vector<ID3D10Buffer*> vertex_buffers;
    std::vector<hal_dx10_index_buffer_t> index_buffers;
    std::vector<hal_dx10_vertex_format_t> vertex_formats;
    std::vector<ID3D10SamplerState*> sampler_states;
    std::vector<ID3D10BlendState*> blend_states;
    std::vector<ID3D10DepthStencilState*> depth_states;
    std::vector<ID3D10RasterizerState*> rasterizer_states;

private:
    // Copies a memory draw into the ring; false (logged) when it is larger
    // than the whole ring.
    bool put_in_ring(const void* vertices, uint64_t bytes, uint32_t& start);
    void set_topology(int32_t kind);
    // The 2-D draws: the vertices through the ring, a built-in shader with
    // the HUD projection and the colour, and its texture input when named.
    void draw_2d(int32_t kind, const void* vertices, int32_t count, int32_t stride, int32_t shader, int32_t format,
                 int32_t blend, int32_t depth, const float* rgba, const char* texture_name, int32_t texture,
                 int32_t sampler);
    void bind_stage_range(int32_t stage, int32_t first, int32_t count, bool samplers);
    // Whether the bound vertex format carries every input of the bound
    // shader: a layout made against another shader may lack some, and the
    // device then feeds the shader undefined values. A pair that does not
    // fit is logged once and never drawn.
    bool inputs_bound();

    std::map<std::pair<int32_t, int32_t>, bool> input_checks;  // shader and format: whether they fit

    // The stride each stream was bound with: a new vertex format with the
    // same buffer and offset must still reach the device.
    uint32_t current_stride[hal_max_streams] = {};
};

// DXGI format of an image format; DXGI_FORMAT_UNKNOWN for the formats the
// back end converts or cannot use. With srgb, the sRGB form of RGBA8 and the
// first three block formats.
DXGI_FORMAT hal_dx10_format(int32_t format, bool srgb);
