/*
 * Drives win32_button_c under a recording test popup with mouse and button messages. It checks the
 * lines the parent logs, the mouse capture, the check state, a command's run count, the tooltip,
 * and the caption and font painted into the button. SetUp builds the parent and empties the log.
 * make gives every button the id 42, so each click that reaches the parent logs the line held in
 * clicked. Painted text is read back through gdi_text_log_c's drawn_into for the button's window.
 */
#include "ui/button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/cmd_ui.h"
#include "ui/gdi_text_log.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A command whose enabled state the test sets directly and which counts its runs, so a test can
// tell whether a click ran it or went to the parent.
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
        // Cleared after the popup exists, so whatever the parent logged while being made does not
        // spoil a later expectation of an empty log.
        log.clear();
    }

    void make(win32_button_c& button, uint32_t flags) {
        ASSERT_TRUE(button.create(test_instance(), parent.hwnd, "&Apply", int32_t(flags)));
        win32_set_ctrl_id(button.hwnd, 42);
        // 80 x 22 at (10, 10), so the press point (5, 5) that the tests use lies inside the
        // button.
        win32_move(button.hwnd, 10, 10, 80, 22);
    }
    // A press, then a release with the cursor inside the button or not.
    void click(win32_button_c& button, bool release_inside) {
        SendMessageA(button.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // The inside state is set directly between press and release rather than by moving the
        // cursor.
        button.mouse_inside = release_inside;
        SendMessageA(button.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    call_log_t log;
    recording_wnd_c parent{log};
    // The line the parent logs when a click reaches it from the control with id 42, the id make
    // assigns.
    const std::string clicked = "window command 0 42";
};

TEST_F(button_test, a_push_button_acts_only_when_released_inside) {
    win32_button_c button;
    make(button, 0);
    SendMessageA(button.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(button.pressed, 1);
    EXPECT_EQ(GetCapture(), button.hwnd);
    button.mouse_inside = 0;
    // x 200 lies beyond the button's 80-pixel width.
    SendMessageA(button.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(button.pressed, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(log.empty());
    click(button, true);
    EXPECT_EQ(log, call_log_t{clicked});
    EXPECT_EQ(button.pressed, 0);
}

// The first release is outside yet still flips BM_GETCHECK from 0 to 1 and logs a click, so a
// check box acts on either side.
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
    // Only wparam 1 sets the check; 2 clears it like 0. The order 1, 2, 1, 0 changes the state at
    // every step, so a send that did nothing would fail.
    for (auto [wparam, expected] : {std::pair{1, 1}, {2, 0}, {1, 1}, {0, 0}}) {
        EXPECT_EQ(SendMessageA(box.hwnd, BM_SETCHECK, WPARAM(wparam), 0), 0);
        EXPECT_EQ(SendMessageA(box.hwnd, BM_GETCHECK, 0, 0), expected) << wparam;
    }
}

// The button joins the command's list when constructed (count 1) and leaves it when destroyed,
// checked after the inner scope. An enabled command runs and the parent hears nothing; once
// disabled, the click goes to the parent and runs stays 1.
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
    // A button without a command gets no tooltip on hover.
    EXPECT_EQ(plain.tooltip, nullptr);
    SendMessageA(with_command.hwnd, WM_MOUSEHOVER, 0, 0);
    ASSERT_NE(with_command.tooltip, nullptr);
    EXPECT_TRUE(IsWindowVisible(with_command.tooltip->hwnd));
    EXPECT_STREQ(with_command.tooltip->text.c_str(), "Render the scene");
    SendMessageA(with_command.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(with_command.tooltip, nullptr) << "a press removes it";
    SendMessageA(with_command.hwnd, WM_LBUTTONUP, 0, 0);
    // With the command's tooltip text emptied, a hover makes no tooltip.
    command.tooltip.clear();
    SendMessageA(with_command.hwnd, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(with_command.tooltip, nullptr);
}

// Measures text with GetTextExtentPoint32A in a theme font on the screen DC, restoring the
// previous font before releasing the DC.
int32_t width_in(THEME_FONT font, const char* text) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, theme_font(font));
    SIZE size{};
    GetTextExtentPoint32A(screen, text, int(std::strlen(text)), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return int32_t(size.cx);
}

// A caption is fitted in the font it is painted in: a flat button's small
// caption with a pixel to spare shows whole though the normal font would
// not fit, a push button's normal one likewise; one pixel less and the
// caption is shortened with "..." to fit its room.
TEST_F(button_test, a_caption_is_fitted_in_the_font_it_is_painted_in) {
    // Shown without activation, so the buttons under it are visible and RedrawWindow paints them.
    ShowWindow(parent.hwnd, SW_SHOWNOACTIVATE);
    const char* caption = "Archive";
    const int32_t small = width_in(THEME_FONT_SMALL, caption), normal = width_in(THEME_FONT_NORMAL, caption);
    // The small font must be at least two pixels narrower, so a flat button wide enough for the
    // small caption is too narrow for the normal one.
    ASSERT_LT(small + 1, normal);
    // A flat button's room is its width less its height and 4, a push
    // button's its width less 7; the caption needs one pixel more than its width.
    const struct {
        uint32_t flags;
        THEME_FONT font;
        int32_t width;
        bool whole;
    } cases[] = {
        {WIN32_BUTTON_FLAT, THEME_FONT_SMALL, 36 + 4 + small + 1, true},
        {WIN32_BUTTON_FLAT, THEME_FONT_SMALL, 36 + 4 + small, false},
        {0, THEME_FONT_NORMAL, 7 + normal + 1, true},
        {0, THEME_FONT_NORMAL, 7 + normal, false},
    };
    // If small is 40, the first case's width is 81, a room of 81 - 36 - 4 = 41, one more than the
    // caption, so it shows whole; the second case's width 80 leaves 40 and the caption is
    // shortened.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", width " << c.width);
        win32_button_c button;
        ASSERT_TRUE(button.create(test_instance(), parent.hwnd, caption, int32_t(c.flags)));
        win32_move(button.hwnd, 0, 0, c.width, 36);
        win32_show(button.hwnd, 1);
        // Made just before the redraw, so it records only this paint; it hides the fixture's call
        // log of the same name.
        gdi_text_log_c log;
        RedrawWindow(button.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const auto painted = log.drawn_into(button.hwnd);
        ASSERT_EQ(painted.size(), 1u);
        EXPECT_EQ(painted[0].font, theme_font(c.font));
        if (c.whole) {
            EXPECT_EQ(painted[0].text, caption);
            continue;
        }
        const std::string& text = painted[0].text;
        // At least one kept character plus the three dots.
        ASSERT_GE(text.size(), 4u);
        EXPECT_EQ(text.substr(text.size() - 3), "...");
        EXPECT_EQ(text.substr(0, text.size() - 3), std::string(caption).substr(0, text.size() - 3));
        const int32_t room = c.flags & WIN32_BUTTON_FLAT ? c.width - 36 - 4 : c.width - 7;
        EXPECT_LT(width_in(c.font, text.c_str()), room);
    }
}

}  // namespace
