/*
 * Keeps an image of any pixel format together with its whole mip chain in one owned new[] buffer,
 * counted six times over when depth is 0. create checks the shape, caps the mip count at the
 * chain's length, and then either adopts a buffer it is given or allocates a zero-filled one. copy
 * duplicates the bytes and hands them to create, while the move members take the buffer and leave
 * the source empty. pixel_at and the flips address only the top level's rows.
 */
#include "foundation/image/img.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/image/img_size.h"

const rgb8_t img_black = {0, 0, 0};
const rgb8_t img_white = {255, 255, 255};
const rgb8_t img_red = {255, 0, 0};
const rgb8_t img_green = {0, 255, 0};
const rgb8_t img_blue = {0, 0, 255};
const rgb8_t img_yellow = {255, 255, 0};
const rgb8_t img_magenta = {255, 0, 255};
const rgb8_t img_cyan = {0, 255, 255};
const rgb8_t img_grey = {128, 128, 128};

namespace {

// Pixels (or 4 x 4 blocks) of a run of levels of one face.
int64_t level_units(const img_c& image, int32_t first, int32_t count, bool blocks) {
    // Each level halves every side with a floor of 1; for example, from 10 x 6 x 1, three levels
    // give 60 + 15 + 2 = 77 pixels, or 6 + 2 + 1 = 9 blocks.
    int32_t w = img_level_dim(image.width, first);
    int32_t h = img_level_dim(image.height, first);
    int32_t d = img_level_dim(image.depth, first);
    int64_t sum = 0;
    for (int32_t i = 0; i < count; i++) {
        int64_t units = blocks ? int64_t((w + 3) / 4) * ((h + 3) / 4) : int64_t(w) * h;
        sum = img_size_add(sum, img_size_mul(units, d));
        // Counting stops after a 1 x 1 x 1 level, so a count that runs beyond the chain adds
        // nothing more.
        if (w == 1 && h == 1 && d == 1) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        d = std::max(1, d / 2);
    }
    return sum;
}

}  // namespace

img_c::img_c(int32_t width, int32_t height, int32_t format, int32_t depth, int32_t mip_count, uint8_t* buffer) {
    create(width, height, format, depth, mip_count, buffer);
}

img_c::img_c(const img_c& other) { copy(other); }

img_c::img_c(img_c&& other) noexcept { *this = std::move(other); }

img_c& img_c::operator=(const img_c& other) {
    copy(other);
    return *this;
}

img_c& img_c::operator=(img_c&& other) noexcept {
    if (this != &other) {
        destroy();
        // The source keeps no buffer afterwards, so the bytes are deleted only once.
        buffer = std::exchange(other.buffer, nullptr);
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        depth = std::exchange(other.depth, 0);
        mip_count = std::exchange(other.mip_count, 0);
        format = std::exchange(other.format, OZMSDK_IMG_FORMAT_NONE);
    }
    return *this;
}

bool img_c::create(int32_t new_width, int32_t new_height, int32_t new_format, int32_t new_depth,
                   int32_t new_mip_count, uint8_t* new_buffer) {
    // The old image is released first, so a failed create leaves this object empty.
    destroy();
    if (new_width < 1 || new_height < 1 || new_depth < 0 || new_mip_count < 1 ||
        img_format_bytes_per_pixel(new_format) == 0) {
        // create owns any buffer passed in, so it deletes a rejected one.
        delete[] new_buffer;
        return false;
    }
    width = new_width;
    height = new_height;
    depth = new_depth;
    format = new_format;
    // For example, at 100 x 40 x 1 this allows at most 7 levels: 100, 50, 25, 12, 6, 3, 1.
    mip_count = std::min(new_mip_count, max_mips());  // the chain ends at 1 x 1 x 1
    if (!new_buffer) {
        int64_t bytes = byte_size(0, mip_count);
        // Sizes at or above img_size_limit are refused without allocating, and a nothrow failure
        // also ends in an empty image.
        if (bytes < img_size_limit()) new_buffer = new (std::nothrow) uint8_t[size_t(bytes)]();
        if (!new_buffer) {
            destroy();
            return false;
        }
    }
    buffer = new_buffer;
    return true;
}

bool img_c::copy(const img_c& other) {
    if (&other == this) return true;
    destroy();
    // An empty source leaves this image empty and still counts as success.
    if (!other.buffer) return true;
    int64_t bytes = other.byte_size(0, other.mip_count);
    uint8_t* bytes_copy = new (std::nothrow) uint8_t[size_t(bytes)];
    if (!bytes_copy) return false;
    std::memcpy(bytes_copy, other.buffer, size_t(bytes));
    return create(other.width, other.height, other.format, other.depth, other.mip_count, bytes_copy);
}

void img_c::destroy() {
    delete[] buffer;
    buffer = nullptr;
    width = height = depth = mip_count = 0;
    format = OZMSDK_IMG_FORMAT_NONE;
}

int64_t img_c::pixel_count(int32_t first_level, int32_t level_count) const {
    int64_t units = level_units(*this, first_level, level_count, false);
    return depth == 0 ? img_size_mul(units, 6) : units;
}

int64_t img_c::byte_size(int32_t first_level, int32_t level_count, int32_t size_format) const {
    // Passing another format asks how many bytes these levels would take in that format.
    if (size_format == OZMSDK_IMG_FORMAT_NONE) size_format = format;
    int64_t units = level_units(*this, first_level, level_count, img_format_is_block(size_format));
    int64_t bytes = img_size_mul(units, img_format_bytes_per_pixel(size_format));
    return depth == 0 ? img_size_mul(bytes, 6) : bytes;
}

int32_t img_c::max_mips() const {
    // bit_width gives the chain length of the largest side (256 gives 9, 3 gives 2), and the 0
    // keeps the result at 0 when no side is positive.
    uint32_t largest = uint32_t(std::max({width, height, depth, 0}));
    return int32_t(std::bit_width(largest));
}

void img_c::clear() {
    if (buffer && !img_format_is_block(format)) std::memset(buffer, 0, size_t(byte_size(0, mip_count)));
}

uint8_t* img_c::pixel_at(int32_t x, int32_t y) const {
    if (!buffer) return nullptr;
    // Out-of-range coordinates clamp to the nearest edge, so x = -5 reads column 0.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return buffer + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytes_per_pixel());
}

void img_c::flip_v() {
    if (!buffer || height <= 1 || img_format_is_block(format)) return;
    size_t row = size_t(width) * size_t(bytes_per_pixel());
    // Row r swaps with row height-1-r; for height 5 that means 0 with 4 and 1 with 3, leaving the
    // middle row in place.
    for (int32_t r = 0; r < height / 2; r++) {
        std::swap_ranges(buffer + size_t(r) * row, buffer + size_t(r + 1) * row,
                         buffer + size_t(height - 1 - r) * row);
    }
}

void img_c::flip_h() {
    if (!buffer || width < 2 || img_format_is_block(format)) return;
    size_t pixel = size_t(bytes_per_pixel());
    size_t row = size_t(width) * pixel;
    for (int32_t r = 0; r < height; r++) {
        uint8_t* line = buffer + size_t(r) * row;
        for (int32_t c = 0; c < width / 2; c++) {
            std::swap_ranges(line + size_t(c) * pixel, line + size_t(c + 1) * pixel,
                             line + size_t(width - 1 - c) * pixel);
        }
    }
}
