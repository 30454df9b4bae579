/*
 * Implements the hal interface on a Direct3D 9 device. Each resource kind is a vector of records,
 * and a handle is the record's index; record_at turns a bad handle into null, which the bind
 * methods treat as "nothing bound" or as a zeroed default. Callers set pending handles, and the
 * bind methods compare them with the current values and per-state shadows so that the device is
 * called only on a change. Shader constants go to register shadows, and flush_constants uploads
 * their dirty range in one call. Draws from memory mark stream 0, and for indexed draws the index
 * buffer, as unknown afterwards.
 */
#include <algorithm>
#include <cstring>

#include "rt/hal/hal_dx9.h"

namespace {

// Unknown kinds give D3DPT_FORCE_DWORD, which draw_indexed_from_memory checks for in order to
// reject them.
D3DPRIMITIVETYPE primitive_type(int32_t kind) {
    switch (kind) {
    case OZMSDK_PRIM_TRIANGLE_LIST: return D3DPT_TRIANGLELIST;
    case OZMSDK_PRIM_TRIANGLE_FAN: return D3DPT_TRIANGLEFAN;
    case OZMSDK_PRIM_TRIANGLE_STRIP: return D3DPT_TRIANGLESTRIP;
    case OZMSDK_PRIM_LINE_LIST: return D3DPT_LINELIST;
    case OZMSDK_PRIM_LINE_STRIP: return D3DPT_LINESTRIP;
    case OZMSDK_PRIM_POINT_LIST: return D3DPT_POINTLIST;
    default: return D3DPT_FORCE_DWORD;
    }
}

// Type 0 with 1 to 4 components maps onto the consecutive FLOAT1 to FLOAT4 values, so count 3
// gives FLOAT1 + 2, which is FLOAT3. Type 1 accepts only 2 or 4 half floats, and type 2 only four
// normalised bytes. Anything else becomes D3DDECLTYPE_UNUSED.
BYTE declaration_type(int32_t type, int32_t count) {
    if (type == 0 && count >= 1 && count <= 4) return BYTE(D3DDECLTYPE_FLOAT1 + (count - 1));
    if (type == 1 && count == 2) return D3DDECLTYPE_FLOAT16_2;
    if (type == 1 && count == 4) return D3DDECLTYPE_FLOAT16_4;
    if (type == 2 && count == 4) return D3DDECLTYPE_UBYTE4N;
    return D3DDECLTYPE_UNUSED;
}

// The declaration usage of usages 1 to 5; known is false for any other.
BYTE declaration_usage(int32_t usage, bool& known) {
    // Usage 1 and every unknown usage both fall to POSITION, so only known tells them apart.
    known = usage >= 1 && usage <= 5;
    switch (usage) {
    case 2: return D3DDECLUSAGE_TEXCOORD;
    case 3: return D3DDECLUSAGE_NORMAL;
    case 4: return D3DDECLUSAGE_TANGENT;
    case 5: return D3DDECLUSAGE_BINORMAL;
    default: return D3DDECLUSAGE_POSITION;
    }
}

// Each component to 8 bits by truncation, out-of-range values clamped.
int color_byte(float value) {
    // The negated comparison also sends NaN to 0. For example, 0.5 gives 127.5, truncated to 127,
    // and 1.2 gives 255.
    if (!(value > 0.0f)) return 0;
    return value >= 1.0f ? 255 : int(value * 255.0f);
}

// Buffers of kind 0 are filled once and managed by the runtime; the others
// are rewritten and stay in the default pool.
void buffer_usage(int32_t kind, DWORD& usage, D3DPOOL& pool) {
    // Dynamic buffers go to the default pool, which is why reset_device releases and recreates
    // only them.
    usage = kind == HAL_BUFFER_STATIC ? 0 : D3DUSAGE_DYNAMIC;
    pool = kind == HAL_BUFFER_STATIC ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
}

// Binary search of a name among records sorted by name.
template <class T>
T* find_named(std::vector<T>& records, const char* name) {
    // The records must be sorted in strcmp order, or lower_bound misses entries. The equality
    // check rejects the neighbour found when the name is absent.
    auto it = std::lower_bound(records.begin(), records.end(), name,
                               [](const T& r, const char* n) { return std::strcmp(r.name.c_str(), n) < 0; });
    return it != records.end() && it->name == name ? &*it : nullptr;
}

template <class T>
T* record_at(std::vector<T>& records, int32_t handle) {
    return handle >= 0 && size_t(handle) < records.size() ? &records[size_t(handle)] : nullptr;
}

// Widens [first, end) by the registers of `bytes` from `reg` on when the
// bytes differ from the shadow, which takes them.
void shadow_constant(float (*shadow)[4], int32_t registers, int32_t reg, const void* data, int32_t bytes,
                     int32_t& first, int32_t& end) {
    // A negative register means the constant is absent from this stage. Bytes round up to whole
    // four-float registers: 20 bytes cover 2 registers, so reg 5 widens the range to at least [5,
    // 7). A write that would pass the last register is dropped entirely.
    if (reg < 0 || bytes <= 0) return;
    int32_t count = (bytes + 15) / 16;
    if (reg + count > registers) return;
    // Resending an unchanged value costs no device call. Only `bytes` are compared and copied, so
    // the rest of a partly written register keeps its old shadow value.
    if (std::memcmp(shadow[reg], data, size_t(bytes)) == 0) return;
    std::memcpy(shadow[reg], data, size_t(bytes));
    first = std::min(first, reg);
    end = std::max(end, reg + count);
}

// HLSL for draw_plain. The vertex stage maps pos.xy * scale.xy + scale.zw, and the pixel stage
// returns the constant col.
const char* const dx9_plain_vertex =
    "float4 scale ;float4 main ( float4 pos : POSITION ) : POSITION{\tpos.xy = pos.xy * scale.xy + scale.zw ;"
    "\treturn pos ;}";
const char* const dx9_plain_fragment = "float4 col ;float4 main () : COLOR{\treturn col ;}";
// HLSL for draw_textured. It uses the same position mapping and passes the texture coordinate
// through; the pixel stage multiplies the s0 sample by col.
const char* const dx9_textured_vertex =
    "struct VsIn{\tfloat4 pos : POSITION ;\tfloat2 tex : TEXCOORD ;} ;float4 scale ;VsIn main ( VsIn In ){"
    "\tIn.pos.xy = In.pos.xy * scale.xy + scale.zw ;\treturn In ;}";
const char* const dx9_textured_fragment =
    "sampler2D base : register(s0) ;float4    col  ;float4 main ( float2 tex : TEXCOORD ) : COLOR{"
    "\treturn tex2D( base , tex ) * col ;}";

}  // namespace

hal_dx9_c::hal_dx9_c(IDirect3DDevice9* d3d_device, const D3DCAPS9& caps) : device(d3d_device) {
    take_main_surfaces();
    // Only the low 16 bits hold the shader version, so 0xFFFF0104 becomes 0x104, version 1.4.
    DWORD ps = caps.PixelShaderVersion & 0xFFFF;
    // Without pixel shaders, the fixed-function stage count is used. Version 2.0 and above allows
    // 16 units, 1.4 allows 6, and earlier 1.x versions allow 4.
    if (ps < 0x100) {
        texture_units = int32_t(caps.MaxSimultaneousTextures);
    } else {
        texture_units = ps >= 0x200 ? 16 : ps >= 0x104 ? 6 : 4;
    }
    max_anisotropy = int32_t(caps.MaxAnisotropy);
    // The device's simultaneous render target count is clamped to between 1 and hal_max_targets.
    target_slots = std::clamp(int32_t(caps.NumSimultaneousRTs), 1, hal_max_targets);
    set_device_defaults();
    reset_device_state();
}

// Releases the main surfaces and every device object the records hold; release_texture covers
// target surfaces as well as textures.
hal_dx9_c::~hal_dx9_c() {
    release_main_surfaces();
    for (hal_dx9_shader_t& s : shaders) {
        if (s.vertex) s.vertex->Release();
        if (s.pixel) s.pixel->Release();
        if (s.vertex_table) s.vertex_table->Release();
        if (s.pixel_table) s.pixel_table->Release();
    }
    for (hal_dx9_vertex_format_t& f : vertex_formats) {
        if (f.declaration) f.declaration->Release();
    }
    for (hal_dx9_vertex_buffer_t& b : vertex_buffers) {
        if (b.buffer) b.buffer->Release();
    }
    for (hal_dx9_index_buffer_t& b : index_buffers) {
        if (b.buffer) b.buffer->Release();
    }
    for (hal_dx9_texture_t& t : textures) release_texture(t);
}

void hal_dx9_c::set_device_defaults() {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Max anisotropy is set once per unit; bind_samplers later switches only filters and
    // addressing.
    if (max_anisotropy > 1) {
        for (int32_t unit = 0; unit < hal_dx9_units; ++unit) {
            device->SetSamplerState(DWORD(unit), D3DSAMP_MAXANISOTROPY, DWORD(max_anisotropy));
        }
    }
}

bool hal_dx9_c::take_main_surfaces() {
    // Each successful Get adds a reference, which release_main_surfaces gives back.
    bool color = SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &main_color));
    // A device without a depth buffer has no main depth surface.
    if (FAILED(device->GetDepthStencilSurface(&main_depth))) main_depth = nullptr;
    return color;
}

void hal_dx9_c::release_main_surfaces() {
    if (main_color) main_color->Release();
    if (main_depth) main_depth->Release();
    main_color = main_depth = nullptr;
}

// Clears the pending texture and sampler of each unit when the mask asks. The current values are
// untouched, so the next bind changes only units that had something bound.
void hal_dx9_c::reset(int32_t mask) {
    hal_c::reset(mask);
    for (int32_t unit = 0; unit < hal_dx9_units; ++unit) {
        if (mask & HAL_RESET_TEXTURES) pending_texture[unit] = -1;
        if (mask & HAL_RESET_SAMPLERS) pending_sampler[unit] = -1;
    }
}

// The shadows take the values a freshly reset device has.
void hal_dx9_c::reset_device_state() {
    // -1 matches a fresh device with nothing bound, so the next bind_textures sends only the units
    // that were given a texture.
    for (int32_t unit = 0; unit < hal_dx9_units; ++unit) current_texture[unit] = current_sampler[unit] = -1;
    hal_c::reset_device_state();
    blend_shadow = hal_dx9_blend_state_t{};
    depth_shadow = hal_dx9_depth_state_t{};
    rasterizer_shadow = hal_dx9_rasterizer_state_t{};
    // -2 is what change_render_target uses for the main depth surface, which a reset device has
    // bound.
    current_depth_target = -2;
    std::memset(vertex_constants, 0, sizeof vertex_constants);
    std::memset(pixel_constants, 0, sizeof pixel_constants);
    // An empty dirty range has first at the register count and end at -1, so first < end fails
    // until shadow_constant widens it.
    vertex_dirty_first = hal_dx9_vertex_registers;
    vertex_dirty_end = -1;
    pixel_dirty_first = hal_dx9_pixel_registers;
    pixel_dirty_end = -1;
}

void hal_dx9_c::clear(bool color, bool depth, const float rgba[4], float depth_value) {
    // Returns early when there is nothing to clear. The color is packed as ARGB, with alpha from
    // rgba[3] and red, green, blue from rgba[0] to rgba[2].
    DWORD flags = (color ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0);
    if (!flags) return;
    D3DCOLOR packed =
        D3DCOLOR_ARGB(color_byte(rgba[3]), color_byte(rgba[0]), color_byte(rgba[1]), color_byte(rgba[2]));
    device->Clear(0, nullptr, flags, packed, depth_value, 0);
}

// Lays elements out back to back per stream. Each offset is the stream's stride so far, which then
// grows by count times the type's size. Each usage counts its own UsageIndex, so two texture
// coordinates get indices 0 and 1. An unknown usage or out-of-range stream rejects the whole
// format.
int32_t hal_dx9_c::add_vertex_format(const ozmsdk_format_desc_t* elements, int32_t count, int32_t) {
    if (count < 0 || (count > 0 && !elements)) return -1;
    std::vector<D3DVERTEXELEMENT9> declaration;
    hal_dx9_vertex_format_t record;
    int32_t usage_count[6] = {};
    for (int32_t i = 0; i < count; ++i) {
        const ozmsdk_format_desc_t& e = elements[i];
        bool known = false;
        BYTE usage = declaration_usage(e.usage, known);
        if (!known || e.stream < 0 || e.stream >= hal_max_streams) return -1;
        D3DVERTEXELEMENT9 element{};
        element.Stream = WORD(e.stream);
        element.Offset = WORD(record.stride[e.stream]);
        element.Type = declaration_type(e.type, e.count);
        element.Method = D3DDECLMETHOD_DEFAULT;
        element.Usage = usage;
        element.UsageIndex = BYTE(usage_count[e.usage]++);
        declaration.push_back(element);
        record.stride[e.stream] += e.count * hal_element_type_size(e.type);
    }
    // The device finds the array's length by the D3DDECL_END terminator.
    const D3DVERTEXELEMENT9 end = D3DDECL_END();
    declaration.push_back(end);
    if (FAILED(device->CreateVertexDeclaration(declaration.data(), &record.declaration))) return -1;
    vertex_formats.push_back(record);
    return int32_t(vertex_formats.size() - 1);
}

// Returns the buffer's index, or -1. With data, the whole buffer is filled at once: dynamic
// buffers are locked with DISCARD, static ones with no flags. Without data, the contents are
// whatever the device created.
int32_t hal_dx9_c::add_vertex_buffer(int32_t bytes, int32_t kind, const void* data) {
    if (bytes <= 0) return -1;
    hal_dx9_vertex_buffer_t record;
    record.bytes = bytes;
    D3DPOOL pool;
    buffer_usage(kind, record.usage, pool);
    if (FAILED(device->CreateVertexBuffer(UINT(bytes), record.usage, 0, pool, &record.buffer, nullptr))) return -1;
    if (data) {
        void* target = nullptr;
        DWORD lock = (record.usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0;
        if (FAILED(record.buffer->Lock(0, 0, &target, lock))) {
            // A failed lock releases the new buffer, so no record is left behind.
            record.buffer->Release();
            return -1;
        }
        std::memcpy(target, data, size_t(bytes));
        record.buffer->Unlock();
    }
    vertex_buffers.push_back(record);
    return int32_t(vertex_buffers.size() - 1);
}

int32_t hal_dx9_c::add_index_buffer(int32_t count, int32_t index_size, int32_t kind, const void* data) {
    if (count <= 0) return -1;
    hal_dx9_index_buffer_t record;
    record.count = count;
    // Any size other than 2 is stored as 4, so size and format always agree. For example, count
    // 100 with size 2 gives 200 bytes of INDEX16.
    record.index_size = index_size == 2 ? 2 : 4;
    D3DPOOL pool;
    buffer_usage(kind, record.usage, pool);
    UINT bytes = UINT(count) * UINT(record.index_size);
    D3DFORMAT format = record.index_size == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    if (FAILED(device->CreateIndexBuffer(bytes, record.usage, format, pool, &record.buffer, nullptr))) return -1;
    if (data) {
        void* target = nullptr;
        DWORD lock = (record.usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0;
        if (FAILED(record.buffer->Lock(0, 0, &target, lock))) {
            record.buffer->Release();
            return -1;
        }
        std::memcpy(target, data, bytes);
        record.buffer->Unlock();
    }
    index_buffers.push_back(record);
    return int32_t(index_buffers.size() - 1);
}

int32_t hal_dx9_c::add_sampler_state(int32_t filter, bool clamp_u, bool clamp_v, bool clamp_w, int32_t extra) {
    hal_dx9_sampler_state_t s;
    // Relies on the order of the filter constants. Anything at or above HAL_FILTER_ANISO_NEAREST
    // is anisotropic, HAL_FILTER_NEAREST is point, and the rest are linear.
    DWORD min_mag = filter == HAL_FILTER_NEAREST ? D3DTEXF_POINT
                    : filter >= HAL_FILTER_ANISO_NEAREST ? D3DTEXF_ANISOTROPIC
                                                          : D3DTEXF_LINEAR;
    s.min_filter = s.mag_filter = min_mag;
    // Bilinear and nearest-anisotropic pick the nearest mip, and trilinear and linear-anisotropic
    // blend mips. Every other filter turns mip sampling off.
    switch (filter) {
    case HAL_FILTER_BILINEAR:
    case HAL_FILTER_ANISO_NEAREST: s.mip_filter = D3DTEXF_POINT; break;
    case HAL_FILTER_TRILINEAR:
    case HAL_FILTER_ANISO_LINEAR: s.mip_filter = D3DTEXF_LINEAR; break;
    default: s.mip_filter = D3DTEXF_NONE; break;
    }
    s.address_u = clamp_u ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    s.address_v = clamp_v ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    s.address_w = clamp_w ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    s.extra = extra;
    sampler_states.push_back(s);
    return int32_t(sampler_states.size() - 1);
}

int32_t hal_dx9_c::add_blend_state(int32_t source, int32_t destination, int32_t operation, int32_t write_mask) {
    hal_dx9_blend_state_t b;
    // ONE with ZERO leaves the incoming color unchanged, so that pair turns blending off. The hal
    // values reach the device as they are, so they must equal the D3DBLEND and D3DBLENDOP numbers.
    b.enable = !(source == HAL_BLEND_ONE && destination == HAL_BLEND_ZERO);
    b.source = DWORD(source);
    b.destination = DWORD(destination);
    b.operation = DWORD(operation);
    b.write_mask = DWORD(write_mask);
    blend_states.push_back(b);
    return int32_t(blend_states.size() - 1);
}

int32_t hal_dx9_c::add_depth_state(bool test, bool write, int32_t comparison) {
    // bind_depth_state sends test, write and comparison to ZENABLE, ZWRITEENABLE and ZFUNC
    // unchanged.
    depth_states.push_back(hal_dx9_depth_state_t{DWORD(test), DWORD(write), DWORD(comparison)});
    return int32_t(depth_states.size() - 1);
}

int32_t hal_dx9_c::add_rasterizer_state(int32_t cull, int32_t fill, bool multisample) {
    // Cull and fill reach the device unchanged, so they must be D3DCULL and D3DFILLMODE numbers.
    rasterizer_states.push_back(hal_dx9_rasterizer_state_t{DWORD(cull), DWORD(fill), DWORD(multisample)});
    return int32_t(rasterizer_states.size() - 1);
}

hal_dx9_shader_t* hal_dx9_c::pending_shader_record() { return record_at(shaders, pending_shader); }

// Looks the name up in the pending shader, so pending_shader must be set first. The handles are
// only recorded for that unit; they reach the device through bind_textures and bind_samplers.
void hal_dx9_c::set_texture(const char* name, int32_t texture, int32_t sampler) {
    hal_dx9_shader_t* shader = pending_shader_record();
    if (!shader || !name) return;
    hal_dx9_sampler_t* s = find_named(shader->samplers, name);
    if (!s || s->unit < 0 || s->unit >= hal_dx9_units) return;
    pending_texture[s->unit] = texture;
    pending_sampler[s->unit] = sampler;
}

void hal_dx9_c::bind_textures() {
    for (int32_t unit = 0; unit < hal_dx9_units; ++unit) {
        // Skips units that already hold the pending handle; a handle without a record unbinds the
        // unit.
        if (pending_texture[unit] == current_texture[unit]) continue;
        hal_dx9_texture_t* t = record_at(textures, pending_texture[unit]);
        device->SetTexture(DWORD(unit), t ? t->texture : nullptr);
        current_texture[unit] = pending_texture[unit];
    }
}

void hal_dx9_c::bind_samplers() {
    // A zeroed record stands in both for an invalid pending handle and for the device's values
    // when nothing was bound before.
    static const hal_dx9_sampler_state_t default_sampling{};
    for (int32_t unit = 0; unit < hal_dx9_units; ++unit) {
        if (pending_sampler[unit] == current_sampler[unit]) continue;
        const hal_dx9_sampler_state_t* to = record_at(sampler_states, pending_sampler[unit]);
        const hal_dx9_sampler_state_t* from = record_at(sampler_states, current_sampler[unit]);
        if (!to) to = &default_sampling;
        if (!from) from = &default_sampling;
        const D3DSAMPLERSTATETYPE kinds[6] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER,
                                              D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,  D3DSAMP_ADDRESSW};
        const DWORD new_values[6] = {to->min_filter, to->mag_filter, to->mip_filter,
                                     to->address_u,  to->address_v,  to->address_w};
        const DWORD old_values[6] = {from->min_filter, from->mag_filter, from->mip_filter,
                                     from->address_u,  from->address_v,  from->address_w};
        // Sends only the states that differ between the old and new records, so this relies on the
        // device still holding the old record's values.
        for (int i = 0; i < 6; ++i) {
            if (new_values[i] != old_values[i]) device->SetSamplerState(DWORD(unit), kinds[i], new_values[i]);
        }
        current_sampler[unit] = pending_sampler[unit];
    }
}

void hal_dx9_c::set_shader_constant(const char* name, const void* data, int32_t bytes) {
    hal_dx9_shader_t* shader = pending_shader_record();
    if (!shader || !name || !data) return;
    hal_dx9_constant_t* c = find_named(shader->constants, name);
    if (!c) return;
    // The constant table gives each stage its own register, and a negative one leaves that stage
    // alone.
    shadow_constant(vertex_constants, hal_dx9_vertex_registers, c->vertex_register, data, bytes, vertex_dirty_first,
                    vertex_dirty_end);
    shadow_constant(pixel_constants, hal_dx9_pixel_registers, c->pixel_register, data, bytes, pixel_dirty_first,
                    pixel_dirty_end);
}

// Uploads each stage as one contiguous range. If registers 2 and 7 changed, first is 2 and end is
// 8, so six registers go in one call, including the unchanged ones in between. The range is then
// emptied.
void hal_dx9_c::flush_constants() {
    if (vertex_dirty_first < vertex_dirty_end) {
        device->SetVertexShaderConstantF(UINT(vertex_dirty_first), vertex_constants[vertex_dirty_first],
                                         UINT(vertex_dirty_end - vertex_dirty_first));
        vertex_dirty_first = hal_dx9_vertex_registers;
        vertex_dirty_end = -1;
    }
    if (pixel_dirty_first < pixel_dirty_end) {
        device->SetPixelShaderConstantF(UINT(pixel_dirty_first), pixel_constants[pixel_dirty_first],
                                        UINT(pixel_dirty_end - pixel_dirty_first));
        pixel_dirty_first = hal_dx9_pixel_registers;
        pixel_dirty_end = -1;
    }
}

// Slot 0 shows the back buffer while its current value is -1; the other
// slots are then empty.
void hal_dx9_c::change_to_main_target() {
    if (current_target[0] != -1) {
        device->SetRenderTarget(0, main_color);
        current_target[0] = -1;
        current_face[0] = 0;
    }
    for (int32_t slot = 1; slot < target_slots; ++slot) {
        if (current_target[slot] == -1) continue;
        device->SetRenderTarget(DWORD(slot), nullptr);
        current_target[slot] = -1;
        current_face[slot] = 0;
    }
    if (current_depth_target != -2) {
        device->SetDepthStencilSurface(main_depth);
        current_depth_target = -2;
    }
}

void hal_dx9_c::change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) {
    // Counts above the device's slots are cut to target_slots, and negative counts become zero.
    count = std::clamp(count, 0, target_slots);
    for (int32_t slot = 0; slot < count; ++slot) {
        // Faces are clamped to 0..5. A face beyond the record's surfaces falls back to surface 0,
        // so plain targets ignore the face.
        int32_t face = faces ? std::clamp(faces[slot], 0, 5) : 0;
        if (targets[slot] == current_target[slot] && face == current_face[slot]) continue;
        hal_dx9_texture_t* t = record_at(textures, targets[slot]);
        IDirect3DSurface9* surface = nullptr;
        if (t) {
            surface = t->surfaces[face < t->surface_count ? face : 0];
        } else if (slot == 0) {
            surface = main_color;  // slot 0 cannot be empty
        }
        device->SetRenderTarget(DWORD(slot), surface);
        current_target[slot] = targets[slot];
        current_face[slot] = face;
    }
    // Slots beyond count are unbound, except slot 0, which goes back to the back buffer.
    for (int32_t slot = count; slot < target_slots; ++slot) {
        if (current_target[slot] == -1) continue;
        if (slot > 0) device->SetRenderTarget(DWORD(slot), nullptr);
        else device->SetRenderTarget(0, main_color);
        current_target[slot] = -1;
        current_face[slot] = 0;
    }
    if (depth == current_depth_target) return;
    IDirect3DSurface9* surface = nullptr;
    // -2 binds the main depth surface; any other handle without a record binds no depth surface at
    // all.
    if (depth == -2) {
        surface = main_depth;
    } else if (hal_dx9_texture_t* t = record_at(textures, depth)) {
        surface = t->surfaces[0];
    }
    device->SetDepthStencilSurface(surface);
    current_depth_target = depth;
}

void hal_dx9_c::bind_shader(int32_t handle) {
    // An unknown handle unbinds both stages. count_shader runs on every call, even when nothing
    // changes.
    if (handle != current_shader) {
        hal_dx9_shader_t* s = record_at(shaders, handle);
        device->SetVertexShader(s ? s->vertex : nullptr);
        device->SetPixelShader(s ? s->pixel : nullptr);
        current_shader = handle;
    }
    count_shader(handle);
}

// Streams whose stride changes are sent again on their next bind.
void hal_dx9_c::bind_vertex_format(int32_t handle) {
    if (handle == current_vertex_format) return;
    hal_dx9_vertex_format_t* next = record_at(vertex_formats, handle);
    if (next) device->SetVertexDeclaration(next->declaration);
    if (hal_dx9_vertex_format_t* previous = record_at(vertex_formats, current_vertex_format)) {
        for (int32_t stream = 0; stream < hal_max_streams; ++stream) {
            int32_t stride = next ? next->stride[stream] : 0;
            // -2 matches no handle, so bind_vertex_buffer cannot skip the stream. Nothing is
            // marked when no format was bound before.
            if (stride != previous->stride[stream]) current_vertex_buffer[stream] = -2;
        }
    }
    current_vertex_format = handle;
}

void hal_dx9_c::bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) {
    if (stream < 0 || stream >= hal_max_streams) return;
    if (handle == current_vertex_buffer[stream] && offset == current_offset[stream]) return;
    hal_dx9_vertex_buffer_t* b = record_at(vertex_buffers, handle);
    hal_dx9_vertex_format_t* f = record_at(vertex_formats, current_vertex_format);
    // The stride comes from the bound format, so bind_vertex_format must come first; without a
    // buffer or format the stride is 0. The 64-bit offset is cast to UINT.
    UINT stride = b && f ? UINT(f->stride[stream]) : 0;
    device->SetStreamSource(UINT(stream), b ? b->buffer : nullptr, b ? UINT(offset) : 0, stride);
    current_vertex_buffer[stream] = handle;
    current_offset[stream] = offset;
}

void hal_dx9_c::bind_index_buffer(int32_t handle) {
    if (handle == current_index_buffer) return;
    hal_dx9_index_buffer_t* b = record_at(index_buffers, handle);
    device->SetIndices(b ? b->buffer : nullptr);
    current_index_buffer = handle;
}

// Sends a render state only when it differs from its shadow, then stores the new value in the
// shadow.
void hal_dx9_c::set_render_state(D3DRENDERSTATETYPE state, DWORD& shadow, DWORD value) {
    if (shadow == value) return;
    device->SetRenderState(state, value);
    shadow = value;
}

void hal_dx9_c::bind_blend_state(int32_t handle) {
    if (handle == current_blend_state) return;
    const hal_dx9_blend_state_t* b = record_at(blend_states, handle);
    const hal_dx9_blend_state_t off{};
    // An invalid handle applies the zeroed record, so every blend field, including the write mask,
    // is set to zero.
    if (!b) b = &off;
    set_render_state(D3DRS_ALPHABLENDENABLE, blend_shadow.enable, b->enable);
    set_render_state(D3DRS_SRCBLEND, blend_shadow.source, b->source);
    set_render_state(D3DRS_DESTBLEND, blend_shadow.destination, b->destination);
    set_render_state(D3DRS_BLENDOP, blend_shadow.operation, b->operation);
    set_render_state(D3DRS_COLORWRITEENABLE, blend_shadow.write_mask, b->write_mask);
    current_blend_state = handle;
}

void hal_dx9_c::bind_depth_state(int32_t handle) {
    if (handle == current_depth_state) return;
    const hal_dx9_depth_state_t* d = record_at(depth_states, handle);
    const hal_dx9_depth_state_t standard{};
    if (!d) d = &standard;
    set_render_state(D3DRS_ZENABLE, depth_shadow.test, d->test);
    set_render_state(D3DRS_ZWRITEENABLE, depth_shadow.write, d->write);
    set_render_state(D3DRS_ZFUNC, depth_shadow.comparison, d->comparison);
    current_depth_state = handle;
}

void hal_dx9_c::bind_rasterizer_state(int32_t handle) {
    if (handle == current_rasterizer_state) return;
    const hal_dx9_rasterizer_state_t* r = record_at(rasterizer_states, handle);
    const hal_dx9_rasterizer_state_t standard{};
    if (!r) r = &standard;
    set_render_state(D3DRS_CULLMODE, rasterizer_shadow.cull, r->cull);
    set_render_state(D3DRS_FILLMODE, rasterizer_shadow.fill, r->fill);
    set_render_state(D3DRS_MULTISAMPLEANTIALIAS, rasterizer_shadow.multisample, r->multisample);
    current_rasterizer_state = handle;
}

// DrawPrimitiveUP leaves stream 0 without a source, and DrawIndexedPrimitiveUP also clears the
// index buffer. Setting the shadows to -2 forces the next bind to send them again.
void hal_dx9_c::forget_memory_streams(bool indexed) {
    current_vertex_buffer[0] = -2;
    if (indexed) current_index_buffer = -2;
}

// Kinds without primitives reach the device not at all, but are counted.
void hal_dx9_c::draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) {
    int32_t prims = hal_primitive_count(kind, count);
    // Null vertices also skip the device call, and count_draw still records the count.
    if (prims > 0 && vertices) {
        device->DrawPrimitiveUP(primitive_type(kind), UINT(prims), vertices, UINT(stride));
        forget_memory_streams(false);
    }
    count_draw(prims);
}

bool hal_dx9_c::draw_indexed_from_memory(int32_t kind, const void* vertices, int32_t vertex_count, int32_t stride,
                                         const uint16_t* indices, int32_t primitives) {
    // Bad input returns false with nothing drawn or counted. Indices are always 16-bit, and the
    // minimum vertex index is 0.
    if (primitives <= 0 || vertex_count <= 0 || !vertices || !indices || primitive_type(kind) == D3DPT_FORCE_DWORD)
        return false;
    const HRESULT result = device->DrawIndexedPrimitiveUP(primitive_type(kind), 0, UINT(vertex_count), UINT(primitives),
                                                          indices, D3DFMT_INDEX16, vertices, UINT(stride));
    // The shadows are reset and the primitives counted whether or not the device call succeeded.
    forget_memory_streams(true);
    count_draw(primitives);
    return SUCCEEDED(result);
}

void hal_dx9_c::draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) {
    int32_t prims = hal_primitive_count(kind, vertex_count);
    if (prims > 0) device->DrawPrimitive(primitive_type(kind), UINT(first_vertex), UINT(prims));
    count_draw(prims);
}

void hal_dx9_c::draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t first_vertex,
                             int32_t vertex_count) {
    int32_t prims = hal_primitive_count(kind, index_count);
    if (prims > 0) {
        // The base vertex index is 0, so indices address the bound buffer from its start;
        // first_vertex is only the minimum index.
        device->DrawIndexedPrimitive(primitive_type(kind), 0, UINT(first_vertex), UINT(vertex_count),
                                     UINT(first_index), UINT(prims));
    }
    count_draw(prims);
}

// Builds the shader and its format once. tried stays true after a failure, so a broken built-in is
// never retried and later calls return false. elements says how many layout entries are used:
// draw_plain passes 1 and draw_textured 2.
bool hal_dx9_c::builtin(int32_t& shader, int32_t& format, bool& tried, const char* name, const char* vertex,
                        const char* fragment, int32_t elements) {
    if (!tried) {
        tried = true;
        shader = add_shader(name, vertex, nullptr, fragment, nullptr);
        const ozmsdk_format_desc_t layout[2] = {{0, 1, 0, 2}, {0, 2, 0, 2}};
        if (shader >= 0) format = add_vertex_format(layout, elements, shader);
    }
    return shader >= 0 && format >= 0;
}

void hal_dx9_c::draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                           const float* rgba) {
    if (!builtin(plain_shader, plain_format, plain_tried, "hal_plain_2d", dx9_plain_vertex, dx9_plain_fragment, 1)) return;
    static const float white[4] = {1, 1, 1, 1};
    const float scale[4] = {hud_scale_x, hud_scale_y, hud_offset_x, hud_offset_y};
    // reset runs first so that it cannot undo the pending values set below.
    reset(HAL_RESET_ALL);
    pending_shader = plain_shader;
    // scale carries the HUD scale in xy and the offset in zw, as the vertex shader expects. A null
    // rgba draws white.
    set_shader_constant("scale", scale, sizeof scale);
    set_shader_constant("col", rgba ? rgba : white, 16);
    pending_blend_state = blend;
    pending_depth_state = depth;
    pending_vertex_format = plain_format;
    apply();
    int32_t prims = hal_primitive_count(kind, count);
    if (prims > 0 && points) {
        // Each point is two floats, hence the stride of 8 bytes.
        device->DrawPrimitiveUP(primitive_type(kind), UINT(prims), points, 8);
        forget_memory_streams(false);
    }
    count_draw(prims);
}

void hal_dx9_c::draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                              int32_t sampler, int32_t blend, int32_t depth, const float* rgba) {
    if (!builtin(textured_shader, textured_format, textured_tried, "hal_textured_2d", dx9_textured_vertex,
                 dx9_textured_fragment, 2)) {
        return;
    }
    static const float white[4] = {1, 1, 1, 1};
    const float scale[4] = {hud_scale_x, hud_scale_y, hud_offset_x, hud_offset_y};
    reset(HAL_RESET_ALL);
    pending_shader = textured_shader;
    set_shader_constant("scale", scale, sizeof scale);
    set_shader_constant("col", rgba ? rgba : white, 16);
    // The texture goes to the unit of the shader's base sampler, register s0.
    set_texture("base", texture, sampler);
    pending_blend_state = blend;
    pending_depth_state = depth;
    pending_vertex_format = textured_format;
    apply();
    int32_t prims = hal_primitive_count(kind, count);
    if (prims > 0 && vertices) {
        device->DrawPrimitiveUP(primitive_type(kind), UINT(prims), vertices, sizeof(ozmsdk_hal_vt_t));
        forget_memory_streams(false);
    }
    count_draw(prims);
}

// Returns the record's name, or null for an unknown handle; the pointer is only valid while that
// record's string is unchanged.
const char* hal_dx9_c::shader_name(int32_t handle) {
    hal_dx9_shader_t* s = record_at(shaders, handle);
    return s ? s->name.c_str() : nullptr;
}

void hal_dx9_c::stats_text(char* out, size_t size) {
    // The nine counts go in a fixed order, which hal_format_stats reads by position.
    const int32_t counts[9] = {int32_t(textures.size()),        int32_t(shaders.size()),
                               int32_t(vertex_buffers.size()),  int32_t(index_buffers.size()),
                               int32_t(vertex_formats.size()),  int32_t(sampler_states.size()),
                               int32_t(blend_states.size()),    int32_t(depth_states.size()),
                               int32_t(rasterizer_states.size())};
    hal_format_stats(out, size, counts);
}
