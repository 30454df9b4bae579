/*
 * Tests that a progress bar keeps its range at least 1 and its position within 0..range through
 * set_range, set_pos and step, and that creating one under a handle that names no window fails.
 */
#include "ui/progress.h"

#include <gtest/gtest.h>

#include "ui/wnd_testing.h"

namespace {

TEST(progress, range_and_position_stay_in_bounds) {
    win32_wnd_c parent;
    ASSERT_NE(make_test_popup(parent), nullptr);
    win32_progress_c bar;
    ASSERT_TRUE(bar.create(test_instance(), parent.hwnd, 0));
    EXPECT_EQ(bar.range, 1);
    bar.set_range(-7);
    EXPECT_EQ(bar.range, 1);
    bar.set_range(10);
    struct {
        int32_t set, expected;
    } cases[] = {{-5, 0}, {4, 4}, {10, 10}, {11, 10}};
    for (auto c : cases) {
        bar.set_pos(c.set);
        EXPECT_EQ(bar.position, c.expected) << c.set;
    }
    bar.step();
    EXPECT_EQ(bar.position, 10) << "step at the range stays there";
    bar.set_pos(3);
    bar.step();
    EXPECT_EQ(bar.position, 4);
    // Setting a range resets the position, here from 4 to 0.
    bar.set_range(20);
    EXPECT_EQ(bar.position, 0);
}

TEST(progress, create_fails_without_a_parent_window) {
    win32_progress_c bar;
    EXPECT_FALSE(bar.create(test_instance(), HWND(uintptr_t(0x1234)), 5));
    EXPECT_EQ(bar.hwnd, nullptr);
}

}  // namespace
