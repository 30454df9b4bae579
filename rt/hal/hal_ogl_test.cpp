/*
 * Checks that the null back end hands out 0 from every creator tried and prints empty status and
 * zero stats, while hal_c's own apply still runs and counts.
 */
#include "rt/hal/hal_ogl.h"

#include <gtest/gtest.h>

#include "foundation/image/img.h"

namespace {

TEST(HalOgl, CreatesNothingAndSaysSo) {
    hal_ogl_c hal;
    img_c image(4, 4, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    EXPECT_EQ(hal.create_texture(&image, 0), 0);
    EXPECT_EQ(hal.add_texture(&image, true, 0), 0);
    EXPECT_EQ(hal.add_shader("s", "vs", nullptr, "ps", nullptr), 0);
    EXPECT_EQ(hal.add_vertex_buffer(64, 0, nullptr), 0);
    hal.create_default_states();
    // The default depth state is expected to hold handle 0 as well.
    EXPECT_EQ(hal.defaults.dep_no_write, 0);
    EXPECT_EQ(hal.shader_name(0), nullptr);
    char text[128];
    hal.stats_text(text, sizeof text);
    EXPECT_STREQ(text, "TX: 0 SH: 0 VB: 0 IB: 0 VF: 0 SS: 0 BS: 0 DS: 0 RS: 0");
    hal.status_text(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST(HalOgl, ApplyStillCountsAndTheFrameRuns) {
    hal_ogl_c hal;
    hal.reset_frame_stats();
    hal.pending_shader = 0;
    hal.reset(HAL_RESET_ALL);
    EXPECT_EQ(hal.pending_shader, 0);  // the shell's reset changes nothing
    hal.apply();
    hal.apply();
    hal.draw(OZMSDK_PRIM_TRIANGLE_LIST, 0, 3);
    EXPECT_EQ(hal.applies, 2);
    // The overridden draw does no counting, and shader_row is expected to stay -1.
    EXPECT_EQ(hal.draw_calls, 0);
    EXPECT_EQ(hal.shader_row, -1);
}

}  // namespace
