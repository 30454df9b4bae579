#include "render/frame/stand_ins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render/frame/stand_ins_testing.h"

namespace {

struct grid_t {
    int32_t width, height;
    std::unique_ptr<uint32_t[]> counts;

    grid_t(int32_t w, int32_t h) : width(w), height(h), counts(new uint32_t[size_t(w) * size_t(h)]) {
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) counts[i] = 0;
    }
    void count(int32_t x, int32_t y) { ++counts[size_t(y) * size_t(width) + size_t(x)]; }
    bool counted(int32_t x, int32_t y) const { return counts[size_t(y) * size_t(width) + size_t(x)] > 0; }
};

int64_t distance2(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Every pixel names a counted pixel at the least distance any counted pixel
// has, found by trying them all; on one thread and shared out over three.
void expect_nearest(const grid_t& g, const std::string& what) {
    std::vector<std::pair<int32_t, int32_t>> counted;
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x)
            if (g.counted(x, y)) counted.emplace_back(x, y);
    const std::vector<int64_t> nearest = nearest_distances2(g.width, g.height, counted);
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE(what + ", " + std::to_string(threads) + " threads");
        std::vector<uint32_t> out(size_t(g.width) * size_t(g.height));
        ASSERT_EQ(find_stand_ins(g.counts.get(), g.width, g.height, out.data(), threads), counted.size());
        int32_t wrong = 0;
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x) {
                const uint32_t p = out[size_t(y) * size_t(g.width) + size_t(x)];
                const int32_t sx = int32_t(p & 0xffff), sy = int32_t(p >> 16);
                const int64_t best = nearest[size_t(y) * size_t(g.width) + size_t(x)];
                const bool right =
                    sx < g.width && sy < g.height && g.counted(sx, sy) && distance2(x, y, sx, sy) == best;
                if (!right && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " names " << sx << ", " << sy << " at "
                                  << distance2(x, y, sx, sy) << ", the nearest lies at " << best;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(StandIns, every_pixel_names_a_nearest_pixel_with_a_count) {
    std::mt19937 random(11);
    // Scattered at random, as a pass's first samples fall, from a few to
    // nearly all.
    for (const double share : {0.0005, 0.01, 0.1, 0.5, 0.97}) {
        grid_t g(83, 57);
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x)
                if (std::uniform_real_distribution<double>()(random) < share) g.count(x, y);
        g.count(40, 30);  // never none
        expect_nearest(g, "share " + std::to_string(share));
    }
    // Shapes the passes treat apart: one row, one column, a single pixel
    // in a far corner, a full column, counts above 1.
    grid_t row(97, 1);
    row.count(3, 0);
    row.count(70, 0);
    expect_nearest(row, "one row");
    grid_t column(1, 61);
    column.count(0, 60);
    expect_nearest(column, "one column");
    grid_t corner(40, 30);
    corner.count(39, 29);
    expect_nearest(corner, "a far corner");
    grid_t wall(40, 30);
    for (int32_t y = 0; y < 30; ++y) wall.count(17, y);
    wall.count(17, 4);
    expect_nearest(wall, "a full column");
    // Coordinates use all 16 bits of each half.
    grid_t wide(65536, 2);
    wide.count(65535, 1);
    wide.count(0, 0);
    std::vector<uint32_t> out(size_t(65536) * 2);
    ASSERT_EQ(find_stand_ins(wide.counts.get(), 65536, 2, out.data()), 2u);
    const uint32_t left = 0, right = 65535u | 1u << 16;
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[65535], right);          // (65535, 0)
    EXPECT_EQ(out[32768], right);          // (32768, 0): 32767^2 + 1 against 32768^2
    EXPECT_EQ(out[65536 + 32767], left);   // (32767, 1): the other way round
    EXPECT_EQ(out[65536 + 65535], right);  // a pixel with a count names itself
}

TEST(StandIns, a_frame_with_none_or_every_pixel_counted_has_none_to_find) {
    grid_t g(12, 8);
    std::vector<uint32_t> out(12 * 8);
    EXPECT_EQ(find_stand_ins(g.counts.get(), 12, 8, out.data()), 0u);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x) g.count(x, y);
    EXPECT_EQ(find_stand_ins(g.counts.get(), 12, 8, out.data()), 96u);
    EXPECT_EQ(find_stand_ins(g.counts.get(), 0, 8, out.data()), 0u);
}

}  // namespace
