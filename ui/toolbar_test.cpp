/*
 * Tests of toolbar layout and ownership: joining flags and positions across separators, a vertical
 * icon-only bar, the logo's share of the width, caption widening with whole painted captions, and
 * commands being released when the toolbar goes. The fixture makes a test popup and five commands
 * captioned Open; button and place_of read a button back from the list and give its rectangle in
 * the pool's client coordinates.
 */
#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include "ui/button.h"
#include "ui/cmd_ui.h"
#include "ui/gdi_text_log.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class toolbar_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        for (cmd_ui_c& c : commands) c.create(160, "Open", nullptr);
    }
    static win32_button_c* button(const win32_toolbar_c& bar, int32_t i) {
        // Node data holds the button pointer, as the toolbar stores it.
        return *static_cast<win32_button_c**>(bar.buttons.node_at(i)->data);
    }
    static RECT place_of(const win32_toolbar_c& bar, int32_t i) {
        RECT r = win32_window_rect(button(bar, i)->hwnd);
        POINT origin{0, 0};
        ClientToScreen(bar.pool.hwnd, &origin);
        // Shifts the screen rectangle by the pool's client origin on screen.
        OffsetRect(&r, -origin.x, -origin.y);
        return r;
    }

    win32_wnd_c parent;
    cmd_ui_c commands[5];
};

TEST_F(toolbar_test, runs_between_separators_are_joined) {
    // Without captions the buttons keep the toolbar's width.
    for (cmd_ui_c& c : commands) c.create(160, "", nullptr);
    win32_toolbar_c bar(40, 40, false);
    ASSERT_TRUE(bar.create(test_instance(), parent.hwnd, 1));
    win32_move(bar.hwnd, 0, 0, 300, 44);
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(bar.add(&commands[i]));
    bar.add_separator();
    bar.add_separator();
    ASSERT_TRUE(bar.add(&commands[3]));
    bar.add_separator();
    ASSERT_TRUE(bar.add(&commands[4]));
    // Buttons 0 to 2 form one run, 0x20 on all but the last and 0x10 on all but the first; buttons
    // 3 and 4 stand alone. Positions: 14, 54, 94, then 134 plus two separators of 8 gives 150,
    // then 190 plus 8 gives 198; top is (44 - 40) / 2 = 2.
    const uint32_t flags[] = {1 | 0x20, 1 | 0x10 | 0x20, 1 | 0x10, 1, 1};
    const int32_t x[] = {14, 54, 94, 150, 198};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(button(bar, i)->flags, flags[i]) << i;
        RECT r = place_of(bar, i);
        EXPECT_EQ(r.left, x[i]) << i;
        EXPECT_EQ(r.top, 2) << i;
        EXPECT_EQ(r.right - r.left, 40) << i;
        EXPECT_EQ(commands[i].buttons.count, 1);
    }
}

TEST_F(toolbar_test, a_vertical_bar_centres_and_stacks_icon_only_buttons) {
    win32_toolbar_c bar(24, 24, false);
    // Orientation 20 is 0x10 | 0x04: icons only and neither horizontal bit, so vertical; buttons
    // then get 9 and join with 0x40 and 0x80.
    ASSERT_TRUE(bar.create(test_instance(), parent.hwnd, 20));
    win32_move(bar.hwnd, 0, 0, 30, 200);
    ASSERT_TRUE(bar.add(&commands[0]));
    ASSERT_TRUE(bar.add(&commands[1]));
    EXPECT_EQ(button(bar, 0)->flags, 9u | 0x80u);
    EXPECT_EQ(button(bar, 1)->flags, 9u | 0x40u);
    // Centred across: (30 - 24) / 2 = 3; stacked downwards from 14 to 14 + 24 = 38.
    EXPECT_EQ(place_of(bar, 0).left, 3);
    EXPECT_EQ(place_of(bar, 0).top, 14);
    EXPECT_EQ(place_of(bar, 1).top, 38);
}

TEST_F(toolbar_test, the_logo_takes_its_width_plus_2_at_the_right_end) {
    win32_toolbar_c plain(40, 40, false), with_logo(40, 40, true);
    ASSERT_TRUE(plain.create(test_instance(), parent.hwnd, 1));
    ASSERT_TRUE(with_logo.create(test_instance(), parent.hwnd, 1));
    win32_move(plain.hwnd, 0, 0, 300, 44);
    win32_move(with_logo.hwnd, 0, 50, 300, 44);
    // Without a logo the pool has the whole 300; with one it loses the logo's width plus 2, and
    // the logo sits flush right.
    EXPECT_EQ(win32_client_size(plain.pool.hwnd) & 0xFFFFFFFF, 300u);
    ASSERT_NE(with_logo.logo.logo->buf(), nullptr);
    int32_t logo_width = with_logo.logo.logo->w() + 2;
    EXPECT_EQ(int32_t(win32_client_size(with_logo.pool.hwnd) & 0xFFFFFFFF), 300 - logo_width);
    RECT logo = win32_window_rect(with_logo.logo.hwnd), bar = win32_window_rect(with_logo.hwnd);
    EXPECT_EQ(logo.right, bar.right);
    EXPECT_EQ(logo.right - logo.left, logo_width);
}

// Along a strip with captions a button whose caption needs more room than
// the toolbar's width leaves is as wide as the caption needs (in the small
// font, right of the icon's square and 4 pixels), the buttons after it move
// along, and every caption paints whole.
TEST_F(toolbar_test, a_long_caption_widens_its_button_and_paints_whole) {
    const char* captions[] = {"Save", "Background", "Light UI"};
    for (int32_t i = 0; i < 3; ++i) commands[i].create(160, captions[i], nullptr);
    ShowWindow(parent.hwnd, SW_SHOWNOACTIVATE);
    win32_toolbar_c bar(80, 36, false);
    ASSERT_TRUE(bar.create(test_instance(), parent.hwnd, 1));
    win32_move(bar.hwnd, 0, 0, 300, 40);
    win32_show(bar.hwnd, 1);
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(bar.add(&commands[i]));
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, theme_font(THEME_FONT_SMALL));
    SIZE long_caption{};
    GetTextExtentPoint32A(screen, "Background", 10, &long_caption);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // Icon square 36, gap 4, the caption's extent, and 1 more.
    const int32_t wide = 36 + 4 + int32_t(long_caption.cx) + 1;
    ASSERT_GT(wide, 80);
    // Save keeps 80 at 14; Background starts at 14 + 80 = 94; Light UI follows at 94 + wide.
    const int32_t left[] = {14, 94, 94 + wide}, width[] = {80, wide, 80};
    for (int32_t i = 0; i < 3; ++i) {
        const RECT r = place_of(bar, i);
        EXPECT_EQ(r.left, left[i]) << captions[i];
        EXPECT_EQ(r.right - r.left, width[i]) << captions[i];
    }

    gdi_text_log_c log;
    // Repaints every child at once so the text log sees each button draw its caption exactly once.
    RedrawWindow(bar.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (int32_t i = 0; i < 3; ++i) {
        const auto painted = log.drawn_into(button(bar, i)->hwnd);
        ASSERT_EQ(painted.size(), 1u) << captions[i];
        EXPECT_EQ(painted[0].text, captions[i]);
    }
}

TEST_F(toolbar_test, destroying_the_toolbar_releases_the_commands) {
    {
        win32_toolbar_c bar(40, 40, false);
        ASSERT_TRUE(bar.create(test_instance(), parent.hwnd, 1));
        ASSERT_TRUE(bar.add(&commands[0]));
        EXPECT_EQ(commands[0].buttons.count, 1);
    }
    // Leaving the block deletes the toolbar, whose button releases its command.
    EXPECT_EQ(commands[0].buttons.count, 0);
}

}  // namespace
