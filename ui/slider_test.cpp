/*
 * Checks slider_geometry and slider_ticks on plain numbers, then drives a live win32_slider_c in a
 * recording popup with track bar and mouse messages, comparing its fields and the WM_HSCROLL lines
 * its parent logs. The window tests use the 120 by 24 client area the geometry test checks, so
 * each of the track's 100 pixels is one value.
 */
#include "ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

struct tick_t {
    int32_t index, x;
    bool operator==(const tick_t&) const = default;
};

std::vector<tick_t> ticks_of(int32_t half_knob, int32_t track, int32_t minimum, int32_t maximum, int32_t step) {
    std::vector<tick_t> ticks;
    // The capture-free lambda converts to the plain function pointer slider_ticks takes, and the
    // vector travels through the context pointer.
    slider_ticks(half_knob, track, minimum, maximum, step,
                 [](void* c, int32_t i, int32_t x) { static_cast<std::vector<tick_t>*>(c)->push_back({i, x}); },
                 &ticks);
    return ticks;
}

TEST(slider_geometry, knob_and_track_of_a_client_area) {
    // 120 = 2 * 7 + 2 * 3 + 100, so the track runs from x 10 to 110 and value 50 puts the knob's
    // centre at 60.
    slider_geometry_t g = slider_geometry(120, 24, false, 0, 100, 50);
    EXPECT_EQ(g.half_knob, 7);
    EXPECT_EQ(g.track, 100);
    EXPECT_EQ(g.groove_row, 12);
    EXPECT_EQ(g.knob.left, 53);
    EXPECT_EQ(g.knob.right, 68);
    EXPECT_EQ(g.knob.top, 2);
    EXPECT_EQ(g.knob.bottom, 22);
    EXPECT_EQ(slider_geometry(120, 40, true, 0, 100, 50).groove_row, 24);
}

TEST(slider_geometry, ticks_every_step_when_3_pixels_apart) {
    std::vector<tick_t> ticks = ticks_of(7, 100, 0, 10, 1);
    ASSERT_EQ(ticks.size(), 11u);
    for (int32_t i = 0; i <= 10; ++i) EXPECT_EQ(ticks[size_t(i)], (tick_t{i, 10 + 10 * i}));
    EXPECT_TRUE(ticks_of(7, 100, 0, 100, 1).empty()) << "1 pixel apart";
    // Marks fall at 0, 3, ..., 99, and one more, index 34, at the track's end.
    EXPECT_EQ(ticks_of(7, 100, 0, 100, 3).size(), 35u);
    EXPECT_EQ(ticks_of(7, 100, 0, 100, 3).back(), (tick_t{34, 110})) << "the last one stops at the track's end";
}

class slider_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        ASSERT_TRUE(slider.create(test_instance(), parent.hwnd, WIN32_SLIDER_TICKS));
        win32_move(slider.hwnd, 0, 0, 120, 24);
        // Creating and placing the slider may log messages; only what each test sends should
        // count.
        log.clear();
    }
    std::string scrolled(int32_t code, int32_t position) {
        return log_line("window hscroll %d", int32_t(MAKEWPARAM(code, position)));
    }

    call_log_t log;
    recording_wnd_c parent{log};
    win32_slider_c slider;
};

TEST_F(slider_test, track_bar_messages) {
    SendMessageA(slider.hwnd, TBM_SETRANGE, TRUE, MAKELPARAM(10, 60));
    EXPECT_EQ(slider.minimum, 10);
    EXPECT_EQ(slider.maximum, 60);
    // The range change logs nothing and reads back 10, though the earlier 50 lies inside 10..60.
    EXPECT_EQ(SendMessageA(slider.hwnd, TBM_GETPOS, 0, 0), 10);
    EXPECT_TRUE(log.empty());
    SendMessageA(slider.hwnd, TBM_SETPOS, TRUE, 99);
    EXPECT_EQ(SendMessageA(slider.hwnd, TBM_GETPOS, 0, 0), 99) << "stored unclamped";
    SendMessageA(slider.hwnd, TBM_SETPAGESIZE, 0, 5);
    EXPECT_EQ(slider.tick_step, 5);
    EXPECT_EQ(log, call_log_t{scrolled(TB_THUMBPOSITION, 99)});
}

TEST_F(slider_test, dragging_the_knob_tracks_and_ends) {
    SendMessageA(slider.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 12));  // the knob's centre
    ASSERT_TRUE(slider.dragging);
    SendMessageA(slider.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 12));
    // From the centre at 60 to 80 is 20 pixels, so 50 becomes 70.
    EXPECT_EQ(slider.position, 70);
    SendMessageA(slider.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 12));
    EXPECT_EQ(slider.position, 100);
    SendMessageA(slider.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 12));
    EXPECT_FALSE(slider.dragging);
    EXPECT_EQ(log, (call_log_t{scrolled(TB_THUMBTRACK, 70), scrolled(TB_THUMBTRACK, 100),
                               scrolled(TB_ENDTRACK, 100)}));
}

TEST_F(slider_test, a_press_beside_the_knob_jumps_16_pixels_toward_it) {
    // x 100 lies right of the knob (53..68), so there is no drag and the value moves 16 toward the
    // press; x 2 then lies left of the moved knob and brings it back.
    SendMessageA(slider.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 12));
    EXPECT_FALSE(slider.dragging);
    EXPECT_EQ(slider.position, 66);
    SendMessageA(slider.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 12));
    EXPECT_EQ(slider.position, 50);
}

}  // namespace
