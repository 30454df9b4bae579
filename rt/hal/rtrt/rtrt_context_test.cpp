// The preview's render host: the frame it lays out, where samples land, and
// the progress figures of its status line.

#include "rt/hal/rtrt/rtrt_context.h"

#include <gtest/gtest.h>

namespace {

TEST(RtrtContext, RefusesAnEmptyFrameAndRoundsUpAnotherToMultiplesOf4) {
    rtrt_context_c host;
    EXPECT_FALSE(host.create_frame(0, 480, channel_enables_t{}));
    EXPECT_FALSE(host.create_frame(640, 0, channel_enables_t{}));
    EXPECT_FALSE(host.create_frame(-4, 8, channel_enables_t{}));
    EXPECT_EQ(host.frame()->width(), 0);
    // No pixels count as one: nothing is divided by 0.
    EXPECT_EQ(host.passes_x10(), 0);
    host.sample_done(0, 0, 0);
    EXPECT_EQ(host.passes_x10(), 10);

    channel_enables_t every{};
    for (uint64_t& on : every.channel) on = 1;
    ASSERT_TRUE(host.create_frame(641, 479, every));
    EXPECT_EQ(host.frame()->width(), 644);
    EXPECT_EQ(host.frame()->height(), 480);
    EXPECT_EQ(host.frame()->storage(), FRAME_STORAGE_FULL);
    // Only the colour channel, whatever the render asks for.
    EXPECT_NE(host.frame()->channel(FRAME_CHANNEL_LAYER0), nullptr);
    for (int32_t c = 1; c < FRAME_CHANNEL_COUNT; ++c) EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL(c)), nullptr) << c;
    EXPECT_EQ(host.samples(), 0u);
}

TEST(RtrtContext, EveryLightLayerAddsIntoTheColourChannel) {
    rtrt_context_c host;
    ASSERT_TRUE(host.create_frame(8, 8, channel_enables_t{}));
    host.add_color(0, FRAME_CHANNEL_LAYER0, 1, 2, color3_t{{1, 2, 3}});
    host.add_color(3, FRAME_CHANNEL(7), 1, 2, color3_t{{0.5f, 0.5f, 0.5f}});
    host.add_color(1, FRAME_CHANNEL(9), 1, 2, color3_t{{0.25f, 0, 0}});
    // Auxiliary values have no channel here.
    host.add_color(1, FRAME_CHANNEL(11), 1, 2, color3_t{{100, 100, 100}});
    host.set_vector(0, FRAME_CHANNEL(11), 1, 2, 1, 1, 1);
    host.set_scalar(0, FRAME_CHANNEL(10), 1, 2, 1);
    const color3_t sum = host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(1, 2);
    EXPECT_FLOAT_EQ(sum[0], 1.75f);
    EXPECT_FLOAT_EQ(sum[1], 2.5f);
    EXPECT_FLOAT_EQ(sum[2], 3.5f);
    const color3_t other = host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(2, 1);
    EXPECT_EQ(other[0] + other[1] + other[2], 0.0f);
}

TEST(RtrtContext, CountsPassesAndSpeedSinceTheRestart) {
    rtrt_context_c host;
    ASSERT_TRUE(host.create_frame(640, 480, channel_enables_t{}));
    // 0.4 passes of 640 x 480.
    for (int32_t i = 0; i < 122880; ++i) host.sample_done(i % 4, 0, 0);
    EXPECT_EQ(host.samples(), 122880u);
    EXPECT_EQ(host.frame()->total_samples(), 122880u);
    EXPECT_EQ(host.passes_x10(), 4);
    for (int32_t i = 0; i < 614400 - 122880 - 1; ++i) host.sample_done(0, 0, 0);
    EXPECT_EQ(host.passes_x10(), 19);  // one sample short of two passes
    host.sample_done(0, 0, 0);
    EXPECT_EQ(host.passes_x10(), 20);

    // Samples per millisecond are thousands per second.
    const int32_t start = host.restart_tick();
    EXPECT_EQ(host.ksamples_x10(start + 1000), 614400 * 10 / 1000);
    EXPECT_EQ(host.ksamples_x10(start + 3), 614400 * 10 / 3);
    // No millisecond yet, or a clock behind the restart: the plain count.
    EXPECT_EQ(host.ksamples_x10(start), 6144000);
    EXPECT_EQ(host.ksamples_x10(start - 7), 6144000);

    host.add_color(0, FRAME_CHANNEL_LAYER0, 3, 3, color3_t{{1, 1, 1}});
    host.restart();
    EXPECT_EQ(host.samples(), 0u);
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(3, 3)[1], 0.0f);
    EXPECT_EQ(host.passes_x10(), 0);
    EXPECT_EQ(host.ksamples_x10(host.restart_tick() + 50), 0);
}

}  // namespace
