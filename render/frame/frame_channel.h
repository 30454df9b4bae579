#pragma once
// One channel of a frame: rows of accumulated sums.

#include "foundation/zeroed_array.h"
#include "render/frame/packed_xyz.h"
#include "render/material/color.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class frame_c;

// The layout follows the bytes per pixel: 12 is a full colour (X, Y, Z),
// 6 a compact colour or a packed develop pixel, 4 one float. With compact
// colours a horizontal pixel pair shares three floats in each row: left Y,
// right Y, then the 2 x 2 block's X sum (even row) or Z sum (odd row).
//
// Adds may come from any number of threads at once and lose nothing; reads
// are atomic per float and may see part of a sample's contribution.
class frame_channel_c {
public:
    frame_channel_c(const frame_c& frame, int32_t bytes_per_pixel);
    // Rows of any size (width a multiple of 4, height even for compact
    // colours), every sum 0. Their memory is fresh zero pages of one block
    // (os_allocate_zeroed): making a channel writes nothing, whoever adds
    // or reads in touches a page first. Throws std::bad_alloc when memory
    // runs out.
    frame_channel_c(int32_t width, int32_t height, int32_t bytes_per_pixel);
    virtual ~frame_channel_c() = default;
    frame_channel_c(const frame_channel_c&) = delete;
    frame_channel_c& operator=(const frame_channel_c&) = delete;

    int32_t bytes_per_pixel() const { return pixel_bytes; }
    // Every sum 0 again, in fresh pages where the system has them (as
    // zeroed_array_c::zero): only while nobody adds or reads.
    void clear();

    // Pixels outside the frame, and colours on a one-float channel, are
    // ignored (reads give 0).
    void add(int32_t x, int32_t y, const color3_t& color);
    void add_scalar(int32_t x, int32_t y, float value);
    color3_t get(int32_t x, int32_t y) const;
    // Asks for the memory an add to (x, y) writes, ahead of the add: a
    // sample's pixel is known long before its colour, and pixels follow
    // each other all over the frame.
    void prefetch(int32_t x, int32_t y) const;
    float get_scalar(int32_t x, int32_t y) const;

    // The develop buffer's codec (6 bytes per pixel only); not safe against
    // concurrent access.
    void set_packed(int32_t x, int32_t y, const color3_t& color);
    color3_t get_packed(int32_t x, int32_t y) const;

    // Raw rows, row 0 first, width x bytes per pixel each, no header. Rows
    // may be written while workers add; they are read only while nobody adds.
    uint64_t byte_size() const;
    bool write_rows(FILE* file) const;
    bool read_rows(FILE* file) { return read_rows(file, 0, height()); }
    // Rows first_row.. first_row + count - 1 (within the channel), in one
    // read: a reader that reports its progress reads a channel in parts.
    bool read_rows(FILE* file, int32_t first_row, int32_t count);
    // The bytes of one row.
    size_t row_bytes() const { return static_cast<size_t>(width) * pixel_bytes; }
    // Rows first_row.. first_row + count - 1 into `out` as write_rows writes
    // them (count x width x bytes per pixel bytes); only while nobody adds.
    void copy_rows(int32_t first_row, int32_t count, float* out) const;
    // Adds share times each pixel of `coarse`, a colour channel `factor`
    // times smaller each way, to every pixel of this channel's rows
    // first_row.. first_row + count - 1 that it covers: the sums add() of
    // each would give, each coarse pixel decoded once. Compact colours take
    // whole row pairs (first_row and count even). Without atomics: only
    // where no other thread writes. In place, or into `rows`, those rows as
    // copy_rows gives them.
    void add_spread(const frame_channel_c& coarse, int32_t factor, float share, int32_t first_row, int32_t count);
    void add_spread(const frame_channel_c& coarse, int32_t factor, float share, int32_t first_row, int32_t count,
                    float* rows) const;
    int32_t height() const { return static_cast<int32_t>(rows.size()); }
    // The least and the greatest of its floats; false when one is not
    // finite.
    bool float_range(float& lowest, float& highest) const;

private:
    bool inside(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(rows.size());
    }
    // add_spread over the rows row(0) .. row(count - 1).
    template <typename rows_t>
    void spread_into(const frame_channel_c& coarse, int32_t factor, float share, int32_t first_row, int32_t count,
                     rows_t row) const;
    uint8_t* packed_at(int32_t x, int32_t y) const {
        return reinterpret_cast<uint8_t*>(rows[y]) + static_cast<size_t>(x) * 6;
    }

    // Points the rows into the block.
    void find_rows();

    int32_t width;
    int32_t pixel_bytes;
    zeroed_array_c<float> block;
    std::vector<float*> rows;  // into the block, so a pixel is one lookup plus an offset
};
