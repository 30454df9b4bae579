/*
 * Checks the channel list's labels and its entry-to-channel mapping, including out-of-range
 * entries, and the frame label's one-based, clamped text.
 */
#include "app/channel_selector.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/frame_label.h"

namespace {

TEST(ChannelSelector, entries_develop_the_colour_mix_then_alpha_to_ambient_occlusion) {
    EXPECT_STREQ(lx_channel_entries[0], "Color channel");
    EXPECT_STREQ(lx_channel_entries[9], "AO channel");
    EXPECT_EQ(lx_channel_of_entry(0), FRAME_CHANNEL_LAYER0);
    // Entry 1 gives channel 10, and each later entry is one channel on, up to 18 for entry 9.
    EXPECT_EQ(lx_channel_of_entry(1), FRAME_CHANNEL(10));
    EXPECT_EQ(lx_channel_of_entry(6), FRAME_CHANNEL(15));
    EXPECT_EQ(lx_channel_of_entry(9), FRAME_CHANNEL(18));
    // No selection, or an entry past the list, develops the colour mix.
    for (int32_t outside : {-1, 10, INT_MAX, INT_MIN}) EXPECT_EQ(lx_channel_of_entry(outside), FRAME_CHANNEL_LAYER0);
}

// The frame is clamped into 0..count-1, and a count of 0 shows as 1: frame 25 of 20 reads 20, and
// -4 reads 1.
TEST(FrameLabel, shows_the_frame_one_based_within_the_count) {
    const struct {
        int32_t frame, count;
        const char* text;
    } cases[] = {
        {0, 1, "Frame 1 of 1"},   {2, 20, "Frame 3 of 20"}, {19, 20, "Frame 20 of 20"},
        {25, 20, "Frame 20 of 20"}, {-4, 20, "Frame 1 of 20"}, {0, 0, "Frame 1 of 1"},
        {INT_MAX, INT_MAX, "Frame 2147483647 of 2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(lx_frame_label(c.frame, c.count).text, c.text) << c.frame << " " << c.count;
}

}  // namespace
