/*
 * Writes and reads TGA files. Writing builds the 18-byte header by hand, stores R8 through an
 * identity grey colour map, and emits rows bottom first with red and blue swapped. Reading parses
 * the header, skips the ID field, loads any colour map and bounds the pixel count by the bytes
 * left. It then decodes raw or run-length packets through one emit step that places each pixel and
 * converts it to R8, RGB8 or RGBA8; the result replaces the caller's image only on success.
 */
#include "foundation/image/img_tga.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/image/img.h"

bool img_tga_write(const img_c& image, const char* path, const img_log_t& log) {
    int32_t channels = image.channels();
    if (!image.buffer || (image.format != OZMSDK_IMG_FORMAT_R8 && image.format != OZMSDK_IMG_FORMAT_RGB8 &&
                          image.format != OZMSDK_IMG_FORMAT_RGBA8)) {
        return log.fail("TGA takes R8, RGB8 or RGBA8 images only");
    }
    // Width and height are 16-bit header fields.
    if (image.width > 0xFFFF || image.height > 0xFFFF) {
        return log.fail("TGA images are at most 65535 pixels wide and high");
    }
    uint8_t header[18] = {};
    bool grey = channels == 1;
    // Grey images use colour map type 1 and image type 1 (colour-mapped) with 256 entries of 24
    // bits; all others use image type 2, true colour.
    header[1] = grey ? 1 : 0;
    header[2] = grey ? 1 : 2;
    img_put_le16(header + 5, grey ? 256 : 0);
    header[7] = grey ? 24 : 0;
    img_put_le16(header + 12, uint32_t(image.width));
    img_put_le16(header + 14, uint32_t(image.height));
    // Byte 17, the descriptor, stays 0, which the reader takes as bottom-up rows; that is why the
    // loop below starts at the last row.
    header[16] = uint8_t(channels * 8);

    img_out_file_c out;
    if (!out.open(path, log)) return false;
    out.write(header, sizeof header);
    if (grey) {
        uint8_t map[768];
        for (int k = 0; k < 256; k++) map[3 * k] = map[3 * k + 1] = map[3 * k + 2] = uint8_t(k);
        out.write(map, sizeof map);
    }
    size_t row_size = size_t(image.width) * size_t(channels);
    std::vector<uint8_t> row(row_size);
    for (int32_t y = image.height - 1; y >= 0; y--) {  // bottom row first
        std::memcpy(row.data(), image.buffer + size_t(y) * row_size, row_size);
        if (!grey) {
            // TGA stores blue first: swapping bytes 0 and 2 turns RGB into BGR and leaves an alpha
            // byte in place.
            for (size_t i = 0; i < row_size; i += size_t(channels)) std::swap(row[i], row[i + 2]);
        }
        out.write(row.data(), row_size);
    }
    return out.finish();
}

bool img_tga_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    img_bytes_t in{data, size};
    const uint8_t* h = in.take(18);
    if (!h) return log.fail("truncated TGA header");
    uint8_t id_length = h[0], map_type = h[1], type = h[2], map_bits = h[7], depth = h[16], descriptor = h[17];
    uint32_t map_first = img_le16(h + 3), map_length = img_le16(h + 5);
    int32_t width = img_le16(h + 12), height = img_le16(h + 14);
    bool rle = type & 8;
    int32_t kind = type & ~8;  // 1 colour-mapped, 2 true colour, 3 grey
    if (kind < 1 || kind > 3) return log.fail("unsupported TGA image type %d", type);
    // The ID field of id_length bytes is skipped unread.
    if (!in.take(id_length)) return log.fail("truncated TGA header");

    rgb8_t palette[256] = {};
    bool mapped = kind == 1;
    if (map_type > 1) return log.fail("unknown TGA colour map type %d", map_type);
    if (map_type == 1) {
        if (map_bits != 24 && map_bits != 32) {
            return log.fail("unsupported TGA colour map entries of %d bits", map_bits);
        }
        size_t entry = map_bits / 8;
        // The map is consumed even for grey or true-colour images, so that the pixels which follow
        // line up.
        const uint8_t* map = in.take(map_length * entry);
        if (!map) return log.fail("truncated TGA colour map");
        if (mapped) {
            if (map_first + map_length > 256) return log.fail("TGA colour map beyond 256 entries");
            for (uint32_t k = 0; k < map_length; k++) {
                const uint8_t* e = map + k * entry;
                // Entries are B, G, R with any fourth byte dropped; indexes outside the map stay
                // black.
                palette[map_first + k] = {e[2], e[1], e[0]};
            }
        }
    } else if (mapped) {
        return log.fail("colour-mapped TGA without a colour map");
    }
    if (mapped ? depth != 8 : depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        return log.fail("unsupported TGA pixel depth %d", depth);
    }

    // Mapped pixels become RGB8, 8-bit grey becomes R8, 24 bits become RGB8, and 16 or 32 bits
    // become RGBA8.
    int32_t format = mapped       ? OZMSDK_IMG_FORMAT_RGB8
                     : depth == 8  ? OZMSDK_IMG_FORMAT_R8
                     : depth == 24 ? OZMSDK_IMG_FORMAT_RGB8
                                   : OZMSDK_IMG_FORMAT_RGBA8;
    size_t file_pixel = depth / 8;
    int64_t total = int64_t(width) * height;
    // Every packet of up to 128 pixels costs a count byte and one pixel at least.
    int64_t most = rle ? int64_t(in.left() / (1 + file_pixel)) * 128 : int64_t(in.left() / file_pixel);
    if (!img_check_size(width, height, img_format_bytes_per_pixel(format), 0, 0, log)) return false;
    // This runs before any allocation: a 60000 x 60000 RLE file with 5 bytes left gives most = 5 /
    // 5 * 128 = 128 pixels, against 3.6 billion asked.
    if (total > most) return log.fail("truncated TGA pixel data");
    img_c decoded;
    if (!decoded.create(width, height, format)) return log.no_memory();

    size_t pixel = size_t(decoded.bytes_per_pixel());
    bool top_down = descriptor & 0x20;
    int64_t p = 0;
    auto emit = [&](const uint8_t* v) {
        int64_t row = p / width;
        int64_t column = p % width;
        // Bit 0x20 of the descriptor marks top-down rows; without it, file row 0 is the image's
        // bottom row.
        int64_t y = top_down ? row : height - 1 - row;
        uint8_t* out = decoded.buffer + (size_t(y) * size_t(width) + size_t(column)) * pixel;
        if (mapped) {
            const rgb8_t& c = palette[v[0]];
            out[0] = c.r, out[1] = c.g, out[2] = c.b;
        } else if (depth == 8) {
            out[0] = v[0];
        } else if (depth == 16) {
            // Little-endian A1R5G5B5, with each 5-bit field moved to the top of its byte: 0x801F
            // gives blue 248 and alpha 255, with the low three bits always zero.
            uint32_t w = img_le16(v);
            out[0] = uint8_t((w >> 7) & 0xF8);
            out[1] = uint8_t((w >> 2) & 0xF8);
            out[2] = uint8_t((w << 3) & 0xF8);
            out[3] = w & 0x8000 ? 255 : 0;
        } else {
            out[0] = v[2], out[1] = v[1], out[2] = v[0];
            if (depth == 32) out[3] = v[3];
        }
        p++;
    };
    while (p < total) {
        if (!rle) {
            const uint8_t* v = in.take(file_pixel);
            if (!v) return log.fail("truncated TGA pixel data");
            emit(v);
            continue;
        }
        const uint8_t* count = in.take(1);
        if (!count) return log.fail("truncated TGA pixel data");
        int64_t n = std::min<int64_t>((*count & 0x7F) + 1, total - p);  // a packet past the end is cut
        // The high bit marks a run, one pixel repeated n times; without it, n literal pixels
        // follow.
        if (*count & 0x80) {
            const uint8_t* v = in.take(file_pixel);
            if (!v) return log.fail("truncated TGA pixel data");
            for (int64_t i = 0; i < n; i++) emit(v);
        } else {
            for (int64_t i = 0; i < n; i++) {
                const uint8_t* v = in.take(file_pixel);
                if (!v) return log.fail("truncated TGA pixel data");
                emit(v);
            }
        }
    }
    // Only a full decode reaches this point, so every failure above leaves the caller's image as
    // it was.
    image = std::move(decoded);
    return true;
}
