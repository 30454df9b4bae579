#include "ui/mouse_track.h"

#include <gtest/gtest.h>

#include "ui/wnd_testing.h"

namespace {

TEST(mouse_track, refuses_bad_requests) {
    win32_wnd_c window;
    ASSERT_NE(make_test_popup(window), nullptr);
    TRACKMOUSEEVENT small{16, TME_LEAVE, window.hwnd, 0};
    TRACKMOUSEEVENT dead{sizeof(TRACKMOUSEEVENT), TME_LEAVE, HWND(uintptr_t(0x12345678)), 0};
    TRACKMOUSEEVENT good{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window.hwnd, 0};
    EXPECT_FALSE(win32_track_mouse(nullptr));
    EXPECT_FALSE(win32_track_mouse(&small));
    EXPECT_FALSE(win32_track_mouse(&dead));
    EXPECT_TRUE(win32_track_mouse(&good));
}

// The cursor is shared by every process on the desktop, and Wine applies a
// moved cursor late and sometimes passes through older positions first. So
// the cursor is parked once, and the window is moved under it (in) or away
// (out), which takes effect at once; all timing cases run in this one test,
// on a topmost window in a corner that other tests leave alone. Time limits
// are generous: a late timer on a loaded machine moves an event later,
// never earlier, and a case whose own steps took too long to prove anything
// is skipped.
class tracking_test : public ::testing::Test {
protected:
    static constexpr POINT parked{1140, 910};

    void SetUp() override {
        ASSERT_NE(window.create_window(test_instance(), nullptr, "tracking", 200, 150, OZMSDK_WND_POPUP_PLAIN),
                  nullptr);
        SetWindowPos(window.hwnd, HWND_TOPMOST, 1040, 600, 200, 150, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        if (!park_cursor(parked)) GTEST_SKIP() << "the cursor cannot be placed on this desktop";
        log.clear();
    }

    // Moves the window under the cursor and reports the move as the system would.
    void enter() {
        SetWindowPos(window.hwnd, nullptr, 1040, 840, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(parked.x - 1040, parked.y - 840));
    }
    void leave() { SetWindowPos(window.hwnd, nullptr, 1040, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }

    call_log_t log;
    recording_wnd_c window{log};
};

TEST_F(tracking_test, enter_hover_and_leave) {
    enter();
    DWORD entered = GetTickCount();
    ASSERT_TRUE(win32_mouse_inside(window.hwnd));
    EXPECT_EQ(count_of(log, "window enter"), 1);
    EXPECT_TRUE(window.mouse_inside);
    SendMessageA(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(101, 70));
    EXPECT_EQ(count_of(log, "window enter"), 1) << "moving inside enters once";

    pump_messages(200);
    if (GetTickCount() - entered < 700) {
        EXPECT_EQ(count_of(log, "window hover"), 0) << "hover waits 750 ms";
    }
    pump_messages(1800);
    pump_messages_until([&] { return count_of(log, "window hover") > 0; });  // a busy machine's timer comes late
    EXPECT_EQ(count_of(log, "window hover"), 1) << "staying still hovers exactly once";
    EXPECT_EQ(count_of(log, "window leave"), 0);

    leave();
    pump_messages(600);
    pump_messages_until([&] { return count_of(log, "window leave") > 0; });
    EXPECT_EQ(count_of(log, "window leave"), 1);
    EXPECT_FALSE(window.mouse_inside);

    // A short stay: in and out before the hover delay.
    log.clear();
    enter();
    entered = GetTickCount();
    EXPECT_EQ(count_of(log, "window enter"), 1) << "entering again after a leave tracks again";
    pump_messages(100);
    leave();
    bool short_stay = GetTickCount() - entered < 650;
    pump_messages(1500);
    pump_messages_until([&] { return count_of(log, "window leave") > 0; });
    EXPECT_EQ(count_of(log, "window leave"), 1);
    if (short_stay) {
        EXPECT_EQ(count_of(log, "window hover"), 0);
    }

    // Out and back in between two polls: no timer runs without the pump.
    log.clear();
    enter();
    pump_messages(100);
    leave();
    enter();
    pump_messages(400);
    EXPECT_EQ(count_of(log, "window leave"), 0);
    EXPECT_EQ(count_of(log, "window enter"), 1);
    leave();
    pump_messages(400);
}

}  // namespace
