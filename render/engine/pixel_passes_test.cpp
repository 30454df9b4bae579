#include "render/engine/pixel_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct frame_size_t {
    int32_t width, height;
};

// Every pass puts exactly one sample in each pixel, inside the frame.
TEST(PixelPasses, every_pass_visits_each_pixel_once) {
    for (const frame_size_t size : {frame_size_t{1, 1}, {4, 4}, {12, 8}, {7, 5}, {256, 256}, {1280, 960}})
        for (const uint64_t key : {uint64_t{0}, uint64_t{0x1234567890abcdefull}}) {
            pixel_passes_c passes;
            passes.reset(size.width, size.height, key);
            const uint64_t pixels = uint64_t(size.width) * uint64_t(size.height);
            for (const uint64_t pass : {uint64_t{0}, uint64_t{1}, uint64_t{37}}) {
                std::vector<int32_t> hits(pixels, 0);
                for (uint64_t n = pass * pixels; n < (pass + 1) * pixels; ++n) {
                    const film_sample_t film = passes.sample(n);
                    const double fx = film.x, fy = film.y;
                    ASSERT_EQ(film.pass, pass);
                    ASSERT_TRUE(fx >= 0 && fx < size.width && fy >= 0 && fy < size.height) << fx << ", " << fy;
                    ++hits[size_t(std::floor(fy)) * size.width + size_t(std::floor(fx))];
                }
                int32_t wrong = 0;
                for (const int32_t h : hits) wrong += h != 1;
                EXPECT_EQ(wrong, 0) << size.width << " x " << size.height << ", pass " << pass;
            }
        }
}

// A pixel's own samples cover it evenly: its first 16 passes put one
// sample in each cell of a 4 x 4 grid, its first 64 one in each of 8 x 8.
TEST(PixelPasses, a_pixels_passes_spread_over_its_area) {
    pixel_passes_c passes;
    passes.reset(12, 8, 4711);
    const uint64_t pixels = 12 * 8;
    for (const int32_t cells : {4, 8}) {
        // By pixel, the cells its samples of the first cells^2 passes took.
        std::vector<std::vector<int32_t>> taken(pixels, std::vector<int32_t>(size_t(cells * cells), 0));
        for (uint64_t n = 0; n < pixels * uint64_t(cells * cells); ++n) {
            const film_sample_t film = passes.sample(n);
            const double fx = film.x, fy = film.y;
            const double px = std::floor(fx), py = std::floor(fy);
            const auto cx = int32_t((fx - px) * cells), cy = int32_t((fy - py) * cells);
            ++taken[size_t(py) * 12 + size_t(px)][size_t(cy * cells + cx)];
        }
        for (uint64_t p = 0; p < pixels; ++p)
            for (const int32_t count : taken[p]) ASSERT_EQ(count, 1) << "pixel " << p << ", " << cells << " cells";
    }
}

// A pass under way already covers the whole frame: its first sixteenth
// reaches every 16 x 16 tile of a 256 x 256 frame. Renders with other keys
// take their pixels in other orders.
TEST(PixelPasses, a_pass_spreads_over_the_frame_in_an_order_of_the_render) {
    pixel_passes_c passes, other;
    passes.reset(256, 256, 1);
    other.reset(256, 256, 2);
    std::vector<int32_t> tiles(256, 0);
    int32_t same = 0;
    for (uint64_t n = 0; n < 256 * 256 / 16; ++n) {
        const film_sample_t film = passes.sample(n), moved = other.sample(n);
        const double fx = film.x, fy = film.y, ox = moved.x, oy = moved.y;
        ++tiles[size_t(fy / 16) * 16 + size_t(fx / 16)];
        same += std::floor(fx) == std::floor(ox) && std::floor(fy) == std::floor(oy);
    }
    for (size_t t = 0; t < tiles.size(); ++t) EXPECT_GT(tiles[t], 0) << "tile " << t;
    EXPECT_LT(same, 64);
}

// A resumed render first levels the frame: sample after sample goes to a
// pixel at the lowest count, until every pixel holds the highest; then whole
// passes follow. Each pixel's samples go on from its own count, at the
// place on the film and with the key that one long run gives that pass of
// that pixel. The render's first samples_until(P) samples bring every pixel
// to exactly max(P, its count).
TEST(PixelPasses, a_resumed_render_levels_the_counts_then_goes_on_from_each_pixels_own) {
    constexpr int32_t w = 12, h = 8;
    constexpr uint64_t pixels = w * h;
    constexpr uint64_t key = 99;
    pixel_passes_c fresh;
    fresh.reset(w, h, key);
    // One long run: by pass and pixel, where its sample fell.
    std::vector<film_sample_t> long_run(pixels * 210);
    for (uint64_t n = 0; n < long_run.size(); ++n) {
        const film_sample_t film = fresh.sample(n);
        long_run[film.pass * pixels + size_t(std::floor(film.y)) * w + size_t(std::floor(film.x))] = film;
    }
    struct held_t {
        uint32_t lowest, spread;  // counts drawn from lowest .. lowest + spread
    };
    std::mt19937 random(5);
    // Counts further apart than the frame has pixels are sorted, not bucketed.
    for (const held_t held : {held_t{0, 0}, {2, 0}, {0, 1}, {3, 1}, {1, 4}, {5, 200}}) {
        std::vector<uint32_t> counts(pixels);
        for (uint32_t& c : counts) c = held.lowest + random() % (held.spread + 1);
        counts[7] = held.lowest + held.spread;  // both ends held
        counts[8] = held.lowest;
        const uint32_t top = held.lowest + held.spread;
        pixel_passes_c passes;
        passes.reset(w, h, key, [&](uint64_t p) { return counts[p]; }, 1234);
        uint64_t short_of_top = 0;
        for (const uint32_t c : counts) short_of_top += top - c;
        ASSERT_EQ(passes.levelling_samples(), short_of_top) << held.lowest << " + " << held.spread;

        std::vector<uint32_t> now = counts;
        for (uint64_t n = 0; n < short_of_top + 2 * pixels; ++n) {
            const film_sample_t film = passes.sample(n);
            const size_t pixel = size_t(std::floor(film.y)) * w + size_t(std::floor(film.x));
            const uint32_t lowest = *std::min_element(now.begin(), now.end());
            if (n < short_of_top) {
                ASSERT_EQ(now[pixel], lowest) << "levelling sample " << n;
            }
            ASSERT_EQ(film.pass, now[pixel]) << n;
            ++now[pixel];
            const film_sample_t& same = long_run[film.pass * pixels + pixel];
            ASSERT_EQ(film.x, same.x) << n;
            ASSERT_EQ(film.y, same.y) << n;
            ASSERT_EQ(film.pixel_key, same.pixel_key) << n;
            // Whole passes after the levelling: every pixel once each.
            if (n + 1 >= short_of_top && (n + 1 - short_of_top) % pixels == 0) {
                const uint32_t passes_done = top + uint32_t((n + 1 - short_of_top) / pixels);
                for (const uint32_t c : now) ASSERT_EQ(c, passes_done) << n;
            }
        }
        for (uint32_t target = 0; target <= top + 2; ++target) {
            uint64_t expected = 0;
            for (const uint32_t c : counts) expected += target > c ? target - c : 0;
            EXPECT_EQ(passes.samples_until(target), expected) << "to " << target;
        }
    }
}

// A render resumed again from other counts (another total) levels in
// another order: a stop at the same place of the levelling leaves other
// pixels short.
TEST(PixelPasses, each_resume_levels_in_an_order_of_its_own) {
    constexpr int32_t w = 64, h = 64;
    std::vector<uint32_t> counts(size_t(w) * h, 1);
    for (size_t p = 0; p < counts.size(); p += 2) counts[p] = 0;
    pixel_passes_c first, again;
    const auto count = [&](uint64_t p) { return counts[p]; };
    first.reset(w, h, 7, count, 6000);
    again.reset(w, h, 7, count, 6001);
    int32_t same = 0;
    for (uint64_t n = 0; n < 256; ++n) same += first.sample(n).pixel_key == again.sample(n).pixel_key;
    EXPECT_LT(same, 8);
}

// How far the strongest frequency of the series stands above the mean of
// its spectrum (its periodogram from frequency 1 to half its length).
double spectrum_peak_over_mean(const std::vector<double>& series) {
    const auto m = int32_t(series.size());
    double mean = 0;
    for (const double v : series) mean += v / m;
    std::vector<double> turn_cos(static_cast<size_t>(m)), turn_sin(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        turn_cos[size_t(i)] = std::cos(2 * std::numbers::pi * i / m);
        turn_sin[size_t(i)] = std::sin(2 * std::numbers::pi * i / m);
    }
    double peak = 0, total = 0;
    for (int32_t k = 1; k < m / 2; ++k) {
        double re = 0, im = 0;
        for (int32_t i = 0; i < m; ++i) {
            const auto at = size_t(int64_t{k} * i % m);
            re += (series[size_t(i)] - mean) * turn_cos[at];
            im += (series[size_t(i)] - mean) * turn_sin[at];
        }
        peak = std::max(peak, re * re + im * im);
        total += re * re + im * im;
    }
    return total > 0 ? peak / (total / (m / 2 - 1)) : 0.0;
}

// The pixels that a part of a pass reaches, counted by column and by row.
struct reach_t {
    std::vector<double> columns, rows;
};

// A twentieth of a pass (where a render on several workers, or one stopped
// early, leaves pixels with a sample more) reaches pixels without a column
// or row pattern: its counts by column and by row stand no more out of
// their spectra than those of pixels drawn independently at random do at
// their worst over many draws.
TEST(PixelPasses, a_part_of_a_pass_reaches_pixels_without_a_column_or_row_pattern) {
    constexpr int32_t w = 1280, h = 960;
    constexpr uint64_t pixels = uint64_t(w) * h, part = pixels / 20;
    const auto peaks = [](const reach_t& r) {
        return std::max(spectrum_peak_over_mean(r.columns), spectrum_peak_over_mean(r.rows));
    };
    std::mt19937 random(23);
    double bound = 0;
    for (int32_t trial = 0; trial < 40; ++trial) {
        reach_t r{std::vector<double>(w, 0.0), std::vector<double>(h, 0.0)};
        for (uint64_t i = 0; i < part; ++i) {
            const uint32_t pixel = random() % uint32_t(pixels);
            ++r.columns[pixel % w];
            ++r.rows[pixel / w];
        }
        bound = std::max(bound, peaks(r));
    }
    for (const uint64_t key : {uint64_t{1}, uint64_t{4711}, uint64_t{0x1234567890abcdefull}})
        for (const uint64_t start : {uint64_t{0}, 3 * pixels + pixels / 2}) {
            pixel_passes_c passes;
            passes.reset(w, h, key);
            reach_t r{std::vector<double>(w, 0.0), std::vector<double>(h, 0.0)};
            for (uint64_t n = start; n < start + part; ++n) {
                const film_sample_t film = passes.sample(n);
                ++r.columns[size_t(film.x)];
                ++r.rows[size_t(film.y)];
            }
            EXPECT_LT(peaks(r), bound) << "key " << key << ", from sample " << start;
        }
}

}  // namespace
