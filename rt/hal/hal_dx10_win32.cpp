// Direct3D 10 back end: construction, resources and state objects.
#include "rt/hal/hal_dx10.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/image/img.h"
#include "rt/hal/com_release.h"

namespace {

// Appends the record and returns its index as the handle. Nothing in this file erases from these
// lists, so a handle stays valid and counts up from 0 in creation order.
template <typename T>
int32_t store(std::vector<T>& list, T item) {
    list.push_back(item);
    return int32_t(list.size()) - 1;
}

// Lists the block-compressed formats, which level_pitch measures in 4 x 4 blocks rather than in
// pixels.
bool is_compressed(int32_t format) {
    return format == OZMSDK_IMG_FORMAT_DXT1 || format == OZMSDK_IMG_FORMAT_DXT3 ||
           format == OZMSDK_IMG_FORMAT_DXT5 || format == OZMSDK_IMG_FORMAT_ATI1N ||
           format == OZMSDK_IMG_FORMAT_ATI2N;
}

// Bytes of one row of a level (of one row of 4 x 4 blocks for block formats)
// and the number of such rows.
void level_pitch(const img_c& image, int32_t level, UINT& row_pitch, UINT& rows) {
    // Each level halves the size but never goes below 1, so a 100 x 50 image at level 7 is 1 x 1,
    // not 0 x 0.
    UINT width = UINT(std::max(1, image.width >> level));
    UINT height = UINT(std::max(1, image.height >> level));
    // Example: a 100 x 50 DXT1 image at level 0 has (100 + 3) / 4 = 25 blocks of 8 bytes, so 200
    // bytes a row, and (50 + 3) / 4 = 13 block rows. At level 2 it is 25 x 12 pixels, so 7 blocks
    // (56 bytes) and 3 rows.
    if (is_compressed(image.format)) {
        // DXT1 and ATI1N blocks take 8 bytes; the other block formats take 16.
        bool small_blocks = image.format == OZMSDK_IMG_FORMAT_DXT1 || image.format == OZMSDK_IMG_FORMAT_ATI1N;
        row_pitch = (width + 3) / 4 * (small_blocks ? 8 : 16);
        rows = (height + 3) / 4;
    } else {
        row_pitch = width * UINT(image.bytes_per_pixel());
        rows = height;
    }
}

// Depth formats and the typeless forms that make a depth target readable.
struct depth_forms_t {
    DXGI_FORMAT depth, typeless, view;
};

// Only HAL_FORMAT_DEPTH16 gets the 16-bit forms. Every other value, including a non-depth format,
// falls through to the 24-bit depth with 8-bit stencil.
depth_forms_t depth_forms(int32_t format) {
    if (format == HAL_FORMAT_DEPTH16) return {DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_UNORM};
    return {DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_R24_UNORM_X8_TYPELESS};
}

// Alpha blending takes no colour factors: the colour ones become their
// alpha counterparts (the plain colour factors zero, as the engine's blend
// presets expect).
D3D10_BLEND alpha_factor(int32_t factor) {
    // Only the four colour factors are remapped. Every other code is cast directly, so those HAL
    // codes must have the same values as D3D10_BLEND.
    switch (factor) {
    case HAL_BLEND_SRC_COLOR:
    case HAL_BLEND_DEST_COLOR: return D3D10_BLEND_ZERO;
    case HAL_BLEND_INV_SRC_COLOR: return D3D10_BLEND_INV_SRC_ALPHA;
    case HAL_BLEND_INV_DEST_COLOR: return D3D10_BLEND_INV_DEST_ALPHA;
    default: return D3D10_BLEND(factor);
    }
}

// A render-target or depth view of a 2-D texture: plain or multisampled,
// one slice or all of them. False for other kinds of resource.
template <typename Desc, typename Dimension>
bool describe_target_view(ID3D10Resource* resource, DXGI_FORMAT format, const Dimension (&kinds)[4], Desc& desc) {
    D3D10_RESOURCE_DIMENSION kind;
    resource->GetType(&kind);
    if (kind != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return false;
    D3D10_TEXTURE2D_DESC t;
    static_cast<ID3D10Texture2D*>(resource)->GetDesc(&t);
    // Zeroing leaves MipSlice and FirstArraySlice at 0, so the view always covers mip 0 from the
    // first slice onward.
    desc = {};
    // A format of 0 (DXGI_FORMAT_UNKNOWN) means "use the texture's own format".
    desc.Format = format ? format : t.Format;
    const bool multisampled = t.SampleDesc.Count >= 2;
    // A six-slice cube target therefore gets an array view over all six faces.
    if (t.ArraySize > 1) {
        desc.ViewDimension = kinds[multisampled ? 3 : 2];
        if (multisampled) {
            desc.Texture2DMSArray.ArraySize = t.ArraySize;
        } else {
            desc.Texture2DArray.ArraySize = t.ArraySize;
        }
    } else {
        desc.ViewDimension = kinds[multisampled ? 1 : 0];
    }
    return true;
}

}  // namespace

// Maps an image format to a DXGI format, using the sRGB form where srgb is set and one exists.
// Formats with no entry, such as the three-channel RGB8 and RGB16 layouts, give
// DXGI_FORMAT_UNKNOWN, which callers treat as a failure.
DXGI_FORMAT hal_dx10_format(int32_t format, bool srgb) {
    switch (format) {
    case OZMSDK_IMG_FORMAT_R8: return DXGI_FORMAT_R8_UNORM;
    case OZMSDK_IMG_FORMAT_RG8: return DXGI_FORMAT_R8G8_UNORM;
    case OZMSDK_IMG_FORMAT_RGBA8: return srgb ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
    case OZMSDK_IMG_FORMAT_R16: return DXGI_FORMAT_R16_UNORM;
    case OZMSDK_IMG_FORMAT_RG16: return DXGI_FORMAT_R16G16_UNORM;
    case OZMSDK_IMG_FORMAT_RGBA16: return DXGI_FORMAT_R16G16B16A16_UNORM;
    case OZMSDK_IMG_FORMAT_R16F: return DXGI_FORMAT_R16_FLOAT;
    case OZMSDK_IMG_FORMAT_RG16F: return DXGI_FORMAT_R16G16_FLOAT;
    case OZMSDK_IMG_FORMAT_RGBA16F: return DXGI_FORMAT_R16G16B16A16_FLOAT;
    case OZMSDK_IMG_FORMAT_R32F: return DXGI_FORMAT_R32_FLOAT;
    case OZMSDK_IMG_FORMAT_RG32F: return DXGI_FORMAT_R32G32_FLOAT;
    case OZMSDK_IMG_FORMAT_RGBA32F: return DXGI_FORMAT_R32G32B32A32_FLOAT;
    case OZMSDK_IMG_FORMAT_RGB9E5: return DXGI_FORMAT_R9G9B9E5_SHAREDEXP;
    case 19: return DXGI_FORMAT_R11G11B10_FLOAT;
    case OZMSDK_IMG_FORMAT_RGB565: return DXGI_FORMAT_B5G6R5_UNORM;
    case OZMSDK_IMG_FORMAT_RGB10A2: return DXGI_FORMAT_R10G10B10A2_UNORM;
    case HAL_FORMAT_DEPTH16: return DXGI_FORMAT_D16_UNORM;
    case HAL_FORMAT_DEPTH24: return DXGI_FORMAT_D24_UNORM_S8_UINT;
    case OZMSDK_IMG_FORMAT_DXT1: return srgb ? DXGI_FORMAT_BC1_UNORM_SRGB : DXGI_FORMAT_BC1_UNORM;
    case OZMSDK_IMG_FORMAT_DXT3: return srgb ? DXGI_FORMAT_BC2_UNORM_SRGB : DXGI_FORMAT_BC2_UNORM;
    case OZMSDK_IMG_FORMAT_DXT5: return srgb ? DXGI_FORMAT_BC3_UNORM_SRGB : DXGI_FORMAT_BC3_UNORM;
    case OZMSDK_IMG_FORMAT_ATI1N: return DXGI_FORMAT_BC4_UNORM;
    case OZMSDK_IMG_FORMAT_ATI2N: return DXGI_FORMAT_BC5_UNORM;
    default: return DXGI_FORMAT_UNKNOWN;
    }
}

// The device is taken as given; this constructor does not AddRef it.
hal_dx10_c::hal_dx10_c(ID3D10Device* owner_device, trace_c* logger) : device(owner_device) {
    log = logger;
    texture_units = hal_dx10_slots;
    max_anisotropy = 16;
    target_slots = hal_max_targets;
    // Pending bindings start empty (-1) for every stage and slot. reset_device_state then clears
    // the current ones, so nothing is assumed bound yet.
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        for (int32_t slot = 0; slot < hal_dx10_slots; ++slot) {
            pending_texture[stage][slot] = pending_sampler[stage][slot] = -1;
        }
    }
    reset_device_state();
}

hal_dx10_c::~hal_dx10_c() {
    // ClearState unbinds everything from the pipeline before the objects below are released.
    if (device) device->ClearState();
    for (hal_dx10_shader_t& shader : shaders) {
        com_release(shader.vertex);
        com_release(shader.geometry);
        com_release(shader.pixel);
        com_release(shader.signature);
        for (hal_dx10_stage_buffers_t& stage : shader.stages) {
            for (ID3D10Buffer*& buffer : stage.buffers) com_release(buffer);
        }
    }
    for (hal_dx10_vertex_format_t& format : vertex_formats) com_release(format.layout);
    for (ID3D10Buffer*& buffer : vertex_buffers) com_release(buffer);
    for (hal_dx10_index_buffer_t& buffer : index_buffers) com_release(buffer.buffer);
    for (ID3D10SamplerState*& state : sampler_states) com_release(state);
    for (ID3D10BlendState*& state : blend_states) com_release(state);
    for (ID3D10DepthStencilState*& state : depth_states) com_release(state);
    for (ID3D10RasterizerState*& state : rasterizer_states) com_release(state);
    // Textures go through del_texture so their views are released along with the resource. Records
    // whose views are already null are handled by com_release on null pointers.
    for (int32_t i = 0; i < int32_t(textures.size()); ++i) del_texture(i);
}

void hal_dx10_c::set_main_views(ID3D10RenderTargetView* render, ID3D10DepthStencilView* depth) {
    // The pointers are kept as given, and the destructor does not release these two views.
    main_render = render;
    main_depth = depth;
}

// The mask only clears pending bindings. The current_* arrays still hold what the device has, so
// the next bind can tell what actually changed.
void hal_dx10_c::reset(int32_t mask) {
    hal_c::reset(mask);
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        for (int32_t slot = 0; slot < hal_dx10_slots; ++slot) {
            if (mask & HAL_RESET_TEXTURES) pending_texture[stage][slot] = -1;
            if (mask & HAL_RESET_SAMPLERS) pending_sampler[stage][slot] = -1;
        }
    }
}

// The current rasterizer state -2 makes the first bind reach the device
// even for -1 (which binds the first state made).
void hal_dx10_c::reset_device_state() {
    // Forgetting what the device holds forces the next bind of each texture and sampler to be sent
    // again.
    for (int32_t stage = 0; stage < hal_dx10_stages; ++stage) {
        for (int32_t slot = 0; slot < hal_dx10_slots; ++slot) {
            current_texture[stage][slot] = current_sampler[stage][slot] = -1;
        }
    }
    hal_c::reset_device_state();
    // Assigned after the base call, so this value is the one that stands whatever the base sets.
    current_rasterizer_state = -2;
}

// Builds a view over every mip from level 0. A format of 0 keeps the resource's format, and any
// resource that is not a texture gives nullptr.
ID3D10ShaderResourceView* hal_dx10_c::create_srv(ID3D10Resource* resource, DXGI_FORMAT format) {
    D3D10_RESOURCE_DIMENSION kind;
    resource->GetType(&kind);
    D3D10_SHADER_RESOURCE_VIEW_DESC desc = {};
    if (kind == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
        D3D10_TEXTURE1D_DESC t;
        static_cast<ID3D10Texture1D*>(resource)->GetDesc(&t);
        desc.Format = format ? format : t.Format;
        desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE1D;
        desc.Texture1D.MipLevels = t.MipLevels;
    } else if (kind == D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
        D3D10_TEXTURE2D_DESC t;
        static_cast<ID3D10Texture2D*>(resource)->GetDesc(&t);
        desc.Format = format ? format : t.Format;
        // Cube maps are recognised by the misc flag together with more than one slice. A plain
        // multi-slice texture gets an array view instead.
        if (t.ArraySize > 1 && (t.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE)) {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
            desc.TextureCube.MipLevels = t.MipLevels;
        } else if (t.ArraySize > 1) {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2DARRAY;
            desc.Texture2DArray.MipLevels = t.MipLevels;
            desc.Texture2DArray.ArraySize = t.ArraySize;
        } else if (t.SampleDesc.Count >= 2) {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2DMS;
        } else {
            desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
            desc.Texture2D.MipLevels = t.MipLevels;
        }
    } else if (kind == D3D10_RESOURCE_DIMENSION_TEXTURE3D) {
        D3D10_TEXTURE3D_DESC t;
        static_cast<ID3D10Texture3D*>(resource)->GetDesc(&t);
        desc.Format = format ? format : t.Format;
        desc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D.MipLevels = t.MipLevels;
    } else {
        return nullptr;
    }
    ID3D10ShaderResourceView* view = nullptr;
    // On failure the view stays unset and nullptr is returned. Callers store that null in the
    // record without a check.
    if (FAILED(device->CreateShaderResourceView(resource, &desc, &view))) return nullptr;
    return view;
}

ID3D10RenderTargetView* hal_dx10_c::create_rtv(ID3D10Resource* resource, DXGI_FORMAT format) {
    static const D3D10_RTV_DIMENSION kinds[4] = {D3D10_RTV_DIMENSION_TEXTURE2D, D3D10_RTV_DIMENSION_TEXTURE2DMS,
                                                 D3D10_RTV_DIMENSION_TEXTURE2DARRAY,
                                                 D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY};
    D3D10_RENDER_TARGET_VIEW_DESC desc;
    ID3D10RenderTargetView* view = nullptr;
    if (!describe_target_view(resource, format, kinds, desc) ||
        FAILED(device->CreateRenderTargetView(resource, &desc, &view))) {
        return nullptr;
    }
    return view;
}

ID3D10DepthStencilView* hal_dx10_c::create_dsv(ID3D10Resource* resource, DXGI_FORMAT format) {
    static const D3D10_DSV_DIMENSION kinds[4] = {D3D10_DSV_DIMENSION_TEXTURE2D, D3D10_DSV_DIMENSION_TEXTURE2DMS,
                                                 D3D10_DSV_DIMENSION_TEXTURE2DARRAY,
                                                 D3D10_DSV_DIMENSION_TEXTURE2DMSARRAY};
    D3D10_DEPTH_STENCIL_VIEW_DESC desc;
    ID3D10DepthStencilView* view = nullptr;
    if (!describe_target_view(resource, format, kinds, desc) ||
        FAILED(device->CreateDepthStencilView(resource, &desc, &view))) {
        return nullptr;
    }
    return view;
}

int32_t hal_dx10_c::create_texture(img_c* image, int32_t flags) {
    // A missing image, a missing pixel buffer, or a non-positive width or height yields -1 before
    // any device call.
    if (!image || !image->buf() || image->width <= 0 || image->height <= 0) return -1;
    switch (image->format) {
    // hal_dx10_format has no three-channel entries, so these formats are widened to four channels
    // first. The lookup below reads image->format again, so the conversion has to change the image
    // itself.
    case OZMSDK_IMG_FORMAT_RGB8: image->convert(OZMSDK_IMG_FORMAT_RGBA8); break;
    case OZMSDK_IMG_FORMAT_RGB16: image->convert(OZMSDK_IMG_FORMAT_RGBA16); break;
    case OZMSDK_IMG_FORMAT_RGB16F: image->convert(OZMSDK_IMG_FORMAT_RGBA16F); break;
    case OZMSDK_IMG_FORMAT_RGB32F: image->convert(OZMSDK_IMG_FORMAT_RGBA32F); break;
    default: break;
    }
    // Flag bit 0x4 is passed as the srgb choice of the format lookup.
    DXGI_FORMAT format = hal_dx10_format(image->format, (flags & 0x4) != 0);
    // Depth formats are refused here because image textures are immutable and bound only as shader
    // resources.
    if (format == DXGI_FORMAT_UNKNOWN || format == DXGI_FORMAT_D16_UNORM || format == DXGI_FORMAT_D24_UNORM_S8_UINT) {
        return -1;
    }
    // An image depth of 0 marks a cube map, which becomes a six-slice 2-D texture.
    const bool cube = image->depth == 0;
    const int32_t faces = cube ? 6 : 1;
    const int32_t levels = std::max(1, image->mip_count);
    // Levels outermost in the image's buffer, the faces of a level after
    // one another; a volume's slice pitch is one slice of its level.
    std::vector<D3D10_SUBRESOURCE_DATA> data(size_t(faces) * size_t(levels));
    for (int32_t face = 0; face < faces; ++face) {
        for (int32_t level = 0; level < levels; ++level) {
            UINT row_pitch = 0, rows = 0;
            level_pitch(*image, level, row_pitch, rows);
            D3D10_SUBRESOURCE_DATA& d = data[size_t(face) * size_t(levels) + size_t(level)];
            d.SysMemPitch = row_pitch;
            // For a 2-D face this is the face's size, used below to step between faces. For a
            // volume it is one depth slice, as Direct3D expects.
            d.SysMemSlicePitch = row_pitch * rows;
            // The level's start comes from image->byte_size(0, level), and each further face of
            // that level follows after one slice pitch.
            d.pSysMem = image->buf() + image->byte_size(0, level) + int64_t(face) * d.SysMemSlicePitch;
        }
    }
    ID3D10Resource* resource = nullptr;
    HRESULT result = E_FAIL;
    // A single row with depth 1 becomes a 1-D texture. Depth 0 (cube) or 1 becomes 2-D, and any
    // greater depth becomes 3-D.
    if (image->height == 1 && image->depth == 1) {
        D3D10_TEXTURE1D_DESC desc = {};
        desc.Width = UINT(image->width);
        desc.MipLevels = UINT(levels);
        desc.ArraySize = 1;
        desc.Format = format;
        desc.Usage = D3D10_USAGE_IMMUTABLE;
        desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
        ID3D10Texture1D* texture = nullptr;
        result = device->CreateTexture1D(&desc, data.data(), &texture);
        resource = texture;
    } else if (image->depth <= 1) {
        D3D10_TEXTURE2D_DESC desc = {};
        desc.Width = UINT(image->width);
        desc.Height = UINT(image->height);
        desc.MipLevels = UINT(levels);
        desc.ArraySize = UINT(faces);
        desc.Format = format;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D10_USAGE_IMMUTABLE;
        desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
        desc.MiscFlags = cube ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0;
        ID3D10Texture2D* texture = nullptr;
        result = device->CreateTexture2D(&desc, data.data(), &texture);
        resource = texture;
    } else {
        D3D10_TEXTURE3D_DESC desc = {};
        desc.Width = UINT(image->width);
        desc.Height = UINT(image->height);
        desc.Depth = UINT(image->depth);
        desc.MipLevels = UINT(levels);
        desc.Format = format;
        desc.Usage = D3D10_USAGE_IMMUTABLE;
        desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
        ID3D10Texture3D* texture = nullptr;
        result = device->CreateTexture3D(&desc, data.data(), &texture);
        resource = texture;
    }
    // If creation fails, nothing is stored and the texture byte count is left unchanged.
    if (FAILED(result) || !resource) return -1;
    hal_dx10_texture_t record;
    record.resource = resource;
    record.format = record.srv_format = format;
    // The view is made with the same format as the texture. If it cannot be made, the record is
    // still stored with a null view.
    record.srv = create_srv(resource, format);
    // The count covers all levels that were uploaded. It is added to texture_bytes, which targets
    // made below do not contribute to.
    record.bytes = image->byte_size(0, levels);
    record.width = image->width;
    record.height = image->height;
    texture_bytes += record.bytes;
    return store(textures, record);
}

// Releases the views and the resource but keeps the slot, so other handles keep their indices.
// Calling it again is harmless because com_release is given the now-null pointers.
void hal_dx10_c::del_texture(int32_t handle) {
    if (handle < 0 || handle >= int32_t(textures.size())) return;
    hal_dx10_texture_t& t = textures[size_t(handle)];
    com_release(t.srv);
    com_release(t.rtv);
    com_release(t.dsv);
    com_release(t.resource);
}

// A colour target is always a 2-D texture with one mip, bindable both as a target and for
// sampling. The cube flag makes six slices, with a cube shader view and an array target view.
int32_t hal_dx10_c::add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples,
                                      int32_t flags) {
    DXGI_FORMAT dxgi = hal_dx10_format(format, false);
    if (dxgi == DXGI_FORMAT_UNKNOWN || width <= 0 || height <= 0) return -1;
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = (flags & HAL_TARGET_CUBE) ? 6 : 1;
    desc.Format = dxgi;
    // A sample count of 0 or less is treated as one sample.
    desc.SampleDesc.Count = UINT(std::max(1, samples));
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET;
    desc.MiscFlags = (flags & HAL_TARGET_CUBE) ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0;
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture))) return -1;
    hal_dx10_texture_t record;
    record.resource = texture;
    record.format = record.srv_format = record.rtv_format = dxgi;
    record.srv = create_srv(texture, dxgi);
    record.rtv = create_rtv(texture, dxgi);
    record.width = width;
    record.height = height;
    return store(textures, record);
}

int32_t hal_dx10_c::add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples,
                                     int32_t flags) {
    // Unlike colour targets, the format here is not checked: depth_forms picks the 24-bit form for
    // anything that is not DEPTH16.
    if (width <= 0 || height <= 0) return -1;
    const depth_forms_t forms = depth_forms(format);
    const bool readable = (flags & HAL_DEPTH_READABLE) != 0;
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // A readable depth target is created typeless so that a depth view and a shader view, with
    // their different formats, can both be made on it.
    desc.Format = readable ? forms.typeless : forms.depth;
    desc.SampleDesc.Count = UINT(std::max(1, samples));
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_DEPTH_STENCIL | (readable ? D3D10_BIND_SHADER_RESOURCE : 0);
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture))) return -1;
    hal_dx10_texture_t record;
    record.resource = texture;
    record.format = desc.Format;
    if (readable) {
        record.srv_format = forms.view;
        record.srv = create_srv(texture, forms.view);
    }
    // The record keeps the formats of its views so resize_target can rebuild them on a new
    // texture.
    record.dsv_format = forms.depth;
    record.dsv = create_dsv(texture, forms.depth);
    record.width = width;
    record.height = height;
    return store(textures, record);
}

// Recreates a 2-D target at a new size with its other settings unchanged, then remakes only the
// views it had, each in its stored format. Contents are lost.
bool hal_dx10_c::resize_target(int32_t handle, int32_t width, int32_t height) {
    if (handle < 0 || handle >= int32_t(textures.size()) || width <= 0 || height <= 0) return false;
    hal_dx10_texture_t& t = textures[size_t(handle)];
    if (!t.resource) return false;
    D3D10_RESOURCE_DIMENSION kind;
    t.resource->GetType(&kind);
    if (kind != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return false;
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D*>(t.resource)->GetDesc(&desc);
    // A cube target comes back as one plain 2-D slice, since the array size and the cube flag are
    // both reset.
    desc.ArraySize = 1;
    desc.MiscFlags &= ~UINT(D3D10_RESOURCE_MISC_TEXTURECUBE);
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    const bool had_srv = t.srv, had_rtv = t.rtv, had_dsv = t.dsv;
    com_release(t.srv);
    com_release(t.rtv);
    com_release(t.dsv);
    com_release(t.resource);
    ID3D10Texture2D* texture = nullptr;
    // If the new texture cannot be made, the record is left with no resource and no views. Later
    // resizes and resolves of it then return early.
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture))) return false;
    t.resource = texture;
    if (had_srv) t.srv = create_srv(texture, t.srv_format);
    if (had_rtv) t.rtv = create_rtv(texture, t.rtv_format);
    if (had_dsv) t.dsv = create_dsv(texture, t.dsv_format);
    t.width = width;
    t.height = height;
    return true;
}

void hal_dx10_c::resolve_target(int32_t destination, int32_t source) {
    if (destination < 0 || destination >= int32_t(textures.size()) || source < 0 ||
        source >= int32_t(textures.size())) {
        return;
    }
    hal_dx10_texture_t& d = textures[size_t(destination)];
    hal_dx10_texture_t& s = textures[size_t(source)];
    if (!d.resource || !s.resource) return;
    // Resolves subresource 0 of a multisampled source into the destination, using the source
    // record's format.
    device->ResolveSubresource(d.resource, 0, s.resource, 0, s.format);
}

// An input layout is checked against the vertex shader's input signature, so it needs a shader
// that kept its signature blob. The resulting format is tied to that shader's inputs.
int32_t hal_dx10_c::add_vertex_format(const ozmsdk_format_desc_t* elements, int32_t count, int32_t shader) {
    if (shader < 0 || shader >= int32_t(shaders.size()) || !shaders[size_t(shader)].signature ||
        !vertex_format_valid(elements, count)) {
        return -1;
    }
    D3D10_INPUT_ELEMENT_DESC inputs[32] = {};
    hal_dx10_vertex_format_t record;
    if (!vertex_format_semantics(elements, count, record.semantics)) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const ozmsdk_format_desc_t& e = elements[i];
        static const DXGI_FORMAT floats[] = {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT,
                                             DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT};
        static const DXGI_FORMAT halves[] = {DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_UNKNOWN,
                                             DXGI_FORMAT_R16G16B16A16_FLOAT};
        static const DXGI_FORMAT bytes[] = {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_UNKNOWN,
                                            DXGI_FORMAT_R8G8B8A8_UNORM};
        DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
        // Element counts run from 1 to 4. Three-component halves and bytes have no DXGI form and
        // stay unknown, which CreateInputLayout then rejects.
        if (e.type == 0) format = floats[e.count - 1];
        if (e.type == 1) format = halves[e.count - 1];
        if (e.type == 2) format = bytes[e.count - 1];
        D3D10_INPUT_ELEMENT_DESC& in = inputs[i];
        in.SemanticName = vertex_usage_semantic(e.usage);
        in.SemanticIndex = record.semantics[size_t(i)].index;
        in.Format = format;
        in.InputSlot = UINT(e.stream);
        // Each element starts where the previous one on the same stream ended. For example,
        // elements of 12 and 8 bytes on stream 0 get offsets 0 and 12 and a stride of 20.
        in.AlignedByteOffset = record.strides[e.stream];
        in.InputSlotClass = D3D10_INPUT_PER_VERTEX_DATA;
        record.strides[e.stream] += UINT(e.count * hal_element_type_size(e.type));
    }
    ID3D10Blob* signature = shaders[size_t(shader)].signature;
    if (FAILED(device->CreateInputLayout(inputs, UINT(count), signature->GetBufferPointer(),
                                         signature->GetBufferSize(), &record.layout))) {
        return -1;
    }
    return store(vertex_formats, record);
}

int32_t hal_dx10_c::add_vertex_buffer(int32_t bytes, int32_t kind, const void* data) {
    // Buffers of kind HAL_BUFFER_STATIC need their data at creation, because an immutable buffer
    // cannot be written later.
    if (bytes <= 0 || (kind == HAL_BUFFER_STATIC && !data)) return -1;
    D3D10_BUFFER_DESC desc = {};
    desc.ByteWidth = UINT(bytes);
    // Kind 0 is immutable, 1 is default, and anything else is dynamic. Only kind 2 gets CPU write
    // access.
    desc.Usage = kind == 0 ? D3D10_USAGE_IMMUTABLE : kind == 1 ? D3D10_USAGE_DEFAULT : D3D10_USAGE_DYNAMIC;
    desc.BindFlags = D3D10_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = kind == 2 ? D3D10_CPU_ACCESS_WRITE : 0;
    D3D10_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D10Buffer* buffer = nullptr;
    if (FAILED(device->CreateBuffer(&desc, data ? &initial : nullptr, &buffer))) return -1;
    return store(vertex_buffers, buffer);
}

int32_t hal_dx10_c::add_index_buffer(int32_t count, int32_t index_size, int32_t kind, const void* data) {
    if (count <= 0 || (index_size != 2 && index_size != 4) || (kind == HAL_BUFFER_STATIC && !data)) return -1;
    D3D10_BUFFER_DESC desc = {};
    // The byte size is the index count times 2 or 4. For example, 300 16-bit indices need 600
    // bytes.
    desc.ByteWidth = UINT(count) * UINT(index_size);
    desc.Usage = kind == 0 ? D3D10_USAGE_IMMUTABLE : kind == 1 ? D3D10_USAGE_DEFAULT : D3D10_USAGE_DYNAMIC;
    desc.BindFlags = D3D10_BIND_INDEX_BUFFER;
    desc.CPUAccessFlags = kind == 2 ? D3D10_CPU_ACCESS_WRITE : 0;
    D3D10_SUBRESOURCE_DATA initial = {data, 0, 0};
    hal_dx10_index_buffer_t record;
    if (FAILED(device->CreateBuffer(&desc, data ? &initial : nullptr, &record.buffer))) return -1;
    record.count = count;
    record.index_size = index_size;
    return store(index_buffers, record);
}

int32_t hal_dx10_c::add_sampler_state(int32_t filter, bool clamp_u, bool clamp_v, bool clamp_w, int32_t extra) {
    // Filter codes 1 and 2 both map to linear min/mag with point mip, and codes 4 and 5 are both
    // anisotropic.
    static const D3D10_FILTER filters[] = {
        D3D10_FILTER_MIN_MAG_MIP_POINT,        D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT,
        D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_FILTER_MIN_MAG_MIP_LINEAR,
        D3D10_FILTER_ANISOTROPIC,              D3D10_FILTER_ANISOTROPIC,
    };
    // Codes outside 0 to 5 would read past the table above, so they are rejected.
    if (filter < 0 || filter > 5) return -1;
    D3D10_SAMPLER_DESC desc = {};
    desc.Filter = filters[filter];
    desc.AddressU = clamp_u ? D3D10_TEXTURE_ADDRESS_CLAMP : D3D10_TEXTURE_ADDRESS_WRAP;
    desc.AddressV = clamp_v ? D3D10_TEXTURE_ADDRESS_CLAMP : D3D10_TEXTURE_ADDRESS_WRAP;
    desc.AddressW = clamp_w ? D3D10_TEXTURE_ADDRESS_CLAMP : D3D10_TEXTURE_ADDRESS_WRAP;
    // The extra argument becomes the mip level-of-detail bias.
    desc.MipLODBias = float(extra);
    desc.MaxAnisotropy = filter >= 4 ? 16 : 1;
    desc.ComparisonFunc = D3D10_COMPARISON_ALWAYS;
    desc.MinLOD = 0;
    desc.MaxLOD = filter <= 1 ? 0.0f : D3D10_FLOAT32_MAX;  // nearest and linear sample the top level only
    ID3D10SamplerState* state = nullptr;
    if (FAILED(device->CreateSamplerState(&desc, &state))) return -1;
    return store(sampler_states, state);
}

int32_t hal_dx10_c::add_blend_state(int32_t source, int32_t destination, int32_t operation, int32_t write_mask) {
    D3D10_BLEND_DESC desc = {};
    desc.AlphaToCoverageEnable = FALSE;
    // The pair ONE, ZERO just replaces the target, so blending is switched off for it. Every other
    // pair enables blending on target 0.
    desc.BlendEnable[0] = !(source == HAL_BLEND_ONE && destination == HAL_BLEND_ZERO);
    // The factors and the operation are cast directly, so the HAL codes must equal their D3D10
    // values.
    desc.SrcBlend = D3D10_BLEND(source);
    desc.DestBlend = D3D10_BLEND(destination);
    desc.BlendOp = D3D10_BLEND_OP(operation);
    desc.SrcBlendAlpha = alpha_factor(source);
    desc.DestBlendAlpha = alpha_factor(destination);
    desc.BlendOpAlpha = D3D10_BLEND_OP(operation);
    // Only the low 8 bits of the mask survive the cast.
    desc.RenderTargetWriteMask[0] = UINT8(write_mask);
    ID3D10BlendState* state = nullptr;
    if (FAILED(device->CreateBlendState(&desc, &state))) return -1;
    return store(blend_states, state);
}

int32_t hal_dx10_c::add_depth_state(bool test, bool write, int32_t comparison) {
    D3D10_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = test;
    desc.DepthWriteMask = write ? D3D10_DEPTH_WRITE_MASK_ALL : D3D10_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D10_COMPARISON_FUNC(comparison);
    desc.StencilEnable = FALSE;
    // Stencil is off, and both faces get pass-through operations so the description is complete.
    D3D10_DEPTH_STENCILOP_DESC keep = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP,
                                       D3D10_COMPARISON_ALWAYS};
    desc.FrontFace = desc.BackFace = keep;
    ID3D10DepthStencilState* state = nullptr;
    if (FAILED(device->CreateDepthStencilState(&desc, &state))) return -1;
    return store(depth_states, state);
}

int32_t hal_dx10_c::add_rasterizer_state(int32_t cull, int32_t fill, bool multisample) {
    if (fill == HAL_FILL_POINT) return -1;  // the device has no point fill
    D3D10_RASTERIZER_DESC desc = {};
    // Fill and cull codes are cast directly to the D3D10 enums.
    desc.FillMode = D3D10_FILL_MODE(fill);
    desc.CullMode = D3D10_CULL_MODE(cull);
    // Clockwise triangles are front-facing.
    desc.FrontCounterClockwise = FALSE;
    desc.DepthClipEnable = TRUE;
    desc.MultisampleEnable = multisample;
    ID3D10RasterizerState* state = nullptr;
    if (FAILED(device->CreateRasterizerState(&desc, &state))) return -1;
    return store(rasterizer_states, state);
}

const char* hal_dx10_c::shader_name(int32_t handle) {
    // An unknown handle gives an empty string rather than null, so callers can print the result
    // directly.
    if (handle < 0 || handle >= int32_t(shaders.size())) return "";
    return shaders[size_t(handle)].name.c_str();
}

void hal_dx10_c::stats_text(char* out, size_t size) {
    // The counts are passed in this fixed order: textures, shaders, vertex buffers, index buffers,
    // vertex formats, then sampler, blend, depth and rasterizer states.
    const int32_t counts[9] = {int32_t(textures.size()),       int32_t(shaders.size()),
                               int32_t(vertex_buffers.size()), int32_t(index_buffers.size()),
                               int32_t(vertex_formats.size()), int32_t(sampler_states.size()),
                               int32_t(blend_states.size()),   int32_t(depth_states.size()),
                               int32_t(rasterizer_states.size())};
    hal_format_stats(out, size, counts);
}
