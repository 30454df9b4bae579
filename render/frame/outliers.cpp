/*
 * Replaces speckles in a develop buffer band by band. keep_margins copies up to three rows on each
 * side of a band into that band's own storage. filter_band then streams the band's rows, plus
 * those kept ones, through a five-row ring that also holds each window position's luminance
 * extremes. Decisions for the windows centred on a row go into a three-row ring, and each band row
 * is written only once the windows centred one row below it are decided. prepare must run first;
 * it sizes one equal block of storage per band.
 */
#include "render/frame/outliers.h"

#include <algorithm>
#include <new>

#include "render/frame/frame_channel.h"
#include "render/frame/tonemap.h"

namespace {

constexpr int32_t window = 5;             // pixels across a window
static_assert(window == 5, "the window extremes are spelled out for five columns");
constexpr int32_t reach = window / 2;     // from a window's centre to its border
constexpr int32_t spread = reach + 1;     // rows a band reads beyond its own
// Pixels on a 5 x 5 window's edge: 5 in each of the top and bottom rows plus 2 in each of the 3
// rows between, 16 in all.
constexpr int32_t border_count = 4 * (window - 1);
constexpr float black = 1e-6f;
constexpr float ratio = 1.5f;

// Per band: the margin rows (colour), the window's rows as read (colour and
// luminance, columns padded by clamping, then per window position the
// least and the most luminance across the window and the most across its
// interior columns) and three rows of decisions (replacement colour and a
// fired flag).
size_t ring_row_floats(int32_t width) {
    // Example, width 10: 14 padded pixels of four floats (colour and luminance) make 56, plus 30
    // for three extremes per frame column, 86 floats per ring row.
    return static_cast<size_t>(width + 2 * reach) * 4 + static_cast<size_t>(width) * 3;
}
// Six rows: slots 0-2 above the band, 3-5 below, three colour floats per pixel.
size_t margin_floats(int32_t width) { return static_cast<size_t>(2 * spread) * width * 3; }
size_t ring_floats(int32_t width) { return static_cast<size_t>(window) * ring_row_floats(width); }
// Three rows of four floats: a replacement colour, then a flag that is non-zero where the window
// centred there fired.
size_t decision_floats(int32_t width) { return static_cast<size_t>(3) * width * 4; }

// Keeps a border pixel's colour with its luminance, so ordering by luminance carries the colour
// along.
struct border_pixel_t {
    float luminance;
    float color[3];
};

}  // namespace

// Any earlier buffer is freed first, so a failed call leaves storage null, and keep_margins and
// filter_band then do nothing.
bool outlier_filter_c::prepare(int32_t frame_width, int32_t frame_height, int32_t band_count) {
    storage.reset();
    width = frame_width;
    height = frame_height;
    bands = band_count;
    if (width <= 0 || height <= 0 || bands <= 0) return false;
    band_floats = margin_floats(width) + ring_floats(width) + decision_floats(width);
    // One block of band_floats per band, so no two bands share any float.
    storage.reset(new (std::nothrow) float[band_floats * static_cast<size_t>(bands)]);
    return storage != nullptr;
}

void outlier_filter_c::keep_margins(const frame_channel_c& buffer, int32_t band, int32_t first_row,
                                    int32_t end_row) {
    if (!storage || band < 0 || band >= bands || first_row >= end_row) return;
    float* margins = band_storage(band);
    auto keep = [&](int32_t row, int32_t slot) {
        float* out = margins + static_cast<size_t>(slot) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            const color3_t c = buffer.get_packed(x, row);
            for (int i = 0; i < 3; ++i) out[x * 3 + i] = c[i];
        }
    };
    // A margin row's slot is its distance below first_row - 3, so slots keep their places when the
    // frame's top clips them: with first_row 1, only row 0 is kept, in slot 2.
    for (int32_t row = std::max(0, first_row - spread); row < first_row; ++row) keep(row, row - (first_row - spread));
    // Rows below go to slots 3-5, with end_row in slot 3; rows past the frame's bottom are
    // skipped.
    for (int32_t row = end_row; row < std::min(height, end_row + spread); ++row) keep(row, spread + row - end_row);
}

void outlier_filter_c::filter_band(frame_channel_c& buffer, int32_t band, int32_t first_row, int32_t end_row) {
    if (!storage || band < 0 || band >= bands || first_row >= end_row) return;
    float* const margins = band_storage(band);
    float* const ring = margins + margin_floats(width);
    float* const decisions = ring + ring_floats(width);
    const int32_t padded = width + 2 * reach;
    const size_t row_floats = ring_row_floats(width);
    // Ring slot r % 5 holds frame row r; deciding a centre row reads the five rows around it,
    // which are still in the ring.
    auto ring_row = [&](int32_t row) { return ring + static_cast<size_t>(row % window) * row_floats; };
    // The decisions for centre rows y - 1, y and y + 1, all that row y reads, sit in distinct
    // slots of the three.
    auto decision_row = [&](int32_t row) { return decisions + static_cast<size_t>(row % 3) * width * 4; };

    // Own rows are read before this band writes them: row r enters the ring
    // while deciding the windows centred on row r - 2 at the latest, and is
    // written after those centred on row r + 1 are decided.
    auto load = [&](int32_t row) {
        // Colour and luminance land after two pad pixels, so padded column p holds frame column p
        // - 2.
        float* out = ring_row(row) + reach * 4;
        const float* kept = nullptr;
        // Rows outside the band come from its kept margins, in the slots keep_margins gave them,
        // because another band may already have written those rows in the buffer.
        if (row < first_row) kept = margins + static_cast<size_t>(row - (first_row - spread)) * width * 3;
        else if (row >= end_row) kept = margins + static_cast<size_t>(spread + row - end_row) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            color3_t c;
            if (kept) c = {kept[x * 3], kept[x * 3 + 1], kept[x * 3 + 2]};
            else c = buffer.get_packed(x, row);
            float* p = out + x * 4;
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
            p[3] = tonemap_luminance(c.v);
        }
        // Clamped edges: the two pads on each side repeat the first and last frame pixel, colour
        // and luminance alike.
        for (int32_t i = 1; i <= reach; ++i) {
            std::copy_n(out, 4, out - i * 4);
            std::copy_n(out + (width - 1) * 4, 4, out + (width - 1 + i) * 4);
        }
        // The pointer is at the luminance of padded column 0, so l[4 * i] below is padded column x
        // + i, frame column x - 2 + i, and l[0] to l[16] span the window centred on column x.
        const float* luminance = ring_row(row) + 3;
        float* extremes = ring_row(row) + static_cast<size_t>(padded) * 4;
        for (int32_t x = 0; x < width; ++x) {
            const float* l = luminance + static_cast<size_t>(x) * 4;
            // Per window position on this row: the least luminance over the five columns, the most
            // over the five and the most over the three interior ones, so a window is decided from
            // per-row extremes rather than from 25 pixels.
            const float middle = std::max({l[4], l[8], l[12]});
            extremes[x * 3] = std::min({l[0], l[4], l[8], l[12], l[16]});
            extremes[x * 3 + 1] = std::max({l[0], middle, l[16]});
            extremes[x * 3 + 2] = middle;
        }
    };

    // Reads only the ring, never the buffer, so writes to the buffer cannot change a decision.
    auto decide = [&](int32_t centre_row) {
        const float* rows[window];
        // Rows past the frame repeat its first or last row: centre row 0 reads rows 0, 0, 0, 1 and
        // 2.
        for (int32_t k = 0; k < window; ++k)
            rows[k] = ring_row(std::clamp(centre_row - reach + k, 0, height - 1));
        float* out = decision_row(centre_row);
        for (int32_t x = 0; x < width; ++x) {
            // Padded column x holds frame column x - reach: the window's left edge.
            const float* e[window];
            for (int32_t k = 0; k < window; ++k) e[k] = rows[k] + static_cast<size_t>(padded) * 4 + x * 3;
            // Brightest border pixel: the whole top and bottom rows, then below, the edge pixels
            // of the three rows between.
            float outer = std::max(e[0][1], e[window - 1][1]);
            float inner = 0.0f;
            for (int32_t k = 1; k < window - 1; ++k) {
                const float* l = rows[k] + static_cast<size_t>(x) * 4 + 3;
                // l[0] and l[16] are the window's left and right edge columns, frame columns x - 2
                // and x + 2.
                outer = std::max({outer, l[0], l[(window - 1) * 4]});
                inner = std::max(inner, e[k][2]);
            }
            float lowest = e[0][0];
            for (int32_t k = 1; k < window; ++k) lowest = std::min(lowest, e[k][0]);
            float* decision = out + static_cast<size_t>(x) * 4;
            decision[3] = 0.0f;
            // Written negated, so a NaN luminance never fires. Example: with a window at luminance
            // 1, one interior pixel at 1.6 fires it, 1.5 does not, and any pixel below 1e-6 stops
            // it.
            if (!(lowest >= black && inner > ratio * outer)) continue;

            border_pixel_t border[border_count];
            int32_t n = 0;
            for (int32_t k = 0; k < window; ++k)
                for (int32_t i = 0; i < window; ++i) {
                    if (k != 0 && k != window - 1 && i != 0 && i != window - 1) continue;
                    const float* p = rows[k] + (static_cast<size_t>(x) + i) * 4;
                    border[n++] = {p[3], {p[0], p[1], p[2]}};
                }
            // Index 7 when the 16 border pixels are ordered brightest first: the eighth brightest.
            border_pixel_t* chosen = border + (border_count - 1) / 2;
            auto brighter = [](const border_pixel_t& a, const border_pixel_t& b) { return a.luminance > b.luminance; };
            // Only the chosen element is put in its place; the rest of the border is left partly
            // ordered and read no more.
            std::nth_element(border, chosen, border + border_count, brighter);
            decision[0] = chosen->color[0], decision[1] = chosen->color[1], decision[2] = chosen->color[2];
            decision[3] = 1.0f;
        }
    };

    // Loading starts three rows above the band, the top row of the window centred on first_row -
    // 1, clamped at the frame's top.
    int32_t loaded_end = std::max(0, first_row - spread);
    // The windows centred on row first_row - 1 reach into this band's first row, so they are
    // decided here too. The band above decides them as well, from the same values.
    int32_t decided_end = std::max(0, first_row - 1);
    for (int32_t y = first_row; y < end_row; ++y) {
        // Row y is written once every window that can reach it, centred up to row y + 1, is
        // decided: with y = 10, the loop decides through centre 11 and loads rows through 13.
        const int32_t last_centre_row = std::min(height - 1, y + 1);
        while (decided_end <= last_centre_row) {
            const int32_t needed = std::min(height - 1, decided_end + reach);
            while (loaded_end <= needed) load(loaded_end++);
            decide(decided_end++);
        }
        // The window centred last that holds (x, y) in its interior wins.
        const float* decided[3];
        int32_t centre_rows = 0;
        // The latest centre row comes first; at most three rows, fewer at the frame's top.
        for (int32_t row = last_centre_row; row >= std::max(0, y - 1); --row)
            decided[centre_rows++] = decision_row(row);
        for (int32_t x = 0; x < width; ++x) {
            const float* replacement = nullptr;
            // Right to left within each row, so the first fired window met is the last in
            // row-then-column order.
            for (int32_t r = 0; r < centre_rows && !replacement; ++r)
                for (int32_t cx = std::min(width - 1, x + 1); cx >= std::max(0, x - 1); --cx) {
                    const float* d = decided[r] + static_cast<size_t>(cx) * 4;
                    if (d[3] != 0.0f) {
                        replacement = d;
                        break;
                    }
                }
            // Pixels that no fired window covers keep their colour.
            if (replacement) buffer.set_packed(x, y, color3_t{replacement[0], replacement[1], replacement[2]});
        }
    }
}
