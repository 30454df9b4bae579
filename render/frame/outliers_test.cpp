/*
 * Checks the outlier filter against its rules and against a one-pass reference. A fixture fills
 * the develop buffer of a frame supersampled by 2, then runs prepare, keep_margins for every band
 * and filter_band in reverse band order, and reads the buffer back. One test puts a single bright
 * pixel in a flat field and checks where the ratio and black pixels allow a replacement. The other
 * fills random radiance with outliers and black pixels and requires every band layout to match the
 * reference exactly.
 */
#include "render/frame/outliers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/frame/frame.h"
#include "render/frame/tonemap.h"

namespace {

using pixels_t = std::vector<color3_t>;

// A frame supersampled by 2 whose develop buffer holds the pixels, row by row.
struct buffer_fixture_t {
    frame_c frame;
    int32_t width, height;

    buffer_fixture_t(int32_t output_width, int32_t output_height) {
        // The develop buffer's size is read back from the frame; with supersampling 2, an 8 x 8
        // frame gives 16 x 16.
        frame.create(FRAME_STORAGE_FULL, output_width, output_height, 2, nullptr);
        width = frame.width();
        height = frame.height();
    }
    frame_channel_c& buffer() { return *frame.develop_buffer(); }

    void fill(const pixels_t& pixels) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) buffer().set_packed(x, y, pixels[size_t(y) * width + x]);
    }
    // The buffer as it reads back, packing included.
    pixels_t read() {
        pixels_t pixels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels.push_back(buffer().get_packed(x, y));
        return pixels;
    }

    // Filters in bands ending at the given rows, every margin kept first and
    // the bands then run last to first, so no band can lean on the order.
    void filter(const std::vector<int32_t>& band_ends) {
        outlier_filter_c filter;
        const int32_t bands = int32_t(band_ends.size());
        ASSERT_TRUE(filter.prepare(width, height, bands));
        // A band starts where the one before it ends; equal ends give empty bands.
        auto first_of = [&](int32_t band) { return band ? band_ends[band - 1] : 0; };
        for (int32_t band = 0; band < bands; ++band)
            filter.keep_margins(buffer(), band, first_of(band), band_ends[band]);
        // Reverse order makes later bands write before earlier ones run, so a band that read the
        // buffer beyond its own rows would show up as a mismatch.
        for (int32_t band = bands - 1; band >= 0; --band)
            filter.filter_band(buffer(), band, first_of(band), band_ends[band]);
    }
};

// One pass over the whole frame as the filter is meant: windows centred on
// every pixel in row order decide on the values read, replacements land in
// the output, the later over the earlier.
pixels_t reference_filter(const pixels_t& in, int32_t width, int32_t height) {
    struct entry_t {
        float luminance;
        color3_t color;
    };
    // Replacements go to a copy while every window reads the input, so no decision sees an earlier
    // replacement.
    pixels_t out = in;
    auto at = [&](int32_t x, int32_t y) -> const color3_t& {
        // Coordinates outside the frame clamp to the nearest edge pixel.
        return in[size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    };
    for (int32_t cy = 0; cy < height; ++cy)
        for (int32_t cx = 0; cx < width; ++cx) {
            bool black = false;
            float inner = 0, outer = 0;
            std::vector<entry_t> border;
            for (int32_t k = 0; k < 5; ++k)
                for (int32_t i = 0; i < 5; ++i) {
                    const color3_t& c = at(cx - 2 + i, cy - 2 + k);
                    const float l = tonemap_luminance(c.v);
                    black = black || l < 1e-6f;
                    if (k == 0 || k == 4 || i == 0 || i == 4) {
                        outer = std::max(outer, l);
                        border.push_back({l, c});
                    } else {
                        inner = std::max(inner, l);
                    }
                }
            // The ratio is strict: an inner peak of exactly 1.5 times the outer one does not fire.
            if (black || !(inner > 1.5f * outer)) continue;
            // Index 7, ordered brightest first, is the eighth brightest border pixel.
            std::nth_element(border.begin(), border.begin() + 7, border.end(),
                             [](const entry_t& a, const entry_t& b) { return a.luminance > b.luminance; });
            // Later centres in row-then-column order overwrite earlier ones; interior pixels off
            // the frame are dropped.
            for (int32_t y = cy - 1; y <= cy + 1; ++y)
                for (int32_t x = cx - 1; x <= cx + 1; ++x)
                    if (x >= 0 && x < width && y >= 0 && y < height) out[size_t(y) * width + x] = border[7].color;
        }
    return out;
}

void expect_same(const pixels_t& got, const pixels_t& expected, int32_t width, const char* what) {
    ASSERT_EQ(got.size(), expected.size());
    // Compares each channel for exact equality; ASSERT stops at the first mismatch and names its
    // column and row.
    for (size_t i = 0; i < got.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(got[i][c], expected[i][c]) << what << ": pixel " << i % width << "," << i / width;
}

}  // namespace

TEST(Outliers, ReplacesABrightPixelOnlyWhenAllowed) {
    const color3_t field{0.0f, 0.5f, 0.0f};
    const struct {
        const char* what;
        color3_t bright;
        bool black_beside;
        bool replaced;
    } cases[] = {
        {"far brighter", {2.0f, 3.0f, 1.0f}, false, true},
        {"exactly 1.5 times", {0.0f, 0.75f, 0.0f}, false, false},
        {"just above 1.5 times", {0.0f, 0.7505f, 0.0f}, false, true},
        {"black beside it", {2.0f, 3.0f, 1.0f}, true, false},
    };
    for (const auto& c : cases) {
        buffer_fixture_t f(8, 8);  // 16 x 16 pixels
        pixels_t pixels(size_t(f.width) * f.height, field);
        // The bright pixel sits at column 6, row 7, clear of the edges; the black one at (7, 7)
        // lies in every window that has the bright pixel in its interior.
        pixels[size_t(7) * f.width + 6] = c.bright;
        if (c.black_beside) pixels[size_t(7) * f.width + 7] = color3_t{0, 0, 0};
        f.fill(pixels);
        // Expected values come from the buffer as read back, so packing losses count on both
        // sides.
        const pixels_t before = f.read();
        f.filter({f.height});
        pixels_t expected = before;
        // Every border pixel of a fired window is field, so the eighth brightest is the field
        // colour, and every interior pixel other than the bright one already holds it.
        if (c.replaced) expected[size_t(7) * f.width + 6] = before[0];
        expect_same(f.read(), expected, f.width, c.what);
    }
}

// Outliers everywhere, at band seams too, some black pixels, bands of every
// height including none: always the one-pass result.
TEST(Outliers, BandsGiveTheOnePassResultWhateverTheirOrder) {
    buffer_fixture_t f(12, 10);  // 24 x 24 pixels
    std::mt19937 random(5);
    std::exponential_distribution<float> radiance(2.0f);
    // Kind 0, one pixel in twenty, is black; kinds 0-3 are scaled by 20, so about one pixel in
    // five is bright.
    std::uniform_int_distribution<int32_t> pick(0, 19);
    pixels_t pixels(size_t(f.width) * f.height);
    for (color3_t& p : pixels) {
        p = {radiance(random), radiance(random), radiance(random)};
        const int32_t kind = pick(random);
        if (kind == 0) p = {0, 0, 0};
        if (kind < 4) p = {p[0] * 20, p[1] * 20, p[2] * 20};
    }
    // Row 8 is the first row of the second band in the layout {8, 16, 24} and of a band in the
    // two-row layout, so windows across those seams fire.
    for (int32_t x = 0; x < f.width; x += 3) pixels[size_t(8) * f.width + x] = {40, 40, 40};  // on a seam below
    f.fill(pixels);
    const pixels_t expected = reference_filter(f.read(), f.width, f.height);
    int32_t changed = 0;
    const pixels_t original = f.read();
    // Counts the pixels whose second component the reference changed, so the test is known to
    // exercise many replacements.
    for (size_t i = 0; i < expected.size(); ++i) changed += expected[i][1] != original[i][1];
    ASSERT_GT(changed, 20);

    // One band, three equal ones, twelve of two rows, empty bands at the start, middle and end,
    // and an uneven pair.
    const std::vector<std::vector<int32_t>> layouts = {
        {24}, {8, 16, 24}, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}, {0, 2, 2, 10, 24, 24}, {6, 24}};
    for (const auto& layout : layouts) {
        // Refills before each layout, because filtering writes the buffer in place.
        f.fill(pixels);
        f.filter(layout);
        expect_same(f.read(), expected, f.width, "bands");
    }
}
