/*
 * Checks hal_wnd_dx9_refresh_rate against a table of cases: each lists display modes, the window
 * size and the expected rate.
 */
#include "rt/hal/hal_wnd_dx9_refresh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct refresh_case_t {
    const char* what;
    std::vector<hal_display_mode_t> modes;
    int32_t width, height, expected;
};

TEST(HalWndDx9Refresh, TakesTheRateClosestTo85AmongModesOfTheWindowSize) {
    // Ties: 75 and 95 are both 10 from 85, so whichever is listed first stays; 50 is 35 off while
    // 60 is 25 off, so 60 stays.
    const refresh_case_t cases[] = {
        {"no modes", {}, 1024, 768, 60},
        {"75 is closer than 100", {{1024, 768, 60}, {1024, 768, 75}, {1024, 768, 100}}, 1024, 768, 75},
        {"a tie keeps the first found", {{1024, 768, 75}, {1024, 768, 95}}, 1024, 768, 75},
        {"a tie keeps the first found, other order", {{1024, 768, 95}, {1024, 768, 75}}, 1024, 768, 95},
        {"other sizes do not count", {{800, 600, 85}, {1024, 600, 85}, {1024, 768, 70}}, 1024, 768, 70},
        {"a rate further off than 60 keeps 60", {{1024, 768, 50}}, 1024, 768, 60},
        {"modes below 640 x 480 do not count", {{320, 200, 85}}, 320, 200, 60},
        {"exactly 85", {{640, 480, 120}, {640, 480, 85}, {640, 480, 86}}, 640, 480, 85},
    };
    // The case name is streamed so that a failure names its row.
    for (const refresh_case_t& c : cases) {
        EXPECT_EQ(hal_wnd_dx9_refresh_rate(c.modes.data(), int32_t(c.modes.size()), c.width, c.height), c.expected)
            << c.what;
    }
}

}  // namespace
