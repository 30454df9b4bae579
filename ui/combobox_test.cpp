/*
 * Tests a combo box control against a parent window that records the messages it gets. The fixture
 * makes a popup parent, a child combo with id 9 and three entries, then clears the log so each
 * test sees only its own notifications. Tests drive the box through Win32 messages and direct
 * calls on its drop-down list. They then check the selection, the drop-down pointer, where the
 * list sits against the screen, and the log. A table checks combobox_click_opens on tick values,
 * including a clock that goes back and one that wraps.
 */
#include "ui/combobox.h"

#include <gtest/gtest.h>

#include "foundation/os.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class combobox_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        ASSERT_TRUE(combo.create(test_instance(), parent.hwnd, "", OZMSDK_WND_CHILD));
        // The id 9 set here is the second number in changed_to_2, the notification line the tests
        // expect the parent to log.
        win32_set_ctrl_id(combo.hwnd, 9);
        win32_move(combo.hwnd, 10, 10, 120, 20);
        for (const char* text : {"low", "medium", "high"}) SendMessageA(combo.hwnd, CB_ADDSTRING, 0, LPARAM(text));
        // Cleared last, so creating the box and adding its strings leave nothing in what the tests
        // compare.
        log.clear();
    }
    // The client point (5, 5) lies inside the 120 by 20 box placed in SetUp.
    void click() { SendMessageA(combo.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }
    // Only the parent moves, with its size and z-order kept; the combo sits at (10, 10) inside it,
    // so its screen position follows.
    void place_parent_at(int32_t y) { SetWindowPos(parent.hwnd, nullptr, 100, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }

    call_log_t log;
    recording_wnd_c parent{log};
    win32_combobox_c combo;
    // The line for a CBN_SELCHANGE from control 9; it carries no index, so it matches any
    // selection change.
    const std::string changed_to_2 = log_line("window command %d %d", CBN_SELCHANGE, 9);
};

TEST_F(combobox_test, selection_changes_are_told_once_and_bad_indices_select_nothing) {
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETCURSEL, 0, 0), -1);
    // Setting index 2 twice must log a single line: a repeat of the current selection tells the
    // parent nothing.
    SendMessageA(combo.hwnd, CB_SETCURSEL, 2, 0);
    SendMessageA(combo.hwnd, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(log, call_log_t{changed_to_2});
    SendMessageA(combo.hwnd, CB_SETCURSEL, WPARAM(-1), 0);
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETCURSEL, 0, 0), 2) << "a negative index only closes";
    // Index 3 is past the three entries: the call fails with CB_ERR and leaves no selection, yet
    // the log still holds one line.
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_SETCURSEL, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(combo.entry(3), nullptr);
    EXPECT_STREQ(combo.entry(1), "medium");
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(combobox_test, choosing_a_row_selects_its_entry_and_closes_the_list) {
    place_parent_at(100);
    click();
    ASSERT_NE(combo.drop_down, nullptr);
    ASSERT_EQ(combo.drop_down->nr(), 3);
    EXPECT_EQ(combo.drop_down->list_flags, 0x1B);
    // Clicking a row through on_click is the path a user's choice takes: the list is destroyed and
    // one change is told.
    combo.drop_down->on_click(combo.drop_down->rows[2].get());
    EXPECT_EQ(combo.drop_down, nullptr);
    EXPECT_EQ(combo.selection, 2);
    EXPECT_EQ(log, call_log_t{changed_to_2});
}

TEST(combobox_click, opens_unless_within_100_ms_of_the_closing) {
    struct {
        int32_t now, close_time;
        bool opens;
    } const cases[] = {
        {5000, -1, true},    {5000, 5000, false},   {5100, 5000, false}, {5101, 5000, true},
        {4999, 5000, true},  // the clock went back
        {INT32_MIN + 50, INT32_MAX - 10, true},  // it wrapped
    };
    for (const auto& c : cases)
        EXPECT_EQ(combobox_click_opens(c.now, c.close_time), c.opens) << c.now << " after " << c.close_time;
}

// The click that takes the open list's focus closes it, the closing's time
// kept; the list opens again on a click once that time is long past.
TEST_F(combobox_test, the_click_that_closes_the_list_leaves_it_closed) {
    place_parent_at(100);
    click();
    ASSERT_NE(combo.drop_down, nullptr);
    const int32_t before = os_tick_ms();
    SendMessageA(combo.drop_down->hwnd, WM_KILLFOCUS, 0, 0);  // the click on the box took the focus
    const int32_t after = os_tick_ms();
    EXPECT_EQ(combo.drop_down, nullptr);
    // Unsigned differences keep the bound true if the tick counter wraps between before and after,
    // e.g. before INT32_MAX and close_time INT32_MIN give 1.
    EXPECT_LE(uint32_t(combo.close_time) - uint32_t(before), uint32_t(after) - uint32_t(before));
    // Moving the closing 1000 ms back takes the next click past the 100 ms window.
    combo.close_time = os_tick_ms() - 1000;
    click();
    EXPECT_NE(combo.drop_down, nullptr);
    EXPECT_TRUE(log.empty());
}

// CB_SHOWDROPDOWN opens the list once and closes it with the focus back on
// the box, the selection kept and nothing told.
TEST_F(combobox_test, show_dropdown_opens_and_closes_the_list) {
    place_parent_at(100);
    SendMessageA(combo.hwnd, CB_SETCURSEL, 2, 0);
    log.clear();
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    ASSERT_NE(combo.drop_down, nullptr);
    // Kept so the second TRUE can be shown to leave this same list open rather than make a new
    // one.
    const win32_combobox_listbox_c* list = combo.drop_down;
    EXPECT_EQ(GetFocus(), list->hwnd);
    SendMessageA(combo.hwnd, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(combo.drop_down, list) << "an open list stays";
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETDROPPEDSTATE, 0, 0), TRUE);

    EXPECT_EQ(SendMessageA(combo.hwnd, CB_SHOWDROPDOWN, FALSE, 0), TRUE);
    EXPECT_EQ(combo.drop_down, nullptr);
    EXPECT_EQ(SendMessageA(combo.hwnd, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(GetFocus(), combo.hwnd);
    EXPECT_EQ(combo.selection, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(combobox_test, the_list_opens_where_more_of_it_fits) {
    RECT screen = win32_screen_rect();
    // With 20 pixels below the box, the list opens above it, its bottom on the box's top.
    place_parent_at(screen.bottom - 50);  // the box's bottom is 20 pixels above the screen's
    click();
    ASSERT_NE(combo.drop_down, nullptr);
    RECT box = win32_window_rect(combo.hwnd), list = win32_window_rect(combo.drop_down->hwnd);
    int32_t h = combo.drop_down->content_height();
    EXPECT_EQ(list.bottom, box.top);
    EXPECT_EQ(list.bottom - list.top, h);
    EXPECT_EQ(list.right - list.left, box.right - box.left);
    // A negative index closes the open list, so the next click can open it again.
    SendMessageA(combo.hwnd, CB_SETCURSEL, WPARAM(-1), 0);

    place_parent_at(100);
    combo.close_time = -1;  // as if never closed: this click opens it
    click();
    ASSERT_NE(combo.drop_down, nullptr);
    box = win32_window_rect(combo.hwnd);
    list = win32_window_rect(combo.drop_down->hwnd);
    // With room below, the list hangs from the box's bottom at the same content height h.
    EXPECT_EQ(list.top, box.bottom);
    EXPECT_EQ(list.bottom - list.top, h);
}

}  // namespace
