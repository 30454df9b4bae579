#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/image/img.h"
#include "foundation/image/img_size.h"

namespace {

// Where each packing puts X, Y, Z and the height: shift and maximum per field
// (a maximum of 0 leaves the field out).
struct packing_t {
    int32_t format;
    int32_t bytes;
    int32_t shift[4];
    uint64_t max[4];
};

constexpr packing_t packings[] = {
    {OZMSDK_IMG_FORMAT_RG8, 2, {8, 0, 0, 0}, {255, 255, 0, 0}},
    {OZMSDK_IMG_FORMAT_RGBA8, 4, {0, 8, 16, 24}, {255, 255, 255, 255}},
    {OZMSDK_IMG_FORMAT_RGBA16, 8, {0, 16, 32, 48}, {65535, 65535, 65535, 65535}},
    {OZMSDK_IMG_FORMAT_RGB565, 2, {11, 5, 0, 0}, {31, 63, 31, 0}},
    {OZMSDK_IMG_FORMAT_RGBA4, 2, {0, 4, 8, 12}, {15, 15, 15, 15}},
    {OZMSDK_IMG_FORMAT_RGB10A2, 4, {0, 10, 20, 30}, {1023, 1023, 1023, 3}},
};

const packing_t* find_packing(int32_t format) {
    for (const packing_t& p : packings) {
        if (p.format == format) return &p;
    }
    return nullptr;
}

// The height byte scaled to the alpha field: times 257 for 16 bits, its top
// bits for narrower fields.
uint64_t alpha_of(uint8_t height, uint64_t max) {
    if (max == 65535) return height * 257u;
    if (max == 255) return height;
    return height >> (max == 15 ? 4 : 6);
}

// One face of one level: heights in, packed normals out; the map tiles, so
// the 5 x 5 window wraps around the edges.
void pack_face(const uint8_t* heights, int32_t w, int32_t h, float z, const packing_t& p, uint8_t* out) {
    static const int32_t a[5] = {1, 2, 0, -2, -1};
    static const int32_t b[5] = {1, 4, 6, 4, 1};
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            int32_t sx = 0, sy = 0;
            for (int32_t dy = 0; dy < 5; dy++) {
                int32_t row = ((y + dy - 2) % h + h) % h;
                for (int32_t dx = 0; dx < 5; dx++) {
                    int32_t column = ((x + dx - 2) % w + w) % w;
                    int32_t v = heights[size_t(row) * size_t(w) + size_t(column)];
                    sx += a[dx] * b[dy] * v;
                    sy += b[dx] * a[dy] * v;
                }
            }
            float gx = float(sx) * 8.169935e-05f;  // 1 / (48 x 255)
            float gy = float(sy) * 8.169935e-05f;
            float q = gx * gx + gy * gy + z * z;
            // Exact rather than the processor's estimate, so that every
            // machine packs the same bytes. A flat map without relief faces up.
            float c[3] = {0.0f, 0.0f, 1.0f};
            if (q > 0.0f) {
                float r = 1.0f / std::sqrt(q);
                c[0] = gx * r;
                c[1] = gy * r;
                c[2] = z * r;
            }
            uint64_t word = 0;
            for (int k = 0; k < 3; k++) {
                if (p.max[k] == 0) continue;
                uint64_t field = uint64_t(std::clamp((c[k] + 1.0f) * float(p.max[k]) * 0.5f, 0.0f, float(p.max[k])));
                word |= (field & p.max[k]) << p.shift[k];
            }
            uint8_t centre = heights[size_t(y) * size_t(w) + size_t(x)];
            if (p.max[3]) word |= (alpha_of(centre, p.max[3]) & p.max[3]) << p.shift[3];
            // Host order, as the graphics layer uploads the words.
            uint8_t* pixel = out + (size_t(y) * size_t(w) + size_t(x)) * size_t(p.bytes);
            if (p.bytes == 2) {
                uint16_t v = uint16_t(word);
                std::memcpy(pixel, &v, 2);
            } else if (p.bytes == 4) {
                uint32_t v = uint32_t(word);
                std::memcpy(pixel, &v, 4);
            } else {
                std::memcpy(pixel, &word, 8);
            }
        }
    }
}

}  // namespace

bool img_c::to_normal_map(int32_t target, float strength, float level_factor) {
    const packing_t* packing = find_packing(target);
    if (!buffer || !packing) return false;
    if (format == OZMSDK_IMG_FORMAT_RGB8 || format == OZMSDK_IMG_FORMAT_RGBA8) {
        if (!to_gray_scale()) return false;
    }
    if (format != OZMSDK_IMG_FORMAT_R8) return false;
    uint8_t* out = new (std::nothrow) uint8_t[size_t(byte_size(0, mip_count, target))];
    if (!out) return false;
    float z = strength * 128.0f / float(std::max(width, height));
    int32_t faces = depth == 0 ? 6 : 1;
    for (int32_t level = 0; level < mip_count; level++) {
        int32_t w = img_level_dim(width, level), h = img_level_dim(height, level);
        // Each face of a cube and each slice of a volume is a map of its own.
        int32_t slices = faces * img_level_dim(depth, level);
        const uint8_t* in = buffer + byte_size(0, level);
        uint8_t* packed = out + byte_size(0, level, target);
        size_t slice = size_t(w) * size_t(h);
        for (int32_t s = 0; s < slices; s++) {
            pack_face(in + size_t(s) * slice, w, h, z, *packing, packed + size_t(s) * slice * size_t(packing->bytes));
        }
        z *= level_factor;
    }
    delete[] buffer;
    buffer = out;
    format = target;
    return true;
}
