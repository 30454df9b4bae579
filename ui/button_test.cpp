#include "ui/button.h"

#include <gtest/gtest.h>

#include "ui/cmd_ui.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class counting_cmd_c : public cmd_ui_c {
public:
    bool is_enabled() override { return enabled; }
    void execute() override { ++runs; }
    bool enabled = true;
    int runs = 0;
};

class button_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        log.clear();
    }

    void make(win32_button_c& button, uint32_t flags) {
        ASSERT_TRUE(button.create(test_instance(), parent.hwnd, "&Apply", int32_t(flags)));
        win32_set_ctrl_id(button.hwnd, 42);
        win32_move(button.hwnd, 10, 10, 80, 22);
    }
    // A press, then a release with the cursor inside the button or not.
    void click(win32_button_c& button, bool release_inside) {
        SendMessageA(button.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        button.mouse_inside = release_inside;
        SendMessageA(button.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    call_log_t log;
    recording_wnd_c parent{log};
    const std::string clicked = "window command 0 42";
};

TEST_F(button_test, a_push_button_acts_only_when_released_inside) {
    win32_button_c button;
    make(button, 0);
    SendMessageA(button.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(button.pressed, 1);
    EXPECT_EQ(GetCapture(), button.hwnd);
    button.mouse_inside = 0;
    SendMessageA(button.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(button.pressed, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(log.empty());
    click(button, true);
    EXPECT_EQ(log, call_log_t{clicked});
    EXPECT_EQ(button.pressed, 0);
}

TEST_F(button_test, a_check_box_toggles_on_each_press_and_acts_on_every_release) {
    win32_button_c box;
    make(box, WIN32_BUTTON_CHECK);
    click(box, false);
    EXPECT_EQ(SendMessageA(box.hwnd, BM_GETCHECK, 0, 0), 1);
    click(box, true);
    EXPECT_EQ(SendMessageA(box.hwnd, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(log, (call_log_t{clicked, clicked}));
}

TEST_F(button_test, bm_setcheck_sets_only_with_1) {
    win32_button_c box;
    make(box, WIN32_BUTTON_CHECK);
    for (auto [wparam, expected] : {std::pair{1, 1}, {2, 0}, {1, 1}, {0, 0}}) {
        EXPECT_EQ(SendMessageA(box.hwnd, BM_SETCHECK, WPARAM(wparam), 0), 0);
        EXPECT_EQ(SendMessageA(box.hwnd, BM_GETCHECK, 0, 0), expected) << wparam;
    }
}

TEST_F(button_test, a_command_runs_while_enabled_and_the_parent_hears_otherwise) {
    counting_cmd_c command;
    {
        win32_button_c button(nullptr, &command);
        EXPECT_EQ(command.buttons.count, 1);
        make(button, 0);
        click(button, true);
        EXPECT_EQ(command.runs, 1);
        EXPECT_TRUE(log.empty());
        command.enabled = false;
        click(button, true);
        EXPECT_EQ(command.runs, 1);
        EXPECT_EQ(log, call_log_t{clicked});
    }
    EXPECT_EQ(command.buttons.count, 0) << "a destroyed button leaves its command";
}

TEST_F(button_test, a_tooltip_shows_only_for_a_command_with_tooltip_text) {
    counting_cmd_c command;
    command.create(160, "Render", "Render the scene");
    win32_button_c plain, with_command(nullptr, &command);
    make(plain, 0);
    make(with_command, 0);
    SendMessageA(plain.hwnd, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(plain.tooltip, nullptr);
    SendMessageA(with_command.hwnd, WM_MOUSEHOVER, 0, 0);
    ASSERT_NE(with_command.tooltip, nullptr);
    EXPECT_TRUE(IsWindowVisible(with_command.tooltip->hwnd));
    EXPECT_STREQ(with_command.tooltip->text.c_str(), "Render the scene");
    SendMessageA(with_command.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(with_command.tooltip, nullptr) << "a press removes it";
    SendMessageA(with_command.hwnd, WM_LBUTTONUP, 0, 0);
    command.tooltip.clear();
    SendMessageA(with_command.hwnd, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(with_command.tooltip, nullptr);
}

}  // namespace
