/*
 * Keeps one channel's sums in a single block of zero-page floats, with a table of row pointers
 * into it, so a pixel is one lookup plus an offset. Adds from many threads go in as relaxed atomic
 * float adds, and reads load each float atomically. Full colours hold X, Y, Z per pixel. Compact
 * colours hold each pixel's own Y and put a quarter of X and Z into sums shared by a 2 x 2 block,
 * which get turns back into a colour. Rows can be written to a file, read back, copied out, or
 * have a channel that is smaller by an integer factor spread into them without atomics.
 */
#include "render/frame/frame_channel.h"

#include "render/frame/frame.h"

#include "foundation/os.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Relaxed is enough: only the sums matter, not their order.
void atomic_add(float& target, float value) {
    // A zero add changes no sum, so it is skipped: that saves the atomic read-modify-write and
    // leaves untouched pages unwritten.
    if (value != 0.0f) std::atomic_ref<float>(target).fetch_add(value, std::memory_order_relaxed);
}

// atomic_ref needs a non-const object, but a load never writes through it.
float atomic_load(const float& source) {
    return std::atomic_ref<float>(const_cast<float&>(source)).load(std::memory_order_relaxed);
}

}  // namespace

frame_channel_c::frame_channel_c(const frame_c& frame, int32_t bytes_per_pixel)
    : frame_channel_c(frame.width(), frame.height(), bytes_per_pixel) {}

// The block holds width x bytes / 4 floats per row for every row, and a negative height counts as
// 0 rows. For example, width 8 at 6 bytes gives 48 bytes, which is 12 floats per row.
frame_channel_c::frame_channel_c(int32_t width, int32_t height, int32_t bytes_per_pixel)
    : width(width),
      pixel_bytes(bytes_per_pixel),
      block(static_cast<size_t>(width) * bytes_per_pixel / sizeof(float) * static_cast<size_t>(std::max(height, 0))),
      rows(static_cast<size_t>(std::max(height, 0))) {
    find_rows();
}

void frame_channel_c::find_rows() {
    // Widths are multiples of 4, so every row is a whole number of floats.
    const size_t floats = row_bytes() / sizeof(float);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = block.get() + y * floats;
}

void frame_channel_c::clear() {
    block.zero();
    // The row pointers are pointed into the block again, in case zeroing gave it new memory.
    find_rows();
}

void frame_channel_c::add(int32_t x, int32_t y, const color3_t& color) {
    if (!inside(x, y)) return;
    if (pixel_bytes == 12) {
        float* p = rows[y] + static_cast<size_t>(x) * 3;
        for (int i = 0; i < 3; ++i) atomic_add(p[i], color[i]);
        return;
    }
    // One-float channels take no colour.
    if (pixel_bytes != 6) return;
    // For example, a sample at (5, 3) gives pair 6 and top 2. Its Y goes to rows[3][7], X / 4 to
    // rows[2][8] and Z / 4 to rows[3][8].
    const size_t pair = static_cast<size_t>(x >> 1) * 3;
    const int32_t top = y & ~1;
    atomic_add(rows[y][pair + (x & 1)], color[1]);
    atomic_add(rows[top][pair + 2], color[0] * 0.25f);
    atomic_add(rows[top + 1][pair + 2], color[2] * 0.25f);
}

void frame_channel_c::prefetch(int32_t x, int32_t y) const {
    if (!inside(x, y)) return;
    // An add writes both rows of the block, so both are asked for.
    if (pixel_bytes == 6) {
        const size_t pair = static_cast<size_t>(x >> 1) * 3;
        const int32_t top = y & ~1;
        __builtin_prefetch(rows[top] + pair, 1);
        __builtin_prefetch(rows[top + 1] + pair, 1);
        return;
    }
    const auto* pixel = reinterpret_cast<const char*>(rows[y]) + static_cast<size_t>(x) * pixel_bytes;
    // A 12-byte pixel may straddle a cache line, so both its first and last byte are asked for.
    __builtin_prefetch(pixel, 1);
    __builtin_prefetch(pixel + pixel_bytes - 1, 1);
}

void frame_channel_c::add_scalar(int32_t x, int32_t y, float value) {
    if (inside(x, y)) atomic_add(rows[y][x], value);
}

color3_t frame_channel_c::get(int32_t x, int32_t y) const {
    if (!inside(x, y)) return {0, 0, 0};
    if (pixel_bytes == 12) {
        const float* p = rows[y] + static_cast<size_t>(x) * 3;
        return {atomic_load(p[0]), atomic_load(p[1]), atomic_load(p[2])};
    }
    if (pixel_bytes != 6) return {0, 0, 0};
    // Each pixel keeps its own luminance; the block's four share one chromaticity.
    const size_t pair = static_cast<size_t>(x >> 1) * 3;
    const int32_t top = y & ~1;
    const float* even = rows[top] + pair;
    const float* odd = rows[top + 1] + pair;
    const float own = atomic_load(rows[y][pair + (x & 1)]);
    const float s = atomic_load(even[0]) + atomic_load(even[1]) + atomic_load(odd[0]) + atomic_load(odd[1]);
    // Also true for a NaN sum, so a block without luminance or with a broken sum reads black.
    if (!(s > 1e-6f)) return {0, 0, 0};
    // X = 4 x X sum x own Y / block Y. If all four pixels got (X, Y, Z), the X sum is X and the
    // block Y is 4Y, which gives back X.
    const float h = own / s;
    return {4.0f * atomic_load(even[2]) * h, own, 4.0f * atomic_load(odd[2]) * h};
}

float frame_channel_c::get_scalar(int32_t x, int32_t y) const {
    return inside(x, y) ? atomic_load(rows[y][x]) : 0.0f;
}

void frame_channel_c::set_packed(int32_t x, int32_t y, const color3_t& color) {
    if (!inside(x, y) || pixel_bytes != 6) return;
    const packed_xyz_t packed = pack_xyz(color);
    std::memcpy(packed_at(x, y), packed.bytes, sizeof packed.bytes);
}

color3_t frame_channel_c::get_packed(int32_t x, int32_t y) const {
    if (!inside(x, y) || pixel_bytes != 6) return {0, 0, 0};
    packed_xyz_t packed;
    std::memcpy(packed.bytes, packed_at(x, y), sizeof packed.bytes);
    return unpack_xyz(packed);
}

uint64_t frame_channel_c::byte_size() const { return static_cast<uint64_t>(row_bytes()) * rows.size(); }

bool frame_channel_c::write_rows(FILE* file) const {
    // Workers may be adding while an autosave writes: each row is read as
    // the adds are made, a float at a time, then written.
    const size_t floats = row_bytes() / sizeof(float);
    std::vector<float> copy(floats);
    for (const auto& row : rows) {
        for (size_t i = 0; i < floats; ++i) copy[i] = atomic_load(row[i]);
        // With an item size of 1, fwrite returns the number of bytes written.
        if (std::fwrite(copy.data(), 1, row_bytes(), file) != row_bytes()) return false;
    }
    return true;
}

void frame_channel_c::copy_rows(int32_t first_row, int32_t count, float* out) const {
    const size_t floats = row_bytes() / sizeof(float);
    // Plain copies, without atomics: the rows must not change meanwhile.
    for (int32_t r = 0; r < count; ++r, out += floats)
        std::memcpy(out, rows[static_cast<size_t>(first_row + r)], row_bytes());
}

template <typename rows_t>
void frame_channel_c::spread_into(const frame_channel_c& coarse, int32_t factor, float share, int32_t first_row,
                                  int32_t count, rows_t row) const {
    if (pixel_bytes != 12 && pixel_bytes != 6) return;
    const auto columns = static_cast<size_t>(width);
    // Each coarse row decoded once, times the share; under[x] the coarse
    // pixel over column x.
    std::vector<int32_t> under(columns);
    // The column index divided by the factor gives the coarse column each fine column lies under.
    for (size_t x = 0; x < columns; ++x) under[x] = static_cast<int32_t>(x) / factor;
    struct decoded_t {
        int32_t row = -1;
        std::vector<color3_t> colors;
    } decoded[2];
    // Two decoded coarse rows are kept. Rows come in increasing order, so every coarse row is
    // decoded once, even when a compact row pair spans two coarse rows (factor 1). Both slots
    // start at row -1.
    const auto coarse_row = [&](int32_t y) -> const color3_t* {
        const int32_t from = y / factor;
        for (decoded_t& d : decoded)
            if (d.row == from) return d.colors.data();
        // The slot of the row before, which no later row needs.
        decoded_t& d = decoded[0].row < decoded[1].row ? decoded[0] : decoded[1];
        d.row = from;
        // The width divides by the factor, so every fine column has its coarse pixel.
        d.colors.resize(columns / size_t(factor));
        for (size_t x = 0; x < d.colors.size(); ++x) {
            color3_t c = coarse.get(static_cast<int32_t>(x), from);
            for (float& v : c.v) v *= share;
            d.colors[x] = c;
        }
        return d.colors.data();
    };
    if (pixel_bytes == 12) {
        for (int32_t r = 0; r < count; ++r) {
            const color3_t* over = coarse_row(first_row + r);
            float* p = row(r);
            for (size_t x = 0; x < columns; ++x)
                for (int i = 0; i < 3; ++i) p[x * 3 + i] += over[under[x]][i];
        }
        return;
    }
    // As add() splits compact pixels, row after row: each its own Y, a
    // quarter of its X and Z to the block's shared sums, in the same order.
    for (int32_t r = 0; r + 1 < count; r += 2) {
        const color3_t* top = coarse_row(first_row + r);
        const color3_t* bottom = coarse_row(first_row + r + 1);
        float* even = row(r);
        float* odd = row(r + 1);
        for (size_t pair = 0; pair < columns / 2; ++pair) {
            const color3_t& a = top[under[2 * pair]];
            const color3_t& b = top[under[2 * pair + 1]];
            const color3_t& c = bottom[under[2 * pair]];
            const color3_t& d = bottom[under[2 * pair + 1]];
            float* e = even + pair * 3;
            float* o = odd + pair * 3;
            e[0] += a[1];
            e[1] += b[1];
            o[0] += c[1];
            o[1] += d[1];
            // Evaluated left to right, this rounds exactly as add's four separate adds would in
            // the order a, b, c, d.
            e[2] = e[2] + a[0] * 0.25f + b[0] * 0.25f + c[0] * 0.25f + d[0] * 0.25f;
            o[2] = o[2] + a[2] * 0.25f + b[2] * 0.25f + c[2] * 0.25f + d[2] * 0.25f;
        }
    }
}

void frame_channel_c::add_spread(const frame_channel_c& coarse, int32_t factor, float share, int32_t first_row,
                                 int32_t count) {
    // In place: each row r is the channel's own row first_row + r.
    spread_into(coarse, factor, share, first_row, count,
                [this, first_row](int32_t r) { return rows[static_cast<size_t>(first_row + r)]; });
}

void frame_channel_c::add_spread(const frame_channel_c& coarse, int32_t factor, float share, int32_t first_row,
                                 int32_t count, float* out) const {
    const size_t floats = row_bytes() / sizeof(float);
    // Into `out`, laid out as copy_rows gives them, one row_bytes() apart.
    spread_into(coarse, factor, share, first_row, count, [out, floats](int32_t r) { return out + size_t(r) * floats; });
}

bool frame_channel_c::float_range(float& lowest, float& highest) const {
    const size_t floats = row_bytes() / sizeof(float);
    // The first float seeds both bounds, so an empty channel gives 0 and 0 and true. A non-finite
    // float stops the scan and leaves the bounds as found so far.
    lowest = highest = 0.0f;
    bool any = false;
    for (const auto& row : rows)
        for (size_t i = 0; i < floats; ++i) {
            const float v = row[i];
            if (!std::isfinite(v)) return false;
            lowest = any ? std::min(lowest, v) : v;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
    return true;
}

bool frame_channel_c::read_rows(FILE* file, int32_t first_row, int32_t count) {
    // Comparing against height() - first_row keeps first_row + count from overflowing.
    if (first_row < 0 || count < 0 || count > height() - first_row) return false;
    // The rows lie one after the other in the block.
    const size_t bytes = row_bytes() * static_cast<size_t>(count);
    // A count of 0 reads nothing, so rows[first_row] is never used when first_row equals the
    // height.
    return count == 0 || std::fread(rows[static_cast<size_t>(first_row)], 1, bytes, file) == bytes;
}
