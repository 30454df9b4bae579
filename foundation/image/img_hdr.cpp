/*
 * Writes RGB32F images as Radiance RGBE files and reads such files back into RGB32F images. The
 * writer emits a header and a resolution line, then each row as 4-byte RGBE pixels. A row is flat
 * for widths outside 8 to 32767, and otherwise a 4-byte marker followed by four run-length coded
 * planes. The reader walks header lines up to the blank one, requires the format line and parses
 * the resolution. It refuses data too short for that many rows before allocating, then decodes
 * coded rows until one lacks the marker and reads the rest flat.
 */
#include "foundation/image/img_hdr.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_pixel.h"

namespace {

// Keeps its own '\n' so it compares equal to a line from next_line; the writer's further '\n'
// after it makes the blank line that ends the header.
const char format_line[] = "FORMAT=32-bit_rle_rgbe\n";

// Rows this wide are run-length coded; others are flat.
bool coded_width(int32_t width) { return width >= 8 && width <= 32767; }

// One plane of a row: runs of at least 4 equal bytes as 128 + length and the
// value, a 2- or 3-byte run just before such a run likewise, everything else
// in literal packets of up to 128 bytes.
void encode_plane(const uint8_t* plane, int32_t n, std::vector<uint8_t>& out) {
    int32_t current = 0;
    while (current < n) {
        int32_t begin = current, run = 0, previous = 0;
        // Probes successive runs from current until one reaches 4 or the plane ends, with previous
        // holding the run before it. For A A B B B B C this emits 130 A, then 132 B, then literal
        // 1 C.
        while (run < 4 && begin < n) {
            begin += run;
            previous = run;
            run = 1;
            while (begin + run < n && run < 127 && plane[begin + run] == plane[begin]) run++;
        }
        // A short run is packed only when it alone lies before the long run; otherwise it goes out
        // with the literals.
        if (previous > 1 && previous == begin - current) {
            out.push_back(uint8_t(128 + previous));
            out.push_back(plane[current]);
            current = begin;
        }
        while (current < begin) {
            // Runs stop at 127 so 128 + run fits a byte. Literals stop at 128, which the reader
            // takes as a count, since only bytes above 128 mean runs.
            int32_t literal = std::min(128, begin - current);
            out.push_back(uint8_t(literal));
            out.insert(out.end(), plane + current, plane + current + literal);
            current += literal;
        }
        if (run >= 4) {
            out.push_back(uint8_t(128 + run));
            out.push_back(plane[begin]);
            current += run;
        }
    }
}

// The next line with its '\n'; false at the end of the data.
bool next_line(img_bytes_t& in, std::string& line) {
    if (!in.left()) return false;
    const uint8_t* start = in.data + in.pos;
    const void* end = std::memchr(start, '\n', in.left());
    // Without a '\n' the rest of the data is the last line.
    size_t n = end ? size_t(static_cast<const uint8_t*>(end) - start) + 1 : in.left();
    line.assign(reinterpret_cast<const char*>(in.take(n)), n);
    return true;
}

// "-Y height +X width": rows top first, columns left to right. Numbers
// past the int32 range fail rather than wrap.
bool parse_resolution(const std::string& line, int32_t& height, int32_t& width) {
    const char* p = line.data();
    const char* end = p + line.size();
    auto field = [&](const char* tag, int32_t& value) {
        while (p < end && *p == ' ') p++;
        if (end - p < 2 || p[0] != tag[0] || p[1] != tag[1]) return false;
        p += 2;
        while (p < end && *p == ' ') p++;
        // from_chars takes no '+' sign and reports out-of-range values as an error; whatever
        // follows the width, the '\n' included, is not checked.
        std::from_chars_result r = std::from_chars(p, end, value);
        p = r.ptr;
        return r.ec == std::errc();
    };
    return field("-Y", height) && field("+X", width);
}

}  // namespace

bool img_hdr_write(const img_c& image, const char* path, const img_log_t& log) {
    if (!image.buffer || image.format != OZMSDK_IMG_FORMAT_RGB32F) {
        return log.fail("Radiance HDR takes RGB32F images only");
    }
    img_out_file_c out;
    if (!out.open(path, log)) return false;
    char header[96];
    int length = std::snprintf(header, sizeof header, "#?Quorvane\n%s\n-Y %d +X %d\n", format_line, image.height,
                               image.width);
    out.write(header, size_t(length));

    int32_t w = image.width;
    std::vector<uint8_t> pixels(4 * size_t(w));
    std::vector<uint8_t> plane(static_cast<size_t>(w));
    std::vector<uint8_t> coded;
    for (int32_t y = 0; y < image.height; y++) {
        const float* row = reinterpret_cast<const float*>(image.buffer) + size_t(y) * size_t(w) * 3;
        for (int32_t x = 0; x < w; x++) {
            img_float_to_rgbe(row[3 * x], row[3 * x + 1], row[3 * x + 2], &pixels[4 * size_t(x)]);
        }
        if (!coded_width(w)) {
            out.write(pixels.data(), pixels.size());
            continue;
        }
        // The marker is 2, 2 and the width in two bytes. Widths up to 32767 keep the third byte
        // under 128, which the reader uses to tell a marker from a flat pixel.
        coded = {2, 2, uint8_t(w >> 8), uint8_t(w & 0xFF)};
        for (int k = 0; k < 4; k++) {
            for (int32_t x = 0; x < w; x++) plane[size_t(x)] = pixels[4 * size_t(x) + size_t(k)];
            encode_plane(plane.data(), w, coded);
        }
        out.write(coded.data(), coded.size());
    }
    return out.finish();
}

bool img_hdr_read(img_c& image, const uint8_t* data, size_t size, const img_log_t& log) {
    img_bytes_t in{data, size};
    std::string line;
    if (!next_line(in, line)) return log.fail("empty Radiance file");
    // The first line is skipped only when it starts with "#?"; otherwise it is read as a header
    // line.
    if (line.compare(0, 2, "#?") == 0 && !next_line(in, line)) return log.fail("truncated Radiance header");
    bool format_seen = false;
    // Only a line that is exactly '\n' ends the header.
    while (line != "\n") {
        if (line == format_line) format_seen = true;  // GAMMA, EXPOSURE and the rest are not applied
        if (!next_line(in, line)) return log.fail("truncated Radiance header");
    }
    if (!format_seen) return log.fail("not a 32-bit_rle_rgbe Radiance file");
    int32_t width = 0, height = 0;
    if (!next_line(in, line) || !parse_resolution(line, height, width)) {
        return log.fail("unsupported Radiance resolution line");
    }
    if (!img_check_size(width, height, 12, 0, 0, log)) return false;
    // The least a row can take: flat pixels, or four planes of two-byte runs.
    int64_t least = 4 * int64_t(width);
    // Dividing the bytes left by the least a row takes avoids multiplying by height. For width
    // 1000 the least is 4 + 8 * 8 = 68 instead of 4000 flat; for width 8 it is 12.
    if (coded_width(width)) least = std::min<int64_t>(least, 4 + 8 * ((int64_t(width) + 126) / 127));
    if (int64_t(in.left()) / least < height) return log.fail("truncated Radiance pixel data");

    img_c decoded;
    if (!decoded.create(width, height, OZMSDK_IMG_FORMAT_RGB32F)) return log.no_memory();
    float* out = reinterpret_cast<float*>(decoded.buffer);
    int64_t total = int64_t(width) * height;
    int64_t p = 0;  // pixels decoded
    bool flat = !coded_width(width);
    std::vector<uint8_t> planes(size_t(width) * 4);
    while (p < total && !flat) {
        const uint8_t* start = in.take(4);
        if (!start) return log.fail("truncated Radiance pixel data");
        // A row without the marker is the first pixel of flat data, and every later pixel is then
        // read flat.
        if (start[0] != 2 || start[1] != 2 || start[2] >= 128) {
            img_rgbe_to_float(start, out + 3 * p++);  // flat from here on
            flat = true;
            break;
        }
        if (((start[2] << 8) | start[3]) != width) return log.fail("Radiance row of the wrong width");
        for (int k = 0; k < 4; k++) {
            uint8_t* plane = planes.data() + size_t(k) * size_t(width);
            int32_t x = 0;
            while (x < width) {
                const uint8_t* pair = in.take(2);
                if (!pair) return log.fail("truncated Radiance pixel data");
                // A byte above 128 means that many less 128 copies of the next byte. Otherwise it
                // is a literal count whose first byte is the next byte. Zero and counts past the
                // row's end are refused, which keeps writes inside the plane.
                int32_t count = pair[0] > 128 ? pair[0] - 128 : pair[0];
                if (count == 0 || count > width - x) return log.fail("bad Radiance run length");
                if (pair[0] > 128) {
                    std::memset(plane + x, pair[1], size_t(count));
                } else {
                    plane[x] = pair[1];
                    const uint8_t* rest = in.take(size_t(count - 1));
                    if (!rest) return log.fail("truncated Radiance pixel data");
                    std::memcpy(plane + x + 1, rest, size_t(count - 1));
                }
                x += count;
            }
        }
        for (int32_t x = 0; x < width; x++) {
            const size_t w = size_t(width);
            uint8_t rgbe[4] = {planes[size_t(x)], planes[w + size_t(x)], planes[2 * w + size_t(x)],
                               planes[3 * w + size_t(x)]};
            img_rgbe_to_float(rgbe, out + 3 * p++);
        }
    }
    while (p < total) {
        const uint8_t* rgbe = in.take(4);
        if (!rgbe) return log.fail("truncated Radiance pixel data");
        img_rgbe_to_float(rgbe, out + 3 * p++);
    }
    // The caller's image is replaced only once the whole file has decoded, so every failure leaves
    // it as it was.
    image = std::move(decoded);
    return true;
}
