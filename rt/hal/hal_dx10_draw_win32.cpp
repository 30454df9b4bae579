// Direct3D 10 back end: render targets, binding the pipeline, and draws,
// with the ring of memory draws and the built-in 2-D shaders.
#include <cstring>

#include "foundation/trace.h"
#include "rt/hal/hal_dx10.h"
#include "rt/hal/hal_ring.h"

namespace {

// The built-in 2-D vertex stage maps each point as xy = xy * scaleBias.xy + scaleBias.zw, with
// scaleBias filled from the HUD scale and offset in draw_2d. For example, a scale of 0.5 and a
// bias of -1 take x = 2 to 0.
const char* const plain_vertex =
    "float4 scaleBias;float4 main(float4 position: Position): SV_Position {\tposition.xy = position.xy * "
    "scaleBias.xy + scaleBias.zw;\treturn position;}";
// Returns the colour constant as it is; draw_2d sets it to the caller's rgba, or to opaque white
// when rgba is null.
const char* const plain_fragment = "float4 color;float4 main() : SV_Target {\treturn color;}";
// add_shader prepends this to both textured stages, so the vertex output and the pixel input are
// the same PsIn structure and their signatures link.
const char* const textured_header =
    "struct VsIn {\tfloat4 position: Position;\tfloat2 texCoord: TexCoord;};struct PsIn {\tfloat4 position: "
    "SV_Position;\tfloat2 texCoord: TexCoord;};\n";
const char* const textured_vertex =
    "float4 scaleBias;PsIn main(VsIn In){\tPsIn Out;\tOut.position = In.position;\tOut.position.xy = "
    "Out.position.xy * scaleBias.xy + scaleBias.zw;\tOut.texCoord = In.texCoord;\treturn Out;}";
// The texture is named Base and the sampler base. set_texture looks up the case-sensitive name
// Base and puts the sampler in that texture's slot, which is register 0 for both here.
const char* const textured_fragment =
    "Texture2D Base: register(t0);SamplerState base: register(s0);float4 color;float4 main(PsIn In) : SV_Target "
    "{\treturn Base.Sample(base, In.texCoord) * color;}";

// Fans and the unused kinds have no topology: they draw nothing.
D3D10_PRIMITIVE_TOPOLOGY topology(int32_t kind) {
    // set_topology still sends an undefined topology to the device, but every draw in this file
    // tests for it and skips the device call.
    switch (kind) {
    case OZMSDK_PRIM_TRIANGLE_LIST: return D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    case OZMSDK_PRIM_TRIANGLE_STRIP: return D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    case OZMSDK_PRIM_LINE_LIST: return D3D10_PRIMITIVE_TOPOLOGY_LINELIST;
    case OZMSDK_PRIM_LINE_STRIP: return D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP;
    case OZMSDK_PRIM_POINT_LIST: return D3D10_PRIMITIVE_TOPOLOGY_POINTLIST;
    default: return D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    }
}

void set_viewport(ID3D10Device* device, int32_t width, int32_t height) {
    // Negative sizes become an empty viewport instead of wrapping round when cast to UINT; depth
    // spans the full 0 to 1 range.
    D3D10_VIEWPORT viewport = {0, 0, UINT(width > 0 ? width : 0), UINT(height > 0 ? height : 0), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
}

}  // namespace

void hal_dx10_c::change_to_main_target() {
    device->OMSetRenderTargets(1, &main_render, main_depth);
    set_viewport(device, viewport_width, viewport_height);
    // -2 marks the window's target. clear() reads it as the back buffer only in slot 0, so it
    // skips the other slots marked -2.
    for (int32_t i = 0; i < hal_max_targets; ++i) {
        current_target[i] = -2;
        current_face[i] = 0;
    }
    current_depth_target = -2;
}

// Every call reaches the device: targets are not compared.
void hal_dx10_c::change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) {
    // Clamped so that views, targets and faces are read only within hal_max_targets.
    if (count < 0) count = 0;
    if (count > hal_max_targets) count = hal_max_targets;
    // Zeroed, so an out-of-range handle binds no view in its slot while that slot still counts
    // toward count.
    ID3D10RenderTargetView* views[hal_max_targets] = {};
    for (int32_t i = 0; i < count; ++i) {
        int32_t handle = targets[i];
        if (handle >= 0 && handle < int32_t(textures.size())) views[i] = textures[size_t(handle)].rtv;
    }
    ID3D10DepthStencilView* depth_view = nullptr;
    // -2 picks the window's depth view, as change_to_main_target records it; -1 or any
    // out-of-range handle binds no depth.
    if (depth == -2) {
        depth_view = main_depth;
    } else if (depth >= 0 && depth < int32_t(textures.size())) {
        depth_view = textures[size_t(depth)].dsv;
    }
    device->OMSetRenderTargets(UINT(count), views, depth_view);
    // The viewport follows the first colour target's size. With no valid first target, as in a
    // depth-only pass, the earlier viewport stays.
    if (count > 0 && targets[0] >= 0 && targets[0] < int32_t(textures.size())) {
        set_viewport(device, textures[size_t(targets[0])].width, textures[size_t(targets[0])].height);
    }
    // Handles are recorded as given, even out-of-range ones, and slots past count get -1; clear()
    // resolves them again and skips any without a view. Faces default to 0 when the array is null.
    for (int32_t i = 0; i < hal_max_targets; ++i) {
        current_target[i] = i < count ? targets[i] : -1;
        current_face[i] = i < count && faces ? faces[i] : 0;
    }
    current_depth_target = depth;
}

void hal_dx10_c::clear(bool color, bool depth, const float rgba[4], float depth_value) {
    if (color) {
        // Every recorded colour slot is cleared with the same colour; the depth clear below leaves
        // stencil untouched.
        for (int32_t i = 0; i < hal_max_targets; ++i) {
            int32_t target = current_target[i];
            ID3D10RenderTargetView* view = nullptr;
            if (target == -2 && i == 0) {
                view = main_render;
            } else if (target >= 0 && target < int32_t(textures.size())) {
                view = textures[size_t(target)].rtv;
            }
            if (view) device->ClearRenderTargetView(view, rgba);
        }
    }
    if (depth) {
        ID3D10DepthStencilView* view = nullptr;
        if (current_depth_target == -2) {
            view = main_depth;
        } else if (current_depth_target >= 0 && current_depth_target < int32_t(textures.size())) {
            view = textures[size_t(current_depth_target)].dsv;
        }
        if (view) device->ClearDepthStencilView(view, D3D10_CLEAR_DEPTH, depth_value, 0);
    }
}

void hal_dx10_c::bind_vertex_format(int32_t handle) {
    // Cached by handle. The format bound here also decides the strides that bind_vertex_buffer
    // reads, so binding it after the streams leaves them with the previous format's stride until
    // they are bound again.
    if (handle == current_vertex_format) return;
    ID3D10InputLayout* layout = nullptr;
    if (handle >= 0 && handle < int32_t(vertex_formats.size())) layout = vertex_formats[size_t(handle)].layout;
    device->IASetInputLayout(layout);
    current_vertex_format = handle;
}

void hal_dx10_c::bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) {
    if (stream < 0 || stream >= hal_max_streams) return;
    ID3D10Buffer* buffer = nullptr;
    UINT stride = 0;
    UINT start = 0;
    // An unknown handle unbinds the stream with stride 0. For a known one, the stride is the
    // current vertex format's stride for this stream, and the 64-bit offset is cut to UINT.
    if (handle >= 0 && handle < int32_t(vertex_buffers.size())) {
        buffer = vertex_buffers[size_t(handle)];
        if (current_vertex_format >= 0 && current_vertex_format < int32_t(vertex_formats.size())) {
            stride = vertex_formats[size_t(current_vertex_format)].strides[stream];
        }
        start = UINT(offset);
    }
    if (handle == current_vertex_buffer[stream] && offset == current_offset[stream] &&
        stride == current_stride[stream]) {
        return;
    }
    device->IASetVertexBuffers(UINT(stream), 1, &buffer, &stride, &start);
    current_vertex_buffer[stream] = handle;
    current_offset[stream] = offset;
    current_stride[stream] = stride;
}

void hal_dx10_c::bind_index_buffer(int32_t handle) {
    if (handle == current_index_buffer) return;
    ID3D10Buffer* buffer = nullptr;
    // Index sizes of 4 or more use 32-bit indices; anything else, including an unknown handle,
    // uses 16-bit. The buffer is always bound at offset 0, and draw_indexed picks the start with
    // first_index.
    DXGI_FORMAT format = DXGI_FORMAT_R16_UINT;
    if (handle >= 0 && handle < int32_t(index_buffers.size())) {
        buffer = index_buffers[size_t(handle)].buffer;
        if (index_buffers[size_t(handle)].index_size >= 4) format = DXGI_FORMAT_R32_UINT;
    }
    device->IASetIndexBuffer(buffer, format, 0);
    current_index_buffer = handle;
}

void hal_dx10_c::bind_blend_state(int32_t handle) {
    if (handle == current_blend_state) return;
    ID3D10BlendState* state = nullptr;
    if (handle >= 0 && handle < int32_t(blend_states.size())) state = blend_states[size_t(handle)];
    // A zero blend factor and a full sample mask; the factor matters only to blend states that use
    // it.
    const float factor[4] = {0, 0, 0, 0};
    device->OMSetBlendState(state, factor, 0xFFFFFFFF);
    current_blend_state = handle;
}

void hal_dx10_c::bind_depth_state(int32_t handle) {
    if (handle == current_depth_state) return;
    ID3D10DepthStencilState* state = nullptr;
    if (handle >= 0 && handle < int32_t(depth_states.size())) state = depth_states[size_t(handle)];
    // Every depth state gets stencil reference 0.
    device->OMSetDepthStencilState(state, 0);
    current_depth_state = handle;
}

// -1 binds the first rasterizer state made: culling off once the preset
// states exist.
void hal_dx10_c::bind_rasterizer_state(int32_t handle) {
    if (handle == current_rasterizer_state) return;
    ID3D10RasterizerState* state = nullptr;
    if (handle >= 0 && handle < int32_t(rasterizer_states.size())) {
        state = rasterizer_states[size_t(handle)];
    } else if (handle == -1 && !rasterizer_states.empty()) {
        state = rasterizer_states[0];
    }
    device->RSSetState(state);
    current_rasterizer_state = handle;
}

void hal_dx10_c::set_topology(int32_t kind) { device->IASetPrimitiveTopology(topology(kind)); }

bool hal_dx10_c::inputs_bound() {
    // Results are kept per shader and format pair in input_checks. For example, a shader reading
    // Position and TexCoord with a format carrying only Position stores false, logs TexCoord once,
    // and every later draw with that pair returns early.
    if (current_shader < 0 || current_shader >= int32_t(shaders.size()) || current_vertex_format < 0 ||
        current_vertex_format >= int32_t(vertex_formats.size())) {
        return true;  // nothing bound: the device draws nothing itself
    }
    // try_emplace stores true first so the map is searched only once; the real answer replaces it
    // below.
    const auto [check, first] = input_checks.try_emplace({current_shader, current_vertex_format}, true);
    if (first) {
        const hal_dx10_shader_t& shader = shaders[size_t(current_shader)];
        const std::vector<vertex_semantic_t> missing =
            vertex_inputs_missing(shader.inputs, vertex_formats[size_t(current_vertex_format)].semantics);
        check->second = missing.empty();
        if (!missing.empty() && log) {
            log->error("Shader %s reads %s, which vertex format %d does not carry; it is not drawn with it",
                       shader.name.c_str(), vertex_semantics_text(missing).c_str(), current_vertex_format);
        }
    }
    return check->second;
}

void hal_dx10_c::draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) {
    // Nothing is counted when the pair does not fit. Otherwise primitives are counted from
    // vertex_count, even for kinds the device skips.
    if (!inputs_bound()) return;
    set_topology(kind);
    if (vertex_count > 0 && topology(kind) != D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED) {
        device->Draw(UINT(vertex_count), UINT(first_vertex));
    }
    count_draw(hal_primitive_count(kind, vertex_count));
}

void hal_dx10_c::draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t, int32_t) {
    if (!inputs_bound()) return;
    set_topology(kind);
    if (index_count > 0 && topology(kind) != D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED) {
        // The base vertex is always 0, so indices address the bound streams from their bound
        // offsets.
        device->DrawIndexed(UINT(index_count), UINT(first_index), 0);
    }
    count_draw(hal_primitive_count(kind, index_count));
}

// Appended without overwriting what earlier draws still use; the ring
// starts over with a discarding map only when the draw does not fit.
bool hal_dx10_c::put_in_ring(const void* vertices, uint64_t bytes, uint32_t& start) {
    // The size test runs before the ring exists, so a draw that is too large never creates it.
    const hal_ring_place_t place = hal_ring_place(ring_position, bytes, hal_dx10_ring_bytes);
    if (!place.fits) {
        if (log) {
            log->error("A memory draw of %llu bytes is larger than the %u-byte vertex ring; it is not drawn",
                       static_cast<unsigned long long>(bytes), hal_dx10_ring_bytes);
        }
        return false;
    }
    // The ring is made on first use at its full size; if that fails, each memory draw returns
    // false until a later call succeeds.
    if (ring < 0) ring = add_vertex_buffer(int32_t(hal_dx10_ring_bytes), 2, nullptr);
    if (ring < 0) return false;
    ID3D10Buffer* buffer = vertex_buffers[size_t(ring)];
    void* mapped = nullptr;
    // A no-overwrite map lets draws already queued keep reading earlier regions; a discard map
    // hands back a fresh buffer when the ring starts over.
    if (FAILED(buffer->Map(place.discard ? D3D10_MAP_WRITE_DISCARD : D3D10_MAP_WRITE_NO_OVERWRITE, 0, &mapped))) {
        return false;
    }
    std::memcpy(static_cast<uint8_t*>(mapped) + place.start, vertices, size_t(bytes));
    buffer->Unmap();
    start = place.start;
    // The next draw starts right after this one; for example, 3 points of 8 bytes placed at 40
    // move the position to 64.
    ring_position = place.start + uint32_t(bytes);
    return true;
}

void hal_dx10_c::draw_from_memory(int32_t kind, const void* vertices, int32_t count, int32_t stride) {
    uint32_t start = 0;
    // The byte size comes from the caller's stride, but the device reads with the bound vertex
    // format's stride, so the two must agree. The product is formed in 64 bits, so it cannot
    // overflow before the ring test.
    if (!vertices || count <= 0 || stride <= 0 || !put_in_ring(vertices, uint64_t(count) * uint64_t(stride), start)) {
        return;
    }
    // Only stream 0 is replaced; shader, format and the rest come from the pending state. apply()
    // sends them before the input check, so the check sees the pair that will draw.
    pending_vertex_buffer[0] = ring;
    pending_offset[0] = start;
    apply();
    if (!inputs_bound()) return;
    set_topology(kind);
    if (topology(kind) != D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED) device->Draw(UINT(count), 0);
    // Memory draws add no primitives to the counts.
    count_draw(0);
}

void hal_dx10_c::draw_plain(int32_t kind, const float* points, int32_t count, int32_t blend, int32_t depth,
                            const float* rgba) {
    // Made on first use; a failed compile leaves plain_shader at -1, so the next call tries again.
    if (plain_shader < 0) {
        plain_shader = add_shader("hal_plain_2d", plain_vertex, nullptr, plain_fragment, nullptr);
        const ozmsdk_format_desc_t position = {0, 1, 0, 2};
        if (plain_shader >= 0) plain_format = add_vertex_format(&position, 1, plain_shader);
    }
    // Eight bytes per point: x and y as floats.
    draw_2d(kind, points, count, 8, plain_shader, plain_format, blend, depth, rgba, nullptr, -1, -1);
}

void hal_dx10_c::draw_textured(int32_t kind, const ozmsdk_hal_vt_t* vertices, int32_t count, int32_t texture,
                               int32_t sampler, int32_t blend, int32_t depth, const float* rgba) {
    // Made on first use like the plain shader, with textured_header shared by both stages.
    if (textured_shader < 0) {
        textured_shader =
            add_shader("hal_textured_2d", textured_vertex, nullptr, textured_fragment, textured_header);
        const ozmsdk_format_desc_t elements[2] = {{0, 1, 0, 2}, {0, 2, 0, 2}};
        if (textured_shader >= 0) textured_format = add_vertex_format(elements, 2, textured_shader);
    }
    draw_2d(kind, vertices, count, sizeof(ozmsdk_hal_vt_t), textured_shader, textured_format, blend, depth, rgba,
            "Base", texture, sampler);
}

void hal_dx10_c::draw_2d(int32_t kind, const void* vertices, int32_t count, int32_t stride, int32_t shader,
                         int32_t format, int32_t blend, int32_t depth, const float* rgba, const char* texture_name,
                         int32_t texture, int32_t sampler) {
    uint32_t start = 0;
    // The ring copy comes before reset, so a skipped draw leaves the pending state as it was.
    if (shader < 0 || format < 0 || !vertices || count <= 0 ||
        !put_in_ring(vertices, uint64_t(count) * uint64_t(stride), start)) {
        return;
    }
    // pending_shader is set right after the reset because set_shader_constant and set_texture look
    // up names in the pending shader; called before it, they would find nothing.
    reset(HAL_RESET_ALL);
    pending_shader = shader;
    const float scale_bias[4] = {hud_scale_x, hud_scale_y, hud_offset_x, hud_offset_y};
    const float white[4] = {1, 1, 1, 1};
    set_shader_constant("scaleBias", scale_bias, sizeof scale_bias);
    set_shader_constant("color", rgba ? rgba : white, sizeof white);
    pending_blend_state = blend;
    pending_depth_state = depth;
    pending_vertex_format = format;
    pending_vertex_buffer[0] = ring;
    pending_offset[0] = start;
    // Only the textured draw names an input; the plain draw keeps the texture slots as reset left
    // them.
    if (texture_name) set_texture(texture_name, texture, sampler);
    apply();
    set_topology(kind);
    // The draw starts at vertex 0 because stream 0 is already bound at the ring offset where this
    // draw was copied.
    if (topology(kind) != D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED) device->Draw(UINT(count), 0);
    count_draw(0);
}
