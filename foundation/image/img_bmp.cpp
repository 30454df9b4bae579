/*
 * Writes and reads uncompressed Windows bitmaps. The writer builds the 54-byte file and info
 * header in one block, adds a 256-entry grey table for one-channel images, then sends the rows
 * through img_out_file_c bottom row first, with red and blue exchanged and each row padded to four
 * bytes. The reader checks the header fields, the size limit and the offsets against the buffer
 * before allocating anything. It decodes into a local image and moves that into the caller's image
 * only after every row was read.
 */
#include "foundation/image/img_bmp.h"

#include <utility>
#include <vector>

#include "foundation/image/img.h"

namespace {

constexpr uint32_t header_size = 54;
constexpr uint32_t info_size = 40;

}  // namespace

bool img_bmp_write(const img_c& image, const char* path, const img_log_t& log) {
    int32_t channels = image.channels();
    if (!image.buffer || (image.format != OZMSDK_IMG_FORMAT_R8 && image.format != OZMSDK_IMG_FORMAT_RGB8 &&
                          image.format != OZMSDK_IMG_FORMAT_RGBA8)) {
        return log.fail("BMP takes R8, RGB8 or RGBA8 images only");
    }
    // One-channel images get a 1024-byte table of 256 four-byte entries; colour images have none.
    uint32_t table = channels == 1 ? 1024 : 0;
    // Rows are padded to a multiple of four bytes: 3 pixels of RGB8 take 9 bytes and get a stride
    // of 12.
    uint64_t stride = (uint64_t(image.width) * uint64_t(channels) + 3) & ~uint64_t(3);
    uint64_t file_size = header_size + table + stride * uint64_t(image.height);
    // The header's size field holds only 32 bits, so a larger file is refused before anything is
    // opened or written.
    if (file_size > UINT32_MAX) return log.fail("the image is too large for a BMP file");

    uint8_t header[header_size] = {'B', 'M'};
    img_put_le32(header + 2, uint32_t(file_size));
    img_put_le32(header + 10, header_size + table);
    img_put_le32(header + 14, info_size);
    img_put_le32(header + 18, uint32_t(image.width));
    img_put_le32(header + 22, uint32_t(image.height));
    img_put_le16(header + 26, 1);
    img_put_le16(header + 28, uint32_t(channels * 8));
    img_put_le32(header + 34, 1048578);
    img_put_le32(header + 38, 2834);
    img_put_le32(header + 42, 2834);

    img_out_file_c out;
    if (!out.open(path, log)) return false;
    out.write(header, sizeof header);
    if (table) {
        uint8_t entries[1024];
        // Entry i holds i in each of its four bytes, so each grey value picks the matching grey.
        for (int k = 0; k < 1024; k++) entries[k] = uint8_t(k / 4);
        out.write(entries, sizeof entries);
    }
    size_t row_size = size_t(image.width) * size_t(channels);
    // The vector starts zeroed and only its first row_size bytes are overwritten, so the padding
    // written after each row is always zero.
    std::vector<uint8_t> row(size_t(stride), 0);
    // A positive height in the header means rows stored bottom-up, so the last image row is
    // written first.
    for (int32_t y = image.height - 1; y >= 0; y--) {
        const uint8_t* in = image.buffer + size_t(y) * row_size;
        for (size_t i = 0; i < row_size; i += size_t(channels)) {
            // Grey bytes are copied as they are; colour pixels are stored blue first, so red and
            // blue change places.
            row[i] = in[channels == 1 ? i : i + 2];  // B, G, R(, A)
            if (channels > 1) {
                row[i + 1] = in[i + 1];
                row[i + 2] = in[i];
                if (channels == 4) row[i + 3] = in[i + 3];
            }
        }
        out.write(row.data(), row.size());
    }
    // Write failures stick, so the unchecked writes above are caught here, and the new file takes
    // the place of an old one only on success.
    return out.finish();
}

bool img_bmp_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    if (size < header_size) return log.fail("truncated BMP header");
    const uint8_t* h = data;
    if (h[0] != 'B' || h[1] != 'M') return log.fail("not a BMP file");
    uint32_t pixel_offset = img_le32(h + 10), info = img_le32(h + 14);
    int32_t width = int32_t(img_le32(h + 18)), height = int32_t(img_le32(h + 22));
    uint32_t bits = img_le16(h + 28), compression = img_le32(h + 30), colours_used = img_le32(h + 46);
    // Info headers shorter than 40 bytes, such as the 12-byte core header, are refused; for longer
    // ones only the first 40 bytes are read and the rest is skipped.
    if (info < info_size) return log.fail("unsupported BMP header of %u bytes", info);
    if (compression != 0) return log.fail("compressed BMP files are not supported");
    if (bits != 8 && bits != 24 && bits != 32) return log.fail("unsupported BMP depth of %u bits", bits);
    bool top_down = height < 0;
    // The negation is done in 64 bits, so a height of INT32_MIN becomes 2147483648, which
    // img_check_size then refuses as too large.
    int64_t rows = height < 0 ? -int64_t(height) : height;
    int32_t format = bits == 32 ? OZMSDK_IMG_FORMAT_RGBA8 : OZMSDK_IMG_FORMAT_RGB8;
    // A ratio of 0 skips the encoded-size test; the truncation check below compares the rows with
    // the bytes present.
    if (!img_check_size(width, rows, img_format_bytes_per_pixel(format), 0, 0, log)) return false;

    // The colour table follows the info header; the pixels sit where the
    // file header says.
    rgb8_t table[256] = {};
    uint64_t table_start = 14 + uint64_t(info);
    uint64_t table_end = table_start;
    if (bits == 8) {
        // A colour count of 0 means a full table of 256 entries; the entries a shorter table
        // leaves unset stay black.
        uint32_t entries = colours_used ? colours_used : 256;
        if (entries > 256) return log.fail("BMP colour table beyond 256 entries");
        table_end += uint64_t(entries) * 4;
        if (table_end > size) return log.fail("truncated BMP colour table");
        for (uint32_t k = 0; k < entries; k++) {
            const uint8_t* e = data + table_start + 4 * k;
            // Table entries are stored blue, green, red, reserved.
            table[k] = {e[2], e[1], e[0]};
        }
    }
    // Pixels may start after a gap, but never inside the headers or the table.
    if (pixel_offset < table_end) return log.fail("BMP pixel data overlap the header");
    uint64_t stride = (uint64_t(width) * (bits / 8) + 3) & ~uint64_t(3);
    // Width is at least 1 by now, so stride is nonzero; dividing the remaining bytes by stride
    // avoids overflowing stride times rows.
    if (pixel_offset > size || (size - pixel_offset) / stride < uint64_t(rows)) {
        return log.fail("truncated BMP pixel data");
    }

    img_c decoded;
    if (!decoded.create(width, int32_t(rows), format)) return log.no_memory();
    size_t pixel = size_t(decoded.bytes_per_pixel());
    for (int64_t r = 0; r < rows; r++) {
        const uint8_t* in = data + pixel_offset + uint64_t(r) * stride;
        // In a bottom-up file the first stored row becomes the bottom row of the image.
        int64_t y = top_down ? r : rows - 1 - r;
        uint8_t* out = decoded.buffer + size_t(y) * size_t(width) * pixel;
        for (int32_t x = 0; x < width; x++, out += pixel) {
            if (bits == 8) {
                const rgb8_t& c = table[in[x]];
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
                continue;
            }
            const uint8_t* v = in + size_t(x) * (bits / 8);
            out[0] = v[2], out[1] = v[1], out[2] = v[0];
            if (bits == 32) out[3] = v[3];
        }
    }
    // The caller's image is replaced only here, so any earlier refusal leaves it unchanged.
    image = std::move(decoded);
    return true;
}
