/*
 * Checks the order and sizes of the targets against a recording HAL whose handles count up from 0.
 * It also checks what release, forget and fit each ask of the HAL.
 */
#include "rt/engine/post_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/hal_recording.h"

namespace {

TEST(PostTargets, A1024By768WindowMakesTenHalvedLevelsWithBlurPartners) {
    hal_recording_c hal;
    engine_post_targets_t targets;
    ASSERT_TRUE(targets.create(hal, 1024, 768, 4, true));
    // The width halves 1024, 512 and so on down to 1, ten steps, while the height reaches 1 sooner
    // and stays there, so last = 10.
    EXPECT_EQ(targets.last, 10);
    ASSERT_GE(hal.calls.size(), 3u);
    EXPECT_EQ(hal.calls[0], "add_render_target 0 1024x768 format 16 samples 4 flags 0");
    EXPECT_EQ(hal.calls[1], "add_render_depth 1 1024x768 format 24 samples 4 flags 8");
    EXPECT_EQ(hal.calls[2], "add_render_target 2 1024x768 format 16 samples 1 flags 0");
    EXPECT_EQ(hal.calls[3], "add_render_target 3 512x384 format 16 samples 1 flags 0");   // hdr[1]
    EXPECT_EQ(hal.calls[4], "add_render_target 4 512x384 format 16 samples 1 flags 0");   // blur[1]
    // For levels 1 and up, hdr[j] gets handle 2j + 1 and blur[j] gets the next one: hdr[9] is 19,
    // hdr[10] is 21 and ave is 23.
    EXPECT_EQ(hal.calls[19], "add_render_target 19 2x1 format 16 samples 1 flags 0");     // hdr[9]
    EXPECT_EQ(hal.calls[21], "add_render_target 21 1x1 format 16 samples 1 flags 0");     // hdr[10]
    EXPECT_EQ(hal.calls.back(), "add_render_target 23 1x1 format 16 samples 1 flags 0");  // ave
    EXPECT_EQ(hal.calls.size(), 24u);  // hdr[0], depth, base, ten levels of two, ave
    EXPECT_EQ(targets.hdr[10], 21);
    EXPECT_EQ(targets.ave, 23);
}

TEST(PostTargets, ANewSizeFreesTheOldTargetsAndAGoneDeviceIsOnlyForgotten) {
    hal_recording_c hal;
    engine_post_targets_t targets;
    // Without Direct3D 10 the depth target carries no flags.
    ASSERT_TRUE(targets.create(hal, 4, 2, 1, false));  // 4x2 2x1 1x1
    EXPECT_EQ(targets.last, 2);
    EXPECT_EQ(hal.calls[1], "add_render_depth 1 4x2 format 24 samples 1 flags 0");
    hal.calls.clear();
    targets.release(hal);
    // release deletes each handle made exactly once and leaves all of them at -1.
    EXPECT_EQ(std::count_if(hal.calls.begin(), hal.calls.end(),
                            [](const std::string& c) { return c.rfind("del_texture", 0) == 0; }),
              8);  // hdr 0..2, blur 1..2, depth, base, ave
    EXPECT_EQ(targets.hdr[0], -1);
    ASSERT_TRUE(targets.create(hal, 2, 2, 1, false));
    hal.calls.clear();
    // Forgetting a live set makes no HAL call; the handles are simply dropped.
    targets.forget();
    EXPECT_TRUE(hal.calls.empty());
    EXPECT_EQ(targets.base, -1);
    EXPECT_EQ(targets.last, 0);
}

TEST(PostTargets, FittingKeepsTargetsOfTheSameSizeAndRemakesThemForANewOne) {
    hal_recording_c hal;
    engine_post_targets_t targets;
    ASSERT_TRUE(targets.fit(hal, 4, 2, 1, false));
    const size_t made = hal.calls.size();
    EXPECT_EQ(made, 8u);  // hdr[0], depth, base, two levels of two, ave
    ASSERT_TRUE(targets.fit(hal, 4, 2, 1, false));
    EXPECT_EQ(hal.calls.size(), made);
    // The eight old handles are deleted first, starting with 0. Then 8 x 2 gives levels 8x2, 4x1,
    // 2x1, 1x1, which makes ten new targets with handles 8 to 17.
    ASSERT_TRUE(targets.fit(hal, 8, 2, 1, false));
    EXPECT_EQ(hal.calls[made], "del_texture 0");
    EXPECT_EQ(hal.calls.back(), "add_render_target 17 1x1 format 16 samples 1 flags 0");  // 8 made, 10 now
    EXPECT_EQ(targets.last, 3);
    EXPECT_EQ(targets.w, 8);
}

}  // namespace
