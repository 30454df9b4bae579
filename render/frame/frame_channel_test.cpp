/*
 * Tests frame_channel_c in both colour layouts. They cover pixel sums, scalar channels, ignored
 * writes, packed develop pixels, file round trips, float ranges and the spreading of a coarse
 * channel. Most tests take a channel from an 8 x 8 frame_c that has every channel enabled. The
 * spread test instead builds standalone channels from a width, a height and a byte count per
 * pixel.
 */
#include "render/frame/frame_channel.h"

#include "render/frame/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "testing/temp_folder.h"

namespace {

// Each component is compared with EXPECT_FLOAT_EQ, which allows a few units of last-place
// rounding.
void expect_channel_color(const color3_t& c, float x, float y, float z) {
    EXPECT_FLOAT_EQ(c[0], x);
    EXPECT_FLOAT_EQ(c[1], y);
    EXPECT_FLOAT_EQ(c[2], z);
}

class FrameChannel : public ::testing::Test {
protected:
    // An 8 x 8 frame with every channel.
    frame_channel_c& make(FRAME_STORAGE storage, FRAME_CHANNEL channel) {
        channel_enables_t all;
        // Every channel is enabled, so the alpha channel taken directly from the frame later also
        // exists.
        for (auto& e : all.channel) e = 1;
        frame.create(storage, 8, 8, 1, &all);
        return *frame.channel(channel);
    }
    frame_c frame;
};

TEST_F(FrameChannel, FullStorageSumsEveryComponent) {
    frame_channel_c& c = make(FRAME_STORAGE_FULL, FRAME_CHANNEL_LAYER0);
    c.add(3, 5, color3_t{1, 2, 3});
    c.add(3, 5, color3_t{0.5f, 0, 4});
    // The components sum one by one: 1 + 0.5 = 1.5, 2 + 0 = 2, 3 + 4 = 7.
    expect_channel_color(c.get(3, 5), 1.5f, 2, 7);
    expect_channel_color(c.get(2, 5), 0, 0, 0);
}

TEST_F(FrameChannel, CompactPixelsKeepTheirYAndShareTheBlockChromaticity) {
    frame_channel_c& c = make(FRAME_STORAGE_COMPACT, FRAME_CHANNEL_LAYER0);
    // Colour channels in compact storage take 6 bytes per pixel, against 12 in full storage.
    EXPECT_EQ(c.bytes_per_pixel(), 6);
    c.add(0, 0, color3_t{4, 2, 8});
    expect_channel_color(c.get(0, 0), 4, 2, 8);
    // Pixel (1, 0) shares the block of (0, 0) but has its own Y of 0, so it reads black.
    expect_channel_color(c.get(1, 0), 0, 0, 0);  // own Y is 0

    // The block at (4..5, 6..7): two pixels, one chromaticity.
    c.add(4, 6, color3_t{1, 1, 1});
    c.add(5, 7, color3_t{3, 1, 3});
    // The block sums X = 4, Y = 2, Z = 4, and each pixel has Y = 1. Scaling the block's X and Z by
    // 1 / 2 gives 2 for each, for both pixels.
    expect_channel_color(c.get(4, 6), 2, 1, 2);
    expect_channel_color(c.get(5, 7), 2, 1, 2);
    // Pixel (5, 6) lies in the same block, but its own Y is 0.
    expect_channel_color(c.get(5, 6), 0, 0, 0);
    // The neighbouring blocks are untouched.
    expect_channel_color(c.get(6, 6), 0, 0, 0);
    expect_channel_color(c.get(4, 5), 0, 0, 0);
}

TEST_F(FrameChannel, CompactBlockWithoutLuminanceReadsBlack) {
    frame_channel_c& c = make(FRAME_STORAGE_COMPACT, FRAME_CHANNEL_LAYER0);
    c.add(2, 2, color3_t{5, 0, 5});
    // With Y at 0 there is nothing to scale the chromaticity by, and the pixel reads black.
    expect_channel_color(c.get(2, 2), 0, 0, 0);
}

TEST_F(FrameChannel, ScalarsSum) {
    frame_channel_c& c = make(FRAME_STORAGE_COMPACT, FRAME_CHANNEL_DEPTH);
    // Scalar channels take 4 bytes per pixel whatever the storage.
    EXPECT_EQ(c.bytes_per_pixel(), 4);
    c.add_scalar(7, 7, 0.25f);
    c.add_scalar(7, 7, 0.5f);
    // An exact comparison holds because 0.25 + 0.5 is exact in binary floats.
    EXPECT_EQ(c.get_scalar(7, 7), 0.75f);
    EXPECT_EQ(c.get_scalar(6, 7), 0.0f);
}

TEST_F(FrameChannel, WritesOutsideTheFrameOrLayoutAreIgnored) {
    for (FRAME_STORAGE storage : {FRAME_STORAGE_FULL, FRAME_STORAGE_COMPACT}) {
        frame_channel_c& c = make(storage, FRAME_CHANNEL_NORMAL);
        frame_channel_c& s = *frame.channel(FRAME_CHANNEL_ALPHA);
        // The extreme pair checks that coordinates cannot wrap around into the frame.
        const int outside[][2] = {{-1, 0}, {8, 0}, {0, -1}, {0, 8}, {INT32_MIN, INT32_MAX}};
        for (const auto& p : outside) {
            frame.prefetch(p[0], p[1]);  // reaches for no row beyond the frame
            c.add(p[0], p[1], color3_t{1, 1, 1});
            s.add_scalar(p[0], p[1], 1);
            expect_channel_color(c.get(p[0], p[1]), 0, 0, 0);
            EXPECT_EQ(s.get_scalar(p[0], p[1]), 0.0f);
        }
        frame.prefetch(7, 7);
        // A colour write on a scalar channel and a packed write on an ordinary channel must both
        // change nothing, as the full sweep below confirms.
        s.add(7, 7, color3_t{1, 1, 1});  // a colour on a one-float channel
        s.set_packed(7, 7, color3_t{1, 1, 1});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                expect_channel_color(c.get(x, y), 0, 0, 0);
                EXPECT_EQ(s.get_scalar(x, y), 0.0f);
            }
    }
}

TEST_F(FrameChannel, PackedDevelopPixels) {
    make(FRAME_STORAGE_COMPACT, FRAME_CHANNEL_LAYER0);
    frame_channel_c& develop = *frame.develop_buffer();
    EXPECT_EQ(develop.bytes_per_pixel(), 6);
    develop.set_packed(7, 3, color3_t{1, 0.5f, 0.25f});
    develop.set_packed(6, 3, color3_t{3, 0, 0});
    // The write to (6, 3) leaves its neighbour (7, 3) as it was set.
    expect_channel_color(develop.get_packed(7, 3), 1, 0.5f, 0.25f);
    expect_channel_color(develop.get_packed(6, 3), 3, 0, 0);
    expect_channel_color(develop.get_packed(0, 0), 0, 0, 0);
}

TEST_F(FrameChannel, RowsRoundTripThroughAFile) {
    frame_channel_c& c = make(FRAME_STORAGE_FULL, FRAME_CHANNEL_VELOCITY);
    // 8 x 8 pixels at 12 bytes each give 768 bytes.
    EXPECT_EQ(c.byte_size(), 8u * 8 * 12);
    c.add(1, 2, color3_t{1, 2, 3});
    c.add(7, 7, color3_t{4, 5, 6});
    scratch_file_c scratch;
    FILE* file = scratch.file;
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(c.write_rows(file));
    // The file position after the write equals the channel's size, so the rows are written back to
    // back.
    EXPECT_EQ(std::ftell(file), 8 * 8 * 12);

    c.clear();
    expect_channel_color(c.get(1, 2), 0, 0, 0);
    std::rewind(file);
    ASSERT_TRUE(c.read_rows(file));
    expect_channel_color(c.get(1, 2), 1, 2, 3);
    expect_channel_color(c.get(7, 7), 4, 5, 6);
    // The file is at its end, so a second read fails.
    EXPECT_FALSE(c.read_rows(file));  // nothing left
}

TEST_F(FrameChannel, FloatRangeSpansEveryFloatAndRefusesTheNotFinite) {
    frame_channel_c& c = make(FRAME_STORAGE_COMPACT, FRAME_CHANNEL_LAYER0);
    float low = 1, high = 1;
    // An empty channel overwrites both initial 1s with 0.
    ASSERT_TRUE(c.float_range(low, high));
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 0.0f);
    c.add(3, 5, color3_t{{-4, 2, 8}});  // X and Z a quarter each, into the block's shared sums
    c.add(7, 7, color3_t{{0, 3, 0}});
    ASSERT_TRUE(c.float_range(low, high));
    // The low bound is X: -4 / 4 = -1 at the block of (3, 5). The high bound is Y = 3 at (7, 7).
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 3.0f);
    for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        c.add(0, 0, color3_t{{0, bad, 0}});
        EXPECT_FALSE(c.float_range(low, high)) << bad;
        // The channel is cleared so each bad value is tested alone.
        c.clear();
    }
}

// Spreading a coarse channel's pixels (a frame's output-sized splat layer)
// over the ones they cover gives, float for float, what adding each
// pixel's share through add() gives: in place over a whole channel and
// into copied rows, at every factor, in both colour layouts.
TEST(FrameChannelSpread, GivesWhatAddingEachPixelsShareGives) {
    constexpr int32_t side = 12;  // a multiple of 4 and of every factor
    for (const int32_t bytes : {12, 6})
        for (const int32_t factor : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes per pixel, factor " << factor);
            // The seed differs for each case but stays deterministic, so failures repeat.
            std::mt19937 random(uint32_t(bytes * 10 + factor));
            std::uniform_real_distribution<float> value(0.0f, 4.0f);
            const auto some_color = [&] { return color3_t{{value(random), value(random), value(random)}}; };
            frame_channel_c coarse(side / factor, side / factor, bytes);
            frame_channel_c spread(side, side, bytes), added(side, side, bytes);
            for (int32_t y = 0; y < side / factor; ++y)
                for (int32_t x = 0; x < side / factor; ++x)
                    if ((x + y) % 5 != 0) coarse.add(x, y, some_color());  // some blocks without light
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    const color3_t c = some_color();
                    spread.add(x, y, c);
                    added.add(x, y, c);
                }
            // Each coarse pixel covers factor² fine pixels; for factor 3 the share is -1 / 9.
            const float share = -1.0f / float(factor * factor);
            // A row holds 12 × 12 / 4 = 36 floats in full storage and 18 in compact storage.
            const size_t row_floats = size_t(side) * size_t(bytes) / 4;
            // Rows 2..9 copied, then spread in the copy.
            std::vector<float> copy(row_floats * 8);
            spread.copy_rows(2, 8, copy.data());
            spread.add_spread(coarse, factor, share, 2, 8, copy.data());
            spread.add_spread(coarse, factor, share, 0, side);
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    // Each fine pixel takes the coarse pixel that covers it, (x / factor, y /
                    // factor).
                    color3_t c = coarse.get(x / factor, y / factor);
                    for (float& v : c.v) v *= share;
                    added.add(x, y, c);
                }
            std::vector<float> whole(row_floats * side), expected(row_floats * side);
            spread.copy_rows(0, side, whole.data());
            added.copy_rows(0, side, expected.data());
            EXPECT_EQ(whole, expected);
            // Rows 2..9 of the expected channel begin at 2 * row_floats, matching the copy.
            EXPECT_EQ(copy, std::vector<float>(expected.begin() + 2 * row_floats, expected.begin() + 10 * row_floats));
        }
}

}  // namespace
