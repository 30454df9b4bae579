#include "ui/spinner.h"

#include <gtest/gtest.h>

#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// Keeps the delta of every UDN_DELTAPOS record.
class delta_wnd_c : public win32_wnd_c {
public:
    void wm_notify(int32_t id, NMHDR* header) override {
        ASSERT_EQ(header->code, UINT(UDN_DELTAPOS));
        ASSERT_EQ(int32_t(header->idFrom), id);
        deltas.push_back(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    }
    std::vector<int32_t> deltas;
};

class spinner_test : public ::testing::Test {
protected:
    void SetUp() override {
        SetCursorPos(400, 400);  // away from the screen edges, where a drag wraps the cursor
        ASSERT_NE(make_test_popup(parent), nullptr);
        ASSERT_TRUE(spinner.create(test_instance(), parent.hwnd));
        win32_set_ctrl_id(spinner.hwnd, 7);
        win32_move(spinner.hwnd, 0, 0, 14, 20);
    }
    void send(UINT message, int32_t y) { SendMessageA(spinner.hwnd, message, 0, MAKELPARAM(5, y)); }

    delta_wnd_c parent;
    win32_spinner_c spinner;
};

TEST_F(spinner_test, a_press_steps_once_at_once_and_the_release_sends_nothing) {
    send(WM_LBUTTONDOWN, 3);
    EXPECT_EQ(spinner.active_arrow, WIN32_SPINNER_UP);
    EXPECT_EQ(parent.deltas, std::vector<int32_t>{-1});
    send(WM_MOUSEMOVE, 3);  // held without moving: no repeat
    send(WM_LBUTTONDOWN, 15);  // already active
    send(WM_LBUTTONUP, 3);
    EXPECT_EQ(spinner.active_arrow, WIN32_SPINNER_NONE);
    EXPECT_EQ(parent.deltas, std::vector<int32_t>{-1});
    send(WM_LBUTTONDOWN, 15);
    EXPECT_EQ(parent.deltas, (std::vector<int32_t>{-1, 1}));
}

TEST_F(spinner_test, a_drag_steps_at_most_once_per_message) {
    send(WM_LBUTTONDOWN, 15);
    send(WM_MOUSEMOVE, 45);  // 30 px down: one step, and 45 is the new reference
    EXPECT_EQ(spinner.last_y, 45);
    send(WM_MOUSEMOVE, 52);  // 7 px: none yet
    send(WM_MOUSEMOVE, 37);  // 8 px up
    send(WM_LBUTTONUP, 37);
    EXPECT_EQ(parent.deltas, (std::vector<int32_t>{1, 1, -1}));
}

}  // namespace
