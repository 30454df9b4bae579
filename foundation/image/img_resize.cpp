/*
 * Changes the pixel size of an image's first level in two ways: resize scales the content, and
 * canvas crops or pads it at the top-left. Both accept only the integer formats R8 to RGBA16. Each
 * builds the new level in a buffer from new_level and hands it to create with depth and level
 * count 1, so other slices and levels are dropped. Channels are one or two bytes wide and go
 * through channel_at and set_channel.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/image/img.h"
#include "foundation/image/img_size.h"

namespace {

bool is_integer_format(int32_t format) {
    return format >= OZMSDK_IMG_FORMAT_R8 && format <= OZMSDK_IMG_FORMAT_RGBA16;
}

uint32_t channel_at(const uint8_t* p, size_t width) {
    if (width == 1) return *p;
    uint16_t v;
    // memcpy reads a 16-bit channel without needing an aligned address.
    std::memcpy(&v, p, 2);
    return v;
}

void set_channel(uint8_t* p, size_t width, uint32_t v) {
    if (width == 1) {
        *p = uint8_t(v);
        return;
    }
    uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

// A new buffer of the size, zero-filled or not; null when too large or out of memory.
uint8_t* new_level(int32_t width, int32_t height, size_t pixel, bool zero) {
    // The size is computed in 64 bits through img_size_mul. A result at or over img_size_limit
    // gives null, as does a failed nothrow new.
    int64_t bytes = img_size_mul(img_size_mul(width, height), int64_t(pixel));
    if (bytes >= img_size_limit()) return nullptr;
    return zero ? new (std::nothrow) uint8_t[size_t(bytes)]() : new (std::nothrow) uint8_t[size_t(bytes)];
}

// Nearest source index of destination index i when enlarging; a target of
// one sample takes the first.
int32_t nearest(int64_t i, int32_t source, int32_t target) {
    // Maps the first index to the first and the last to the last. Going from 4 samples to 7,
    // indices 0 to 6 give 0, 0, 1, 1, 2, 2, 3.
    return target > 1 ? int32_t(i * (source - 1) / (target - 1)) : 0;
}

}  // namespace

void img_c::resize(int32_t new_width, int32_t new_height) {
    // A no-op case or a failed allocation returns with the image unchanged; resize reports
    // neither.
    if (!buffer || (new_width == width && new_height == height) || !is_integer_format(format) || new_width < 1 ||
        new_height < 1) {
        return;
    }
    size_t pixel = size_t(bytes_per_pixel());
    size_t channel = size_t(bytes_per_channel());
    size_t count = size_t(channels());
    uint8_t* out = new_level(new_width, new_height, pixel, false);
    if (!out) return;
    auto source = [&](int32_t x, int32_t y) { return buffer + (size_t(y) * size_t(width) + size_t(x)) * pixel; };
    // The choice is made by area, not per axis. 2 x 8 to 8 x 3 counts as enlarging, so nearest
    // picks rows 0, 3 and 7. 4 x 4 to 8 x 2 keeps the same area, so it averages.
    bool enlarge = int64_t(new_width) * new_height > int64_t(width) * height;
    for (int32_t i = 0; i < new_height; i++) {
        uint8_t* row = out + size_t(i) * size_t(new_width) * pixel;
        if (enlarge) {
            int32_t y = nearest(i, height, new_height);
            for (int32_t j = 0; j < new_width; j++) {
                std::memcpy(row + size_t(j) * pixel, source(nearest(j, width, new_width), y), pixel);
            }
            continue;
        }
        // Box windows from i (h-1) / H to (i+1) (h-1) / H: neighbours share a border row.
        int32_t y0 = int32_t(int64_t(i) * (height - 1) / new_height);
        int32_t y1 = int32_t(int64_t(i + 1) * (height - 1) / new_height);
        for (int32_t j = 0; j < new_width; j++) {
            int32_t x0 = int32_t(int64_t(j) * (width - 1) / new_width);
            int32_t x1 = int32_t(int64_t(j + 1) * (width - 1) / new_width);
            // From 9 rows to 4, the windows are rows 0-2, 2-4, 4-6 and 6-8, three each. The 64-bit
            // sum of a window is divided by its sample count, truncating.
            uint64_t samples = uint64_t(y1 - y0 + 1) * uint64_t(x1 - x0 + 1);
            for (size_t k = 0; k < count; k++) {
                uint64_t sum = 0;
                for (int32_t y = y0; y <= y1; y++) {
                    for (int32_t x = x0; x <= x1; x++) sum += channel_at(source(x, y) + k * channel, channel);
                }
                set_channel(row + size_t(j) * pixel + k * channel, channel, uint32_t(sum / samples));
            }
        }
    }
    create(new_width, new_height, format, 1, 1, out);
}

bool img_c::canvas(int32_t new_width, int32_t new_height) {
    if (!buffer || (new_width == width && new_height == height) || !is_integer_format(format) || new_width < 1 ||
        new_height < 1) {
        return false;
    }
    size_t pixel = size_t(bytes_per_pixel());
    // Zero-filled, so the area beyond the old size is 0 in every channel.
    uint8_t* out = new_level(new_width, new_height, pixel, true);
    if (!out) return false;
    // Only the top-left overlap of the old and new sizes is copied; the rest is cropped or left at
    // zero.
    size_t row = size_t(std::min(width, new_width)) * pixel;
    for (int32_t y = 0; y < std::min(height, new_height); y++) {
        std::memcpy(out + size_t(y) * size_t(new_width) * pixel, buffer + size_t(y) * size_t(width) * pixel, row);
    }
    // Unlike resize, canvas reports the outcome by returning create's result.
    return create(new_width, new_height, format, 1, 1, out);
}
