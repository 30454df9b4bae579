/*
 * Builds the mip chain of an img_c in place. The buffer is reallocated to the requested number of
 * levels, zeroed, with the existing bytes copied over. For plain formats, each level is then
 * computed from the one before by averaging 2 × 2 × 2 blocks. Levels lie one after another and,
 * when depth is 0, each level holds six faces that are filtered separately. average handles one
 * channel of one output pixel according to format: 8-bit and 16-bit integers with a truncating
 * shift, halves and 32-bit floats through float.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/image/img.h"
#include "foundation/image/img_pixel.h"
#include "foundation/image/img_size.h"

namespace {

// Average of eight samples of one channel.
void average(int32_t format, const uint8_t* const samples[8], size_t offset, uint8_t* out) {
    size_t width = size_t(img_format_bytes_per_channel(format));
    if (width == 1) {
        uint32_t sum = 0;
        for (int i = 0; i < 8; i++) sum += samples[i][offset];
        // Eight samples sum to at most 8 × 255, and >> 3 truncates: 10, 10, 10, 10, 20, 20, 20, 21
        // sum to 121 and give 15.
        out[offset] = uint8_t(sum >> 3);
        return;
    }
    // Relies on format order: 2-byte channels of formats up to RGBA16 are 16-bit integers, whose
    // sum of eight fits in 32 bits, and later 2-byte formats are halves.
    if (format <= OZMSDK_IMG_FORMAT_RGBA16) {
        uint32_t sum = 0;
        for (int i = 0; i < 8; i++) {
            uint16_t v;
            std::memcpy(&v, samples[i] + offset, 2);
            sum += v;
        }
        uint16_t v = uint16_t(sum >> 3);
        std::memcpy(out + offset, &v, 2);
        return;
    }
    float sum = 0.0f;
    for (int i = 0; i < 8; i++) {
        if (img_format_is_half(format)) {
            uint16_t v;
            std::memcpy(&v, samples[i] + offset, 2);
            sum += img_half_to_float(v);
        } else {
            float v;
            std::memcpy(&v, samples[i] + offset, 4);
            sum += v;
        }
    }
    if (img_format_is_half(format)) {
        uint16_t v = img_float_to_half(sum * 0.125f);
        std::memcpy(out + offset, &v, 2);
    } else {
        float v = sum * 0.125f;
        std::memcpy(out + offset, &v, 4);
    }
}

}  // namespace

bool img_c::build_mips(int32_t levels) {
    if (!buffer || img_format_is_block(format)) return false;
    // The upper bound is kept at 1 or more so std::clamp gets lo ≤ hi; asking for 10 levels of a 4
    // × 4 gives 3, and asking for 0 gives 1.
    levels = std::clamp(levels, 1, std::max(1, max_mips()));
    if (levels != mip_count) {
        int64_t bytes = byte_size(0, levels);
        // The new buffer is value-initialised to zero and receives min(old, new) bytes, so
        // shrinking keeps the leading levels and growing leaves zeroed levels for the loop below
        // to fill.
        uint8_t* resized = new (std::nothrow) uint8_t[size_t(bytes)]();
        if (!resized) return false;
        std::memcpy(resized, buffer, size_t(std::min(bytes, byte_size(0, mip_count))));
        delete[] buffer;
        buffer = resized;
        mip_count = levels;
    }
    if (!img_format_is_plain(format)) return true;  // packed formats get their levels but no pixels

    size_t pixel = size_t(bytes_per_pixel());
    size_t channel = size_t(bytes_per_channel());
    int32_t faces = depth == 0 ? 6 : 1;
    // Every level from 1 up is recomputed from the level before it, even when the count did not
    // change, so level − 1 must be finished before level is read.
    for (int32_t level = 1; level < mip_count; level++) {
        int32_t sw = img_level_dim(width, level - 1), sh = img_level_dim(height, level - 1);
        int32_t sd = img_level_dim(depth, level - 1);
        int32_t dw = img_level_dim(width, level), dh = img_level_dim(height, level), dd = img_level_dim(depth, level);
        size_t source_face = size_t(sw) * size_t(sh) * size_t(sd) * pixel;
        size_t target_face = size_t(dw) * size_t(dh) * size_t(dd) * pixel;
        const uint8_t* source_level = buffer + byte_size(0, level - 1);
        uint8_t* target_level = buffer + byte_size(0, level);
        for (int32_t face = 0; face < faces; face++) {
            const uint8_t* source = source_level + size_t(face) * source_face;
            uint8_t* target = target_level + size_t(face) * target_face;
            auto at = [&](int32_t x, int32_t y, int32_t z) {
                // Offset of pixel (x, y, z) within one source face: rows of sw pixels, in slices
                // of sh rows.
                return source + ((size_t(z) * size_t(sh) + size_t(y)) * size_t(sw) + size_t(x)) * pixel;
            };
            for (int32_t z = 0; z < dd; z++) {
                // An odd or single sample has no partner: it pairs with itself.
                int32_t z0 = 2 * z, z1 = std::min(2 * z + 1, sd - 1);
                for (int32_t y = 0; y < dh; y++) {
                    int32_t y0 = 2 * y, y1 = std::min(2 * y + 1, sh - 1);
                    for (int32_t x = 0; x < dw; x++) {
                        int32_t x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
                        const uint8_t* samples[8] = {at(x0, y0, z0), at(x1, y0, z0), at(x0, y1, z0), at(x1, y1, z0),
                                                     at(x0, y0, z1), at(x1, y0, z1), at(x0, y1, z1), at(x1, y1, z1)};
                        uint8_t* out = target + ((size_t(z) * size_t(dh) + size_t(y)) * size_t(dw) + size_t(x)) * pixel;
                        // Channels are averaged separately at steps of the channel size, for
                        // example at offsets 0, 4 and 8 for RGB32F.
                        for (size_t offset = 0; offset < pixel; offset += channel) {
                            average(format, samples, offset, out);
                        }
                    }
                }
            }
        }
    }
    return true;
}
