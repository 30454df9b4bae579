/*
 * Turns an RGB8 image into a ditherDef text block and paints such a block back into an image. On
 * writing, quantise maps every pixel to a palette index and is retried by thumbnail_write with a
 * wider tolerance until 255 entries suffice; encode_row then turns each row of indices into hex
 * codes and runs that fit one inic text value. On reading, read_palette takes the three
 * per-channel pal statements through palette_count and hex_pair, and decode_row expands each hex
 * row into pixels. Both sides keep rows bottom first.
 */
#include "foundation/image/thumbnail.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/inic/inic_scanner.h"

namespace {

constexpr int32_t max_colours = 255;  // FF is never an index
// Matching is strict: a pixel joins an entry only when every channel differs by less than t, so at
// 4 colours up to 3 apart merge.
constexpr int32_t first_tolerance = 4;
constexpr int32_t last_tolerance = 255;  // 255 always suffices: at most 8 colours differ by 255
constexpr int32_t run_code = 0xFF;
// A run code is always six digits, so a run of 3 costs six digits either way and a run of 4 saves
// two.
constexpr int32_t min_run = 4;  // shorter runs cost no more as single codes
constexpr int32_t max_run = 255;

struct palette_t {
    // 256 rows although at most 255 are filled, so any index a hex pair can give, FF included,
    // stays inside the array; unfilled entries read as zero.
    uint8_t rgb[256][3];
    int32_t count;
};

// One pass at tolerance t, bottom row first; false when 255 colours were
// not enough.
bool quantise(const img_c& image, int32_t t, palette_t* palette, uint8_t* indices) {
    std::memset(palette, 0, sizeof *palette);
    const int32_t w = image.w();
    for (int32_t y = image.h() - 1; y >= 0; --y) {
        const uint8_t* pixel = image.buf() + size_t(y) * size_t(w) * 3;
        for (int32_t x = 0; x < w; ++x, pixel += 3) {
            int32_t found = 0;
            // Entries are tried in order and the first within tolerance wins, not the nearest one.
            while (found < palette->count) {
                const uint8_t* entry = palette->rgb[found];
                if (std::abs(entry[0] - pixel[0]) < t && std::abs(entry[1] - pixel[1]) < t &&
                    std::abs(entry[2] - pixel[2]) < t)
                    break;
                ++found;
            }
            if (found == palette->count) {
                // Returns with indices only partly written; the caller retries the whole pass with
                // a larger t.
                if (palette->count == max_colours) return false;
                std::memcpy(palette->rgb[palette->count++], pixel, 3);
            }
            *indices++ = uint8_t(found);
        }
    }
    return true;
}

void append_hex(std::string* text, int32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    text->push_back(digits[(value >> 4) & 15]);
    text->push_back(digits[value & 15]);
}

// The codes of one row; runs longer than 255 go out as several runs.
std::string encode_row(const uint8_t* indices, int32_t w) {
    std::string codes;
    std::string code;
    for (int32_t o = 0; o < w;) {
        int32_t run = 1;
        while (o + run < w && run < max_run && indices[o + run] == indices[o]) ++run;
        code.clear();
        if (run >= min_run) {
            append_hex(&code, run_code);
            append_hex(&code, run);
            append_hex(&code, indices[o]);
        } else {
            for (int32_t i = 0; i < run; ++i) append_hex(&code, indices[o]);
        }
        // A code that would pass inic_max_value_length is dropped with the rest of the row, so the
        // text always ends on a whole code.
        if (codes.size() + code.size() > size_t(inic_max_value_length)) break;
        codes += code;
        o += run;
    }
    return codes;
}

// A pair of hex digits at pos, or -1 when the text holds none there.
int32_t hex_pair(const char* text, size_t length, size_t pos) {
    if (pos + 2 > length) return -1;
    int32_t value = 0;
    for (size_t i = pos; i < pos + 2; ++i) {
        char c = text[i];
        int32_t digit = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

const inic_atom_c* value_atom(const inic_statement_c& statement, int32_t i) {
    return i < statement.value_count() ? statement.value(i)->atom(0) : nullptr;
}

const char* string_value(const inic_statement_c& statement, int32_t i) {
    const inic_atom_c* atom = value_atom(statement, i);
    return atom && atom->kind == INIC_STRING ? atom->text.c_str() : nullptr;
}

// The palette size of a "pal" line, or -1 when it is not a number from 0 to 255.
int32_t palette_count(const inic_statement_c& statement) {
    const inic_atom_c* atom = value_atom(statement, 1);
    if (!atom) return -1;
    // Value 1 holds the count, after the channel number; a float in [0, 256) is truncated, so 2.9
    // counts 2, and larger floats such as 3000000000.0 fail before the cast.
    if (atom->kind == INIC_INT) return atom->int_value >= 0 && atom->int_value <= max_colours ? atom->int_value : -1;
    if (atom->kind == INIC_FLOAT && atom->float_value >= 0 && atom->float_value < max_colours + 1)
        return int32_t(atom->float_value);
    return -1;
}

bool read_palette(const inic_group_c& dither, palette_t* palette) {
    // Counts may differ by channel; entries past a channel's count stay zero.
    std::memset(palette, 0, sizeof *palette);
    for (int32_t c = 0; c < 3; ++c) {
        const inic_statement_c* statement = dither.get("pal", c);
        if (!statement) return false;
        int32_t n = palette_count(*statement);
        const char* text = string_value(*statement, 2);
        if (n < 0 || !text) return false;
        size_t length = std::strlen(text);
        for (int32_t j = 0; j < n; ++j) {
            // Entry j of channel c is digits 2j and 2j+1; text beyond n entries is ignored, while
            // too little fails the whole palette.
            int32_t value = hex_pair(text, length, size_t(j) * 2);
            if (value < 0) return false;
            palette->rgb[j][c] = uint8_t(value);
        }
    }
    return true;
}

void decode_row(const char* text, const palette_t& palette, uint8_t* row, int32_t w) {
    size_t length = std::strlen(text);
    size_t pos = 0;
    for (int32_t x = 0; x < w;) {
        int32_t index = hex_pair(text, length, pos);
        int32_t run = 1;
        // A bad or missing code ends the row, leaving the pixels after it as they were.
        if (index < 0) return;
        pos += 2;
        if (index == run_code) {
            run = hex_pair(text, length, pos);
            index = hex_pair(text, length, pos + 2);
            // FF needs two more pairs, its length and index; a run of 0 paints nothing.
            if (run < 0 || index < 0) return;
            pos += 4;
        }
        for (; run > 0 && x < w; --run, ++x) std::memcpy(row + size_t(x) * 3, palette.rgb[index], 3);
    }
}

}  // namespace

void thumbnail_write(std::FILE* file, const img_c& image) {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buf()) return;
    const int32_t w = image.w();
    const int32_t h = image.h();
    std::vector<uint8_t> indices(size_t(w) * size_t(h));
    palette_t palette;
    // Stops at the first t whose pass fits or at 255, so palette and indices come from the last
    // pass.
    for (int32_t t = first_tolerance; !quantise(image, t, &palette, indices.data()) && t < last_tolerance;) ++t;

    std::fputs("\tditherDef\n\t{\n", file);
    for (int32_t c = 0; c < 3; ++c) {
        std::string entries;
        for (int32_t j = 0; j < palette.count; ++j) append_hex(&entries, palette.rgb[j][c]);
        std::fprintf(file, "\t\tpal %d %d \"%s\"\n", c, palette.count, entries.c_str());
    }
    // Lines follow the order of indices, so hex 0 is the bottom image row.
    for (int32_t r = 0; r < h; ++r)
        std::fprintf(file, "\t\thex %d \"%s\"\n", r, encode_row(indices.data() + size_t(r) * size_t(w), w).c_str());
    std::fputs("\t}\n", file);
}

void thumbnail_read(const inic_group_c& group, img_c* image) {
    if (image->format != OZMSDK_IMG_FORMAT_RGB8 || !image->buf()) return;
    const inic_group_c* dither = group.get_group("ditherDef", 0);
    palette_t palette;
    if (!dither || !read_palette(*dither, &palette)) return;
    const int32_t w = image->w();
    const int32_t h = image->h();
    // Rows are taken in order of occurrence; their numbers are not consulted.
    int32_t i = 0;
    for (const inic_statement_c* statement : dither->statements) {
        if (i == h) break;
        if (!statement->is_named("hex")) continue;
        // The first hex line paints the bottom row; a line whose value is not a string paints
        // nothing but still uses up its row.
        int32_t y = h - 1 - i++;
        if (const char* text = string_value(*statement, 1))
            decode_row(text, palette, image->buf() + size_t(y) * size_t(w) * 3, w);
    }
}
