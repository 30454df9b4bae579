#include "ui/scrollbar.h"

#include <gtest/gtest.h>

#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

TEST(scrollbar_geometry, thumb_length_offset_and_ends) {
    struct case_t {
        int32_t length, total, page, position, drag, start, thumb;
    } cases[] = {
        {200, 2000, 100, 0, 0, 0, 20},       // 10 px by proportion: the 20-px minimum wins
        {200, 1000, 500, 0, 0, 0, 100},      // proportional
        {200, 1000, 100, 900, 0, 180, 20},   // at the end
        {200, 1000, 100, 5000, 0, 180, 20},  // a position past the span is clamped
        {200, 1000, 100, 450, -500, 0, 20},  // dragged past the start stops there
        {200, 1000, 100, 450, 500, 180, 20}, // dragged past the end stops there
        {200, 1000, 100, 450, 10, 100, 20},
    };
    for (const case_t& c : cases) {
        scrollbar_thumb_t t = scrollbar_thumb(c.length, c.total, c.page, c.position, c.drag);
        EXPECT_EQ(t.start, c.start) << c.position << " " << c.drag;
        EXPECT_EQ(t.length, c.thumb) << c.position << " " << c.drag;
    }
    EXPECT_EQ(scrollbar_position(200, 1000, 100, 180), 900);
    EXPECT_EQ(scrollbar_position(200, 1000, 100, 400), 900);
    EXPECT_EQ(scrollbar_position(200, 1000, 100, -30), 0);
}

class scrollbar_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        ASSERT_TRUE(bar.create(test_instance(), parent.hwnd, 1));
        win32_move(bar.hwnd, 0, 0, 15, 200);
        bar.set_range(1000, 100, false);
        log.clear();
    }
    void send(UINT message, int32_t x, int32_t y) {
        SendMessageA(bar.hwnd, message, message == WM_MOUSEWHEEL ? MAKEWPARAM(0, y) : 0, MAKELPARAM(x, y));
    }
    std::string scrolled(int32_t position) {
        return log_line("window vscroll %d", int32_t(MAKEWPARAM(SB_THUMBTRACK, position)));
    }

    call_log_t log;
    recording_wnd_c parent{log};
    win32_scrollbar_c bar;
};

TEST_F(scrollbar_test, set_range_keeps_only_whole_pixel_positions_and_sends_nothing) {
    bar.position = 457;
    bar.set_range(1000, 100, false);
    EXPECT_EQ(bar.position, 455);
    bar.set_range(1000, 100, true);
    EXPECT_EQ(bar.position, 900);
    bar.set_range(0, -4, false);
    EXPECT_EQ(bar.total, 1);
    EXPECT_EQ(bar.page, 1);
    EXPECT_EQ(bar.position, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(scrollbar_test, dragging_the_thumb_notifies_each_change_and_stops_at_the_ends) {
    send(WM_LBUTTONDOWN, 7, 50);  // below the thumb at 0..20: the track does nothing
    EXPECT_FALSE(bar.dragging);
    send(WM_LBUTTONDOWN, 7, 10);
    ASSERT_TRUE(bar.dragging);
    send(WM_MOUSEMOVE, 7, 28);  // 18 px of 180 -> 90
    EXPECT_EQ(bar.position, 90);
    send(WM_MOUSEMOVE, 7, 28);  // unchanged: no second message
    send(WM_MOUSEMOVE, 7, 900);
    EXPECT_EQ(bar.position, 900);
    send(WM_LBUTTONUP, 7, -700);
    EXPECT_EQ(bar.position, 0);
    EXPECT_FALSE(bar.dragging);
    EXPECT_EQ(log, (call_log_t{scrolled(90), scrolled(900), scrolled(0)}));
}

// A drag that ends without its release (the range set anew by the parent,
// the mouse taken by another window) leaves the mouse free and the thumb
// ready for the next press.
TEST_F(scrollbar_test, a_drag_ended_early_lets_the_mouse_go) {
    const struct {
        const char* how;
        void (*end)(win32_scrollbar_c& bar, HWND other);
    } cases[] = {
        {"set_range", [](win32_scrollbar_c& bar, HWND) { bar.set_range(1000, 100, false); }},
        {"capture taken", [](win32_scrollbar_c&, HWND other) { SetCapture(other); }},
    };
    for (const auto& c : cases) {
        send(WM_LBUTTONDOWN, 7, 10);
        ASSERT_TRUE(bar.dragging) << c.how;
        ASSERT_EQ(GetCapture(), bar.hwnd) << c.how;
        send(WM_MOUSEMOVE, 7, 28);
        EXPECT_EQ(bar.position, 90) << c.how;
        c.end(bar, parent.hwnd);
        EXPECT_FALSE(bar.dragging) << c.how;
        EXPECT_NE(GetCapture(), bar.hwnd) << c.how;
        ReleaseCapture();
        // The thumb now starts at 18: a press there drags it again.
        send(WM_LBUTTONDOWN, 7, 25);
        EXPECT_TRUE(bar.dragging) << c.how;
        send(WM_MOUSEMOVE, 7, 27);
        EXPECT_EQ(bar.position, 100) << c.how;
        send(WM_LBUTTONUP, 7, 7);
        EXPECT_EQ(bar.position, 0) << c.how;
        EXPECT_EQ(GetCapture(), nullptr) << c.how;
    }
}

TEST_F(scrollbar_test, a_wheel_notch_moves_a_vertical_thumb_ten_pixels_only) {
    send(WM_MOUSEWHEEL, 0, -WHEEL_DELTA);  // towards the user: down
    EXPECT_EQ(bar.position, 50);
    send(WM_MOUSEWHEEL, 0, WHEEL_DELTA);
    EXPECT_EQ(bar.position, 0);
    send(WM_MOUSEWHEEL, 0, WHEEL_DELTA);  // already at the start
    EXPECT_EQ(log, (call_log_t{scrolled(50), scrolled(0)}));

    win32_scrollbar_c across;
    ASSERT_TRUE(across.create(test_instance(), parent.hwnd, 0));
    win32_move(across.hwnd, 0, 0, 200, 15);
    across.set_range(1000, 100, false);
    SendMessageA(across.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(across.position, 0);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(scrollbar_test, a_bar_whose_page_shows_everything_ignores_presses) {
    bar.set_range(100, 200, false);
    send(WM_LBUTTONDOWN, 7, 5);
    EXPECT_FALSE(bar.dragging);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
