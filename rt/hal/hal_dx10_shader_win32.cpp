// Direct3D 10 back end: shaders, their named constants mirrored in memory,
// and texture and sampler inputs bound per stage in runs of slots.
#include "rt/hal/hal_dx10.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rt/hal/com_release.h"
#include "rt/hal/hal_ring.h"

namespace {

// Binary search by strcmp, so the rows must already be in the order sort_by_name leaves them. A
// null name, or one that differs only in case, finds nothing.
template <typename Row>
Row* find_row(std::vector<Row>& rows, const char* name) {
    if (!name) return nullptr;
    auto it = std::lower_bound(rows.begin(), rows.end(), name,
                               [](const Row& row, const char* key) { return std::strcmp(row.name.c_str(), key) < 0; });
    return it != rows.end() && it->name == name ? &*it : nullptr;
}

// Linear search, used while a shader is being read and its rows are still unsorted. A name found
// in several stages ends up in one row that holds each stage's place.
template <typename Row>
Row& row_named(std::vector<Row>& rows, const char* name) {
    for (Row& row : rows) {
        if (row.name == name) return row;
    }
    rows.emplace_back();
    rows.back().name = name;
    return rows.back();
}

template <typename Row>
void sort_by_name(std::vector<Row>& rows) {
    // Must order exactly as find_row compares, byte-wise, or lookups miss rows that exist.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
}

// Used when add_shader fails part way; it releases whatever shader stages and constant buffers
// were made before the failure.
void release_shader(hal_dx10_shader_t& shader) {
    com_release(shader.vertex);
    com_release(shader.geometry);
    com_release(shader.pixel);
    com_release(shader.signature);
    for (hal_dx10_stage_buffers_t& stage : shader.stages) {
        for (ID3D10Buffer*& buffer : stage.buffers) com_release(buffer);
    }
}

// The stage's constant buffers, their variables and its bound resources.
bool read_stage(ID3D10Device* device, ID3D10ShaderReflection* reflection, int32_t stage, hal_dx10_shader_t& shader) {
    D3D10_SHADER_DESC desc;
    if (FAILED(reflection->GetDesc(&desc))) return false;
    hal_dx10_stage_buffers_t& buffers = shader.stages[stage];
    // One device buffer per reflected constant buffer, stored at the reflection's index, which is
    // also the slot bind_shader binds it to.
    for (UINT b = 0; b < desc.ConstantBuffers; ++b) {
        ID3D10ShaderReflectionConstantBuffer* cbuffer = reflection->GetConstantBufferByIndex(b);
        D3D10_SHADER_BUFFER_DESC buffer_desc;
        if (!cbuffer || FAILED(cbuffer->GetDesc(&buffer_desc))) return false;
        D3D10_BUFFER_DESC device_desc = {};
        // Constant buffer sizes must be multiples of 16 bytes: a 20-byte buffer gets 32, and an
        // empty one still gets 16.
        device_desc.ByteWidth = std::max<UINT>(16, (buffer_desc.Size + 15) / 16 * 16);
        device_desc.Usage = D3D10_USAGE_DEFAULT;
        device_desc.BindFlags = D3D10_BIND_CONSTANT_BUFFER;
        ID3D10Buffer* buffer = nullptr;
        // Any failure fails the whole shader, and add_shader then releases what this stage already
        // made.
        if (FAILED(device->CreateBuffer(&device_desc, nullptr, &buffer))) return false;
        const int32_t index = int32_t(buffers.buffers.size());
        buffers.buffers.push_back(buffer);
        // The mirror starts zeroed and clean, so nothing is uploaded until some constant in this
        // buffer changes.
        buffers.copies.emplace_back(device_desc.ByteWidth, uint8_t(0));
        buffers.dirty.push_back(false);
        for (UINT v = 0; v < buffer_desc.Variables; ++v) {
            ID3D10ShaderReflectionVariable* variable = cbuffer->GetVariableByIndex(v);
            D3D10_SHADER_VARIABLE_DESC variable_desc;
            if (!variable || FAILED(variable->GetDesc(&variable_desc)) || !variable_desc.Name) continue;
            // Some compilers list textures and samplers as empty globals.
            if (variable_desc.Size == 0 || variable_desc.StartOffset + variable_desc.Size > device_desc.ByteWidth) {
                continue;
            }
            // Looked up by name across stages: a constant used in both the vertex and pixel stages
            // gets one row holding two buffer indices and offsets.
            hal_dx10_constant_t& row = row_named(shader.constants, variable_desc.Name);
            row.buffer[stage] = index;
            row.offset[stage] = variable_desc.StartOffset;
            row.size[stage] = variable_desc.Size;
        }
    }
    for (UINT r = 0; r < desc.BoundResources; ++r) {
        D3D10_SHADER_INPUT_BIND_DESC bind;
        if (FAILED(reflection->GetResourceBindingDesc(r, &bind)) || !bind.Name) continue;
        // Slots at or above hal_dx10_slots are dropped because the pending and current slot arrays
        // are only that wide, so such an input can never be set.
        if (bind.BindPoint >= UINT(hal_dx10_slots)) continue;
        // Textures and samplers keep separate rows, so a texture and a sampler may share a name.
        if (bind.Type == D3D10_SIT_TEXTURE) row_named(shader.textures, bind.Name).slot[stage] = int32_t(bind.BindPoint);
        if (bind.Type == D3D10_SIT_SAMPLER) row_named(shader.samplers, bind.Name).slot[stage] = int32_t(bind.BindPoint);
    }
    return true;
}

}  // namespace

int32_t hal_dx10_c::add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                               const char* header) {
    const char* texts[hal_dx10_stages] = {vertex, geometry, fragment};
    if (!vertex && !fragment) return -1;  // a geometry stage alone draws nothing
    // Profiles come from the device, so the same source compiles for the shader model that device
    // reports.
    const char* profiles[hal_dx10_stages] = {D3D10GetVertexShaderProfile(device),
                                             D3D10GetGeometryShaderProfile(device),
                                             D3D10GetPixelShaderProfile(device)};
    hal_dx10_shader_t record;
    record.name = name ? name : "";
    bool made = true;
    // Stops at the first stage that fails; stages are read in vertex, geometry, pixel order,
    // matching the stage indices used in every row.
    for (int32_t stage = 0; stage < hal_dx10_stages && made; ++stage) {
        if (!texts[stage]) continue;
        // Every stage sees the DX10 define and the same header before its own text.
        std::string source = "#define DX10\n";
        if (header) source += header;
        source += texts[stage];
        ID3D10Blob* code = nullptr;
        ID3D10Blob* errors = nullptr;
        // Strict, row-major matrices.
        HRESULT compiled = D3D10CompileShader(source.data(), source.size(), nullptr, nullptr, nullptr, "main",
                                              profiles[stage], 0x808, &code, &errors);
        // Compiler messages are dropped; a failure shows only as -1.
        com_release(errors);
        if (FAILED(compiled) || !code) {
            com_release(code);
            made = false;
            break;
        }
        const void* bytes = code->GetBufferPointer();
        const SIZE_T size = code->GetBufferSize();
        HRESULT created = E_FAIL;
        if (stage == 0) {
            created = device->CreateVertexShader(bytes, size, &record.vertex);
            // Input layouts are checked against the whole vertex code, which
            // carries the input signature: every runtime reads it there.
            if (SUCCEEDED(created) && !vertex_semantics_from_code(bytes, size_t(size), record.inputs)) created = E_FAIL;
            if (SUCCEEDED(created)) {
                // The code blob gets its own reference because the local one is released at the
                // end of the loop.
                code->AddRef();
                record.signature = code;
            }
        } else if (stage == 1) {
            created = device->CreateGeometryShader(bytes, size, &record.geometry);
        } else {
            created = device->CreatePixelShader(bytes, size, &record.pixel);
        }
        ID3D10ShaderReflection* reflection = nullptr;
        // Reflection runs on the same code the device received, so slots and offsets match the
        // created shader.
        if (SUCCEEDED(created) && SUCCEEDED(D3D10ReflectShader(bytes, size, &reflection))) {
            made = read_stage(device, reflection, stage, record);
        } else {
            made = false;
        }
        com_release(reflection);
        com_release(code);
    }
    // Nothing is appended on failure, so existing handles, which are indices into shaders, keep
    // their meaning.
    if (!made) {
        release_shader(record);
        return -1;
    }
    // Sorted only now because row_named appends while the stages are read, and find_row needs this
    // order.
    sort_by_name(record.constants);
    sort_by_name(record.textures);
    sort_by_name(record.samplers);
    shaders.push_back(std::move(record));
    return int32_t(shaders.size()) - 1;
}

// Bytes past the constant's own size are never written: the mirror is the
// size the shader declared.
void hal_dx10_c::set_shader_constant(const char* name, const void* data, int32_t bytes) {
    // Writes go to the pending shader, not the bound one; flush_constants later uploads only the
    // current shader's dirty buffers.
    if (pending_shader < 0 || pending_shader >= int32_t(shaders.size()) || !data || bytes <= 0) return;
    hal_dx10_shader_t& shader = shaders[size_t(pending_shader)];
    hal_dx10_constant_t* row = find_row(shader.constants, name);
    if (!row) return;
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        if (row->buffer[stage] < 0) continue;
        hal_dx10_stage_buffers_t& buffers = shader.stages[stage];
        uint8_t* target = buffers.copies[size_t(row->buffer[stage])].data() + row->offset[stage];
        // The copy stops at the smaller size: a 16-byte float4 given 32 bytes takes 16, and given
        // 8 bytes changes only its first 8.
        const size_t n = std::min<size_t>(size_t(bytes), row->size[stage]);
        // An unchanged value leaves the buffer clean, so setting the same constant every frame
        // costs no upload.
        if (std::memcmp(target, data, n) == 0) continue;
        std::memcpy(target, data, n);
        buffers.dirty[size_t(row->buffer[stage])] = true;
    }
}

void hal_dx10_c::flush_constants() {
    // Only the bound shader's buffers are uploaded; another shader's dirty mirrors wait until that
    // shader is current at a flush.
    if (current_shader < 0 || current_shader >= int32_t(shaders.size())) return;
    hal_dx10_shader_t& shader = shaders[size_t(current_shader)];
    for (hal_dx10_stage_buffers_t& buffers : shader.stages) {
        for (size_t b = 0; b < buffers.buffers.size(); ++b) {
            if (!buffers.dirty[b]) continue;
            // The whole mirror replaces the buffer, so one upload covers every constant changed in
            // it since the last flush.
            device->UpdateSubresource(buffers.buffers[b], 0, nullptr, buffers.copies[b].data(), 0, 0);
            buffers.dirty[b] = false;
            ++constant_uploads;
        }
    }
}

// -1 leaves the device's shaders in place but forgets them, so the same
// shader bound again reaches the device.
void hal_dx10_c::bind_shader(int32_t handle) {
    // Constant buffers go to slots 0 onward in reflection order, matching read_stage's indices; a
    // stage without any leaves the earlier bindings in place.
    if (handle != current_shader && handle >= 0 && handle < int32_t(shaders.size())) {
        hal_dx10_shader_t& shader = shaders[size_t(handle)];
        device->VSSetShader(shader.vertex);
        device->GSSetShader(shader.geometry);
        device->PSSetShader(shader.pixel);
        hal_dx10_stage_buffers_t* stages = shader.stages;
        if (!stages[0].buffers.empty()) {
            device->VSSetConstantBuffers(0, UINT(stages[0].buffers.size()), stages[0].buffers.data());
        }
        if (!stages[1].buffers.empty()) {
            device->GSSetConstantBuffers(0, UINT(stages[1].buffers.size()), stages[1].buffers.data());
        }
        if (!stages[2].buffers.empty()) {
            device->PSSetConstantBuffers(0, UINT(stages[2].buffers.size()), stages[2].buffers.data());
        }
    }
    current_shader = handle;
    // Counted on every call, including repeats and -1.
    count_shader(handle);
}

// A shader declares a texture's sampler at the texture's register index,
// so both go to the same slot.
void hal_dx10_c::set_texture(const char* name, int32_t texture, int32_t sampler) {
    if (pending_shader < 0 || pending_shader >= int32_t(shaders.size())) return;
    hal_dx10_input_t* row = find_row(shaders[size_t(pending_shader)].textures, name);
    if (!row) return;
    // Only pending slots change here; bind_textures and bind_samplers send them to the device
    // later.
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        if (row->slot[stage] < 0) continue;
        pending_texture[stage][row->slot[stage]] = texture;
        pending_sampler[stage][row->slot[stage]] = sampler;
    }
}

void hal_dx10_c::bind_stage_range(int32_t stage, int32_t first, int32_t count, bool samplers) {
    if (samplers) {
        ID3D10SamplerState* states[hal_dx10_slots] = {};
        // Unknown handles bind null and are still recorded as current, so the run is not sent
        // again until the pending value changes.
        for (int32_t i = 0; i < count; ++i) {
            int32_t handle = pending_sampler[stage][first + i];
            if (handle >= 0 && handle < int32_t(sampler_states.size())) states[i] = sampler_states[size_t(handle)];
            current_sampler[stage][first + i] = handle;
        }
        if (stage == 0) device->VSSetSamplers(UINT(first), UINT(count), states);
        if (stage == 1) device->GSSetSamplers(UINT(first), UINT(count), states);
        if (stage == 2) device->PSSetSamplers(UINT(first), UINT(count), states);
        return;
    }
    ID3D10ShaderResourceView* views[hal_dx10_slots] = {};
    for (int32_t i = 0; i < count; ++i) {
        int32_t handle = pending_texture[stage][first + i];
        if (handle >= 0 && handle < int32_t(textures.size())) views[i] = textures[size_t(handle)].srv;
        current_texture[stage][first + i] = handle;
    }
    if (stage == 0) device->VSSetShaderResources(UINT(first), UINT(count), views);
    if (stage == 1) device->GSSetShaderResources(UINT(first), UINT(count), views);
    if (stage == 2) device->PSSetShaderResources(UINT(first), UINT(count), views);
    // Only texture runs are counted in resource_ranges; sampler runs return before this.
    ++resource_ranges;
}

void hal_dx10_c::bind_textures() {
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        int32_t first = 0, last = 0;
        // One call per stage covers the first through the last differing slot, including unchanged
        // slots between them. For example, changes at slots 2 and 5 send 4 views starting at slot
        // 2.
        if (hal_changed_range(current_texture[stage], pending_texture[stage], hal_dx10_slots, first, last)) {
            bind_stage_range(stage, first, last - first + 1, false);
        }
    }
}

void hal_dx10_c::bind_samplers() {
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        int32_t first = 0, last = 0;
        // Samplers are compared separately from textures, so a slot whose texture changed but
        // whose sampler did not sends only the view.
        if (hal_changed_range(current_sampler[stage], pending_sampler[stage], hal_dx10_slots, first, last)) {
            bind_stage_range(stage, first, last - first + 1, true);
        }
    }
}
