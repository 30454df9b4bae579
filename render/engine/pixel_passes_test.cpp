#include "render/engine/pixel_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

}  // namespace
