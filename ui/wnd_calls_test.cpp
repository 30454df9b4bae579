/*
 * Checks the wrappers against a live popup window made in SetUp, whose recording object writes
 * into log. Each test acts through the wrappers and reads the result back from the system or from
 * the log.
 */
#include "ui/wnd_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/wnd_testing.h"

namespace {

class wnd_calls_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(window), nullptr);
        // Cleared after creation so each test counts only the entries its own steps produce.
        log.clear();
    }

    call_log_t log;
    // Declared after log, so log is constructed first and outlives the window object that writes
    // to it.
    recording_wnd_c window{log};
};

TEST_F(wnd_calls_test, client_size_packs_width_low_and_height_high) {
    win32_resize(window.hwnd, 321, 123);
    EXPECT_EQ(win32_client_size(window.hwnd), uint64_t(321) | uint64_t(123) << 32);
}

TEST_F(wnd_calls_test, window_text_is_read_up_to_512_characters) {
    std::string long_text(600, 'q');
    win32_set_window_text(window.hwnd, long_text.c_str());
    char text[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(window.hwnd, text);
    // 600 characters are set, but the fixed buffer takes only 512 and the terminator.
    EXPECT_EQ(std::string(text), std::string(512, 'q'));
}

TEST_F(wnd_calls_test, position_size_and_rectangles) {
    win32_set_pos(window.hwnd, 30, 40);
    win32_resize(window.hwnd, 50, 60);
    RECT rect = win32_window_rect(window.hwnd);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 80);
    EXPECT_EQ(rect.bottom, 100);
    RECT client = win32_client_rect(window.hwnd);
    EXPECT_EQ(client.left, 30) << "in screen coordinates";
    EXPECT_EQ(client.bottom, 100);
    win32_move(window.hwnd, 1, 2, 3, 4);
    rect = win32_window_rect(window.hwnd);
    EXPECT_EQ(rect.left, 1);
    // Top 2 plus height 4.
    EXPECT_EQ(rect.bottom, 6);
    RECT screen = win32_screen_rect();
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(wnd_calls_test, show_enable_and_control_ids) {
    win32_show(window.hwnd, 7);
    EXPECT_TRUE(IsWindowVisible(window.hwnd)) << "any value not listed shows";
    win32_show(window.hwnd, 0);
    EXPECT_FALSE(IsWindowVisible(window.hwnd));
    win32_enable(window.hwnd, false);
    EXPECT_FALSE(win32_is_enabled(window.hwnd));
    win32_enable(window.hwnd, true);
    EXPECT_TRUE(win32_is_enabled(window.hwnd));

    win32_wnd_c child;
    // The id set through GWLP_ID is what GetDlgItem looks up on the parent.
    ASSERT_TRUE(child.create(test_instance(), window.hwnd, "", OZMSDK_WND_CHILD));
    win32_set_ctrl_id(child.hwnd, 4242);
    EXPECT_EQ(win32_get_ctrl_id(child.hwnd), 4242);
    EXPECT_EQ(win32_get_dlg_item(window.hwnd, 4242), child.hwnd);
    EXPECT_EQ(win32_get_parent(child.hwnd), window.hwnd);

    HWND gone = child.hwnd;
    win32_destroy(gone);
    EXPECT_FALSE(win32_is_window(gone));
    // A destroyed handle goes through both calls without effect, because each checks IsWindow
    // first.
    win32_enable(gone, false);  // no live window: nothing happens
    win32_invalidate(gone);
}

TEST_F(wnd_calls_test, the_window_timer_arrives_as_timer_123) {
    win32_set_timer(window.hwnd, 10);
    pump_messages(300);
    win32_kill_timer(window.hwnd);
    EXPECT_GE(count_of(log, "window timer 123"), 1);
    // Handles timer messages still queued from before the kill, so the cleared log sees only what
    // arrives afterwards.
    pump_messages(50);
    log.clear();
    pump_messages(100);
    EXPECT_EQ(count_of(log, "window timer 123"), 0) << "killed";
}

TEST_F(wnd_calls_test, send_message_returns_the_answer) {
    win32_set_window_text(window.hwnd, "abc");
    EXPECT_EQ(win32_send_message(window.hwnd, WM_GETTEXTLENGTH, 0, 0), 3);
}

}  // namespace
