/*
 * Checks hal_wnd_place's clamping, centring and choice of window kind, the titles built for each
 * back-end kind, and how hal_pick_sample_count steps down through sample counts.
 */
#include "rt/hal/hal_wnd_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HalWndPlace, ClampsToTheWorkAreaAndCentres) {
    // A height of 1200 is clamped to the area's 1160, so both offsets come out 0.
    hal_wnd_placement_t p = hal_wnd_place(HAL_WND_CAPTION, false, {0, 0, 1920, 1160}, 1920, 1200);
    EXPECT_FALSE(p.full_screen);
    EXPECT_FALSE(p.child);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1160);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // A smaller window in a work area that does not start at the origin.
    p = hal_wnd_place(HAL_WND_CAPTION, false, {100, 40, 1380, 1064}, 801, 600);
    // (1480 - 801) >> 1 is 339, with the odd pixel dropped; y is (1104 - 600) >> 1 = 252.
    EXPECT_EQ(p.x, (1380 + 100 - 801) >> 1);
    EXPECT_EQ(p.y, (1064 + 40 - 600) >> 1);
    EXPECT_EQ(p.width, 801);
}

TEST(HalWndPlace, ModesPickTheKindOfWindow) {
    hal_wnd_placement_t full = hal_wnd_place(HAL_WND_FULL_SCREEN, false, {0, 0, 640, 480}, 1024, 768);
    EXPECT_TRUE(full.full_screen);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.width, 1024);  // full screen is not clamped
    EXPECT_TRUE(hal_wnd_place(HAL_WND_EMBEDDED, true, {0, 0, 640, 480}, 320, 200).child);
    EXPECT_FALSE(hal_wnd_place(HAL_WND_EMBEDDED, false, {0, 0, 640, 480}, 320, 200).child);
}

TEST(HalWndTitle, NamesTheBackEnd) {
    // This must match the banner built in hal_wnd_layout.cpp, since the title is compared in full.
    const std::string banner = sizeof(void*) == 8 ? "Quorvane OZM vBeta2.0 (x64)" : "Quorvane OZM vBeta2.0 (x86)";
    EXPECT_EQ(std::string(hal_wnd_title(1, 800, 600).c_str()), banner + " - DX9 - (800x600)");
    EXPECT_EQ(std::string(hal_wnd_title(2, 640, 480).c_str()), banner + " - DX10 - (640x480)");
    EXPECT_EQ(std::string(hal_wnd_title(4, 1, 2).c_str()), banner + " - RTRT - (1x2)");
    EXPECT_STREQ(hal_kind_name(3), "None");  // the OpenGL shell has no entry
    EXPECT_STREQ(hal_kind_name(0), "None");
}

}  // namespace

namespace {

TEST(HalSampleCount, StepsDownByTwoToWhatTheDeviceTakes) {
    auto only_1_and_4 = [](int32_t count) { return count == 1 || count == 4; };
    EXPECT_EQ(hal_pick_sample_count(8, only_1_and_4), 4);  // 8 -> 6 -> 4
    EXPECT_EQ(hal_pick_sample_count(4, only_1_and_4), 4);
    // 3 is refused, so the next step down, 1, is taken.
    EXPECT_EQ(hal_pick_sample_count(3, only_1_and_4), 1);
    EXPECT_EQ(hal_pick_sample_count(0, only_1_and_4), 1);  // no multisampling asked: one sample
    // A negative request starts at 1, the same as 0.
    EXPECT_EQ(hal_pick_sample_count(-5, only_1_and_4), 1);
    // 6 and 4 are refused before 2 is accepted.
    EXPECT_EQ(hal_pick_sample_count(6, [](int32_t count) { return count == 2; }), 2);
    // 8, 6, 4 and 2 are all refused, so the loop ends at 0 and returns 0.
    EXPECT_EQ(hal_pick_sample_count(8, [](int32_t) { return false; }), 0);
}

}  // namespace
