// Textures uploaded from images, render and depth targets, and the device
// reset that has to recreate what lives in the default pool.

#include <cstring>

#include "foundation/image/img.h"
#include "foundation/image/img_size.h"
#include "rt/hal/com_release.h"
#include "rt/hal/hal_dx9.h"

namespace {

// One level of one face (or of a volume): rows of pixels, or of 4 x 4 blocks.
struct level_layout_t {
    // Bytes in one tightly packed row of the image buffer. This is the width times
    // bytes_per_pixel, or for block formats the count of 4 x 4 blocks across times that unit.
    size_t row_bytes;
    // Rows to copy: the pixel height, or for block formats the count of block rows, because one
    // locked row then holds a whole row of blocks.
    int32_t rows;
    // Depth slices at this level; 2D and cube images, whose depth is 1 or 0, get 1.
    int32_t slices;
};

// Derives the layout from the level's dimensions. A block-compressed 10 x 6 level gives (10 + 3) /
// 4 = 3 blocks across and (6 + 3) / 4 = 2 block rows, so row_bytes is 3 units. An uncompressed 10
// x 6 level gives 10 units per row and 6 rows.
level_layout_t level_layout(const img_c& image, int32_t level) {
    int32_t w = img_level_dim(image.width, level);
    int32_t h = img_level_dim(image.height, level);
    // Only true volumes, with depth above 1, scale their depth per level; a depth of 0 (cube) or 1
    // must still yield one slice.
    int32_t d = image.depth > 1 ? img_level_dim(image.depth, level) : 1;
    size_t unit = size_t(image.bytes_per_pixel());
    if (img_format_is_block(image.format)) return {size_t((w + 3) / 4) * unit, (h + 3) / 4, d};
    return {size_t(w) * unit, h, d};
}

// Copies rows to a locked area of the given pitch; the device's rows may be
// longer than the image's.
void copy_rows(uint8_t* target, size_t pitch, const uint8_t* source, const level_layout_t& layout) {
    // Source rows are packed row_bytes apart, but target rows start at the device's pitch. A
    // single memcpy of the whole level would skew every row after the first whenever the pitch is
    // wider.
    for (int32_t row = 0; row < layout.rows; ++row) {
        std::memcpy(target + size_t(row) * pitch, source + size_t(row) * layout.row_bytes, layout.row_bytes);
    }
}

// Fills each mip level in turn. A level's source starts after the bytes of all earlier levels,
// byte_size(0, level). A failed lock returns false and leaves the earlier levels already filled.
bool upload_2d(IDirect3DTexture9* texture, const img_c& image) {
    for (int32_t level = 0; level < image.mip_count; ++level) {
        level_layout_t layout = level_layout(image, level);
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, 0))) return false;
        copy_rows(static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch),
                  image.buffer + image.byte_size(0, level), layout);
        texture->UnlockRect(UINT(level));
    }
    return true;
}

// The image holds each level's six faces one after the other.
bool upload_cube(IDirect3DCubeTexture9* texture, const img_c& image) {
    for (int32_t level = 0; level < image.mip_count; ++level) {
        level_layout_t layout = level_layout(image, level);
        // The image's size for one level covers all six faces, so each face is a sixth of it.
        // Faces are read in D3DCUBEMAP_FACES order: positive X, negative X, positive Y, negative
        // Y, positive Z, negative Z.
        size_t face_bytes = size_t(image.byte_size(level, 1)) / 6;
        const uint8_t* source = image.buffer + image.byte_size(0, level);
        for (int32_t face = 0; face < 6; ++face) {
            D3DLOCKED_RECT locked;
            D3DCUBEMAP_FACES which = D3DCUBEMAP_FACES(face);
            if (FAILED(texture->LockRect(which, UINT(level), &locked, nullptr, 0))) return false;
            copy_rows(static_cast<uint8_t*>(locked.pBits), size_t(locked.Pitch), source + size_t(face) * face_bytes,
                      layout);
            texture->UnlockRect(which, UINT(level));
        }
    }
    return true;
}

// Locks each level as one box and copies it slice by slice. Target slices are SlicePitch apart and
// their rows RowPitch apart, while source slices are packed rows * row_bytes apart.
bool upload_volume(IDirect3DVolumeTexture9* texture, const img_c& image) {
    for (int32_t level = 0; level < image.mip_count; ++level) {
        level_layout_t layout = level_layout(image, level);
        const uint8_t* source = image.buffer + image.byte_size(0, level);
        D3DLOCKED_BOX locked;
        if (FAILED(texture->LockBox(UINT(level), &locked, nullptr, 0))) return false;
        for (int32_t slice = 0; slice < layout.slices; ++slice) {
            copy_rows(static_cast<uint8_t*>(locked.pBits) + size_t(slice) * size_t(locked.SlicePitch),
                      size_t(locked.RowPitch), source + size_t(slice) * layout.row_bytes * size_t(layout.rows),
                      layout);
        }
        texture->UnlockBox(UINT(level));
    }
    return true;
}

// The two depth formats are hal values rather than image formats; create_target gives them
// depth-stencil surfaces, and add_render_target strips their cube flag.
bool is_depth_format(int32_t format) { return format == HAL_FORMAT_DEPTH16 || format == HAL_FORMAT_DEPTH24; }

}  // namespace

// Maps an image or hal format to the device format. RGB8 maps to a 32-bit format, which is why
// create_texture widens it to four bytes before upload. Any format not listed gives
// D3DFMT_UNKNOWN, which the create calls receive unchanged.
D3DFORMAT hal_dx9_format(int32_t format) {
    switch (format) {
    case OZMSDK_IMG_FORMAT_R8: return D3DFMT_L8;
    case OZMSDK_IMG_FORMAT_RG8: return D3DFMT_A8L8;
    case OZMSDK_IMG_FORMAT_RGB8: return D3DFMT_X8R8G8B8;
    case OZMSDK_IMG_FORMAT_RGBA8: return D3DFMT_A8R8G8B8;
    case OZMSDK_IMG_FORMAT_R16: return D3DFMT_L16;
    case OZMSDK_IMG_FORMAT_RG16: return D3DFMT_G16R16;
    case OZMSDK_IMG_FORMAT_RGBA16: return D3DFMT_A16B16G16R16;
    case OZMSDK_IMG_FORMAT_R16F: return D3DFMT_R16F;
    case OZMSDK_IMG_FORMAT_RG16F: return D3DFMT_G16R16F;
    case OZMSDK_IMG_FORMAT_RGBA16F: return D3DFMT_A16B16G16R16F;
    case OZMSDK_IMG_FORMAT_R32F: return D3DFMT_R32F;
    case OZMSDK_IMG_FORMAT_RG32F: return D3DFMT_G32R32F;
    case OZMSDK_IMG_FORMAT_RGBA32F: return D3DFMT_A32B32G32R32F;
    case OZMSDK_IMG_FORMAT_RGB565: return D3DFMT_R5G6B5;
    case OZMSDK_IMG_FORMAT_RGBA4: return D3DFMT_A4R4G4B4;
    case OZMSDK_IMG_FORMAT_RGB10A2: return D3DFMT_A2B10G10R10;
    case HAL_FORMAT_DEPTH16: return D3DFMT_D16;
    case HAL_FORMAT_DEPTH24: return D3DFMT_D24X8;
    case OZMSDK_IMG_FORMAT_DXT1: return D3DFMT_DXT1;
    case OZMSDK_IMG_FORMAT_DXT3: return D3DFMT_DXT3;
    case OZMSDK_IMG_FORMAT_DXT5: return D3DFMT_DXT5;
    // The ATI1 and ATI2 block formats have no named D3DFORMAT constant, so they are requested by
    // their four-character codes.
    case OZMSDK_IMG_FORMAT_ATI1N: return D3DFORMAT(MAKEFOURCC('A', 'T', 'I', '1'));
    case OZMSDK_IMG_FORMAT_ATI2N: return D3DFORMAT(MAKEFOURCC('A', 'T', 'I', '2'));
    default: return D3DFMT_UNKNOWN;
    }
}

// Creates a managed-pool texture, uploads every level and returns the record's index, or -1. The
// image depth picks the kind: 0 is a cube whose edge is the width, 1 is 2D, and anything higher is
// a volume. Conversion happens in place, so the caller's image can come back as RGBA8 with red and
// blue swapped.
int32_t hal_dx9_c::create_texture(img_c* image, int32_t) {
    if (!image || !image->buffer || image->mip_count < 1) return -1;
    // RGB8 maps to X8R8G8B8, whose four-byte pixels already match what the conversion below
    // produces.
    D3DFORMAT format = hal_dx9_format(image->format);  // before any conversion
    UINT levels = UINT(image->mip_count);
    hal_dx9_texture_t record;
    HRESULT created;
    if (image->depth == 0) {
        IDirect3DCubeTexture9* cube = nullptr;
        // The runtime restores managed-pool textures after a device reset, so reset_device leaves
        // these records alone.
        created = device->CreateCubeTexture(UINT(image->width), levels, 0, format, D3DPOOL_MANAGED, &cube, nullptr);
        record.texture = cube;
        record.flags = 1;
    } else if (image->depth == 1) {
        IDirect3DTexture9* plain = nullptr;
        created = device->CreateTexture(UINT(image->width), UINT(image->height), levels, 0, format, D3DPOOL_MANAGED,
                                        &plain, nullptr);
        record.texture = plain;
    } else {
        IDirect3DVolumeTexture9* volume = nullptr;
        created = device->CreateVolumeTexture(UINT(image->width), UINT(image->height), UINT(image->depth), levels, 0,
                                              format, D3DPOOL_MANAGED, &volume, nullptr);
        record.texture = volume;
    }
    if (FAILED(created) || !record.texture) return -1;

    // The device keeps blue first.
    bool converted = true;
    // RGB8 is first widened to RGBA8, and then bytes 0 and 2 are swapped. Each pixel ends up
    // stored blue, green, red, alpha, the memory order of A8R8G8B8 and X8R8G8B8.
    if (image->format == OZMSDK_IMG_FORMAT_RGB8) converted = image->convert(OZMSDK_IMG_FORMAT_RGBA8);
    if (converted && image->format == OZMSDK_IMG_FORMAT_RGBA8) converted = image->swap(0, 2);
    bool uploaded = false;
    if (converted) {
        if (image->depth == 0) {
            uploaded = upload_cube(static_cast<IDirect3DCubeTexture9*>(record.texture), *image);
        } else if (image->depth == 1) {
            uploaded = upload_2d(static_cast<IDirect3DTexture9*>(record.texture), *image);
        } else {
            uploaded = upload_volume(static_cast<IDirect3DVolumeTexture9*>(record.texture), *image);
        }
    }
    // A failed conversion or lock releases the new texture, so no record or reference is left
    // behind.
    if (!uploaded) {
        record.texture->Release();
        return -1;
    }
    // The size is taken after conversion, so RGB8 counts four bytes per pixel; it is also added to
    // texture_bytes.
    record.bytes = image->byte_size(0, image->mip_count);
    record.width = image->width;
    record.height = image->height;
    record.format = image->format;
    record.has_mips = image->mip_count > 1;
    texture_bytes += record.bytes;
    // The handle stays valid because deleted records are cleared in place rather than removed.
    textures.push_back(record);
    return int32_t(textures.size() - 1);
}

// Releases the surfaces and the texture and nulls their pointers. It keeps surface_count, which
// reset_device reads to find the targets it must recreate.
void hal_dx9_c::release_texture(hal_dx9_texture_t& record) {
    for (int32_t i = 0; i < record.surface_count; ++i) {
        if (record.surfaces[i]) record.surfaces[i]->Release();
        record.surfaces[i] = nullptr;
    }
    if (record.texture) record.texture->Release();
    record.texture = nullptr;
}

void hal_dx9_c::del_texture(int32_t handle) {
    if (handle < 0 || size_t(handle) >= textures.size()) return;
    hal_dx9_texture_t& record = textures[size_t(handle)];
    release_texture(record);
    // Zeroing surface_count stops reset_device from recreating a deleted target. The slot stays in
    // the vector, so other handles keep their indices.
    record.surface_count = 0;
}

// Copies a color target's first surface into a system-memory A8R8G8B8 surface, then locks it. Each
// four-byte blue, green, red, alpha pixel becomes three bytes of red, green, blue. Locked rows are
// Pitch apart, while image rows are width * 3 apart. Records without the render-target usage
// return false.
bool hal_dx9_c::read_target(int32_t target, img_c& image) {
    if (target < 0 || size_t(target) >= textures.size()) return false;
    const hal_dx9_texture_t& record = textures[size_t(target)];
    if (!(record.usage & D3DUSAGE_RENDERTARGET) || !record.surfaces[0]) return false;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(UINT(record.width), UINT(record.height), D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr))) {
        return false;
    }
    D3DLOCKED_RECT locked;
    const bool read = SUCCEEDED(device->GetRenderTargetData(record.surfaces[0], copy)) &&
                      SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (read) {
        image.create(record.width, record.height, OZMSDK_IMG_FORMAT_RGB8);
        for (int32_t y = 0; y < record.height; ++y) {
            const uint8_t* bgra = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
            uint8_t* rgb = image.buf() + size_t(y) * size_t(record.width) * 3;
            for (int32_t x = 0; x < record.width; ++x, bgra += 4, rgb += 3) {
                rgb[0] = bgra[2];
                rgb[1] = bgra[1];
                rgb[2] = bgra[0];
            }
        }
        copy->UnlockRect();
    }
    // The system-memory copy is released on every path once it exists, whether or not the read
    // succeeded.
    com_release(copy);
    return read;
}

// Makes the device objects of a target record from its size, format, usage
// and cube flag, in the default pool.
bool hal_dx9_c::create_target(hal_dx9_texture_t& t) {
    D3DFORMAT format = hal_dx9_format(t.format);
    // Depth formats get a lone depth-stencil surface with no texture, so they can be bound as
    // depth but never sampled.
    if (is_depth_format(t.format)) {
        // surface_count is set before the surfaces are fetched. On failure, the caller's
        // release_texture then covers whatever was already obtained.
        t.surface_count = 1;
        return SUCCEEDED(device->CreateDepthStencilSurface(UINT(t.width), UINT(t.height), format, D3DMULTISAMPLE_NONE,
                                                           0, FALSE, &t.surfaces[0], nullptr));
    }
    if (t.flags & HAL_TARGET_CUBE) {
        IDirect3DCubeTexture9* cube = nullptr;
        // Cube targets have a single level and keep one surface per face, which
        // change_render_target picks by face index.
        if (FAILED(device->CreateCubeTexture(UINT(t.width), 1, t.usage, format, D3DPOOL_DEFAULT, &cube, nullptr))) {
            return false;
        }
        t.texture = cube;
        t.surface_count = 6;
        for (int32_t face = 0; face < 6; ++face) {
            if (FAILED(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &t.surfaces[face]))) return false;
        }
        return true;
    }
    IDirect3DTexture9* plain = nullptr;
    if (FAILED(device->CreateTexture(UINT(t.width), UINT(t.height), 1, t.usage, format, D3DPOOL_DEFAULT, &plain,
                                     nullptr))) {
        return false;
    }
    t.texture = plain;
    t.surface_count = 1;
    return SUCCEEDED(plain->GetSurfaceLevel(0, &t.surfaces[0]));
}

int32_t hal_dx9_c::add_render_target(int32_t width, int32_t height, int32_t format, int32_t, int32_t flags) {
    hal_dx9_texture_t t;
    t.width = width;
    t.height = height;
    t.format = format;
    // Only color targets may be cubes, because create_target makes depth formats as single
    // surfaces.
    t.flags = is_depth_format(format) ? 0 : (flags & HAL_TARGET_CUBE);
    // Bit 0x1000 of flags adds D3DUSAGE_DMAP to the render-target usage.
    t.usage = (flags & 0x1000) ? D3DUSAGE_RENDERTARGET | D3DUSAGE_DMAP : D3DUSAGE_RENDERTARGET;
    // A failed record is released and never stored, so no handle refers to it. Render and depth
    // targets are never added to texture_bytes.
    if (!create_target(t)) {
        release_texture(t);
        return -1;
    }
    textures.push_back(t);
    return int32_t(textures.size() - 1);
}

// Only size and format are recorded, and the format picks create_target's branch; a depth format
// gives one depth-stencil surface.
int32_t hal_dx9_c::add_render_depth(int32_t width, int32_t height, int32_t format, int32_t, int32_t) {
    hal_dx9_texture_t t;
    t.width = width;
    t.height = height;
    t.format = format;
    if (!create_target(t)) {
        release_texture(t);
        return -1;
    }
    textures.push_back(t);
    return int32_t(textures.size() - 1);
}

// Everything in the default pool must be released before the device can
// be reset: the targets, and the updatable buffers, which come back empty.
bool hal_dx9_c::reset_device(D3DPRESENT_PARAMETERS* parameters) {
    // Records with surfaces are the default-pool targets. create_texture never sets surface_count,
    // and its managed textures survive the reset.
    for (hal_dx9_texture_t& t : textures) {
        if (t.surface_count > 0) release_texture(t);
    }
    // Only dynamic buffers are in the default pool; static buffers are managed and kept.
    for (hal_dx9_vertex_buffer_t& b : vertex_buffers) {
        if ((b.usage & D3DUSAGE_DYNAMIC) && b.buffer) b.buffer->Release();
        if (b.usage & D3DUSAGE_DYNAMIC) b.buffer = nullptr;
    }
    for (hal_dx9_index_buffer_t& b : index_buffers) {
        if ((b.usage & D3DUSAGE_DYNAMIC) && b.buffer) b.buffer->Release();
        if (b.usage & D3DUSAGE_DYNAMIC) b.buffer = nullptr;
    }
    // The back buffer and depth pointers also hold references, and the reset needs them released.
    release_main_surfaces();
    // If the reset fails, the targets and dynamic buffers stay released and false is returned.
    if (FAILED(device->Reset(parameters))) return false;
    if (!take_main_surfaces()) return false;
    // A reset device is back at its default state, so the shadows are cleared and the defaults
    // reapplied before anything is rebuilt.
    reset_device_state();
    set_device_defaults();
    // Each target is rebuilt from its stored size, format, usage and flags. One that fails is
    // released and keeps its handle with a null texture.
    for (hal_dx9_texture_t& t : textures) {
        if (t.surface_count > 0 && !create_target(t)) release_texture(t);
    }
    for (hal_dx9_vertex_buffer_t& b : vertex_buffers) {
        if (!(b.usage & D3DUSAGE_DYNAMIC)) continue;
        if (FAILED(device->CreateVertexBuffer(UINT(b.bytes), b.usage, 0, D3DPOOL_DEFAULT, &b.buffer, nullptr))) {
            b.buffer = nullptr;
        }
    }
    for (hal_dx9_index_buffer_t& b : index_buffers) {
        if (!(b.usage & D3DUSAGE_DYNAMIC)) continue;
        // Index buffers are recreated at count * index_size bytes, in the format their index size
        // chose at creation.
        D3DFORMAT format = b.index_size == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
        if (FAILED(device->CreateIndexBuffer(UINT(b.count * b.index_size), b.usage, format, D3DPOOL_DEFAULT, &b.buffer,
                                             nullptr))) {
            b.buffer = nullptr;
        }
    }
    return true;
}
