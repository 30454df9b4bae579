/*
 * Runs the Win32 widget handles against real windows under a 320×240 popup made in SetUp. The
 * tests check that a panel passes messages to a client's overridden handlers and stops a handler's
 * exception. They check that a list box takes rows only with one to eight columns, and that create
 * fails on a destroyed parent. An automation panel must lay out a parameter block, disable its
 * controls and grow for a larger block. A timer-driven modal dialog must lay out its inner panel
 * and end only when on_enddialog agrees.
 */
#include "ozmsdk_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ozmsdk_pblock.h"
#include "sdk/sdk_module.h"
#include "ui/wnd_testing.h"

namespace {

class recording_panel_c : public ozmsdk_win32_panel_c {
public:
    // Each handler appends one formatted line, so the test compares the whole sequence of calls
    // with one list.
    void wm_lbuttondown(uint64_t keys, POINT& p) override { log.push_back(log_line("ldown %d %ld,%ld", int(keys), p.x, p.y)); }
    void wm_rbuttonup(uint64_t keys, POINT& p) override { log.push_back(log_line("rup %d %ld,%ld", int(keys), p.x, p.y)); }
    void wm_mousewheel(uint64_t keys, POINT&, int delta) override {
        log.push_back(log_line("wheel %d %d", int(keys), delta));
    }
    void wm_char(int64_t data, int character) override { log.push_back(log_line("char %lld %c", data, character)); }
    // Nothing is logged for this key. The test expects the panel to catch the thrown string, so
    // that SendMessage returns and the test goes on.
    void wm_keyup(int64_t, int) override { throw std::string("a client's exception stays in the client"); }
    bool wm_setcursor(int hit_test, int message) override {
        log.push_back(log_line("cursor %d %d", hit_test, message));
        return true;
    }

    call_log_t log;
};

class sdk_widgets_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any window is made, because create takes the module instance from
        // sdk_instance.
        sdk_attach(test_instance());
        // The 320×240 parent that every widget in these tests is created in.
        ASSERT_TRUE(top.create(nullptr, OZMSDK_WND_POPUP_PLAIN));
        top.move(0, 0, 320, 240);
        top.show(true);
    }

    ozmsdk_win32_panel_c top;
};

TEST_F(sdk_widgets_test, APanelHandsItsMessagesToTheClientsHandlers) {
    recording_panel_c panel;
    ASSERT_TRUE(panel.create(top.hwnd()));
    EXPECT_EQ(GetParent(panel.hwnd()), top.hwnd());
    EXPECT_FALSE(IsWindowVisible(panel.hwnd())) << "made hidden";
    // A new panel is expected to fill the parent's client area, 320 wide.
    EXPECT_EQ(panel.client_size().x, 320) << "covering the parent";
    // Logged as "ldown 1 12,34": MK_LBUTTON is 1, and x and y come from the low and high words of
    // lParam.
    SendMessageA(panel.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 34));  // the default calls ldown
    SendMessageA(panel.hwnd(), WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(5, 6));
    // Logged as "wheel 8 -120": MK_CONTROL is 8 in the low word, and the signed delta comes from
    // the high word.
    SendMessageA(panel.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(100, 100));
    // lParam 0x100001 arrives unchanged as data, printed as 1048577.
    SendMessageA(panel.hwnd(), WM_CHAR, 'q', 0x100001);
    // This handler throws, so no line is expected for it in the log below.
    SendMessageA(panel.hwnd(), WM_KEYUP, 'Q', 0);
    // wParam names the window under the cursor. lParam carries HTCLIENT in its low word and
    // WM_MOUSEMOVE in its high word.
    const LRESULT cursor = SendMessageA(panel.hwnd(), WM_SETCURSOR, WPARAM(panel.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(panel.log, (call_log_t{"ldown 1 12,34", "rup 4 5,6", "wheel 8 -120", "char 1048577 q",
                                     log_line("cursor %d %d", HTCLIENT, WM_MOUSEMOVE)}));
    EXPECT_NE(cursor, 0) << "a cursor the client set counts as handled";

    panel.move(10, 20, 50, 40);
    EXPECT_EQ(panel.client_size().x, 50);
    EXPECT_EQ(panel.client_size().y, 40);
    panel.set_window_text("Named");
    char text[32];
    GetWindowTextA(panel.hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "Named");
    panel.show(true);
    EXPECT_TRUE(IsWindowVisible(panel.hwnd()));
}

TEST_F(sdk_widgets_test, ListRowsNeedOneToEightColumnsAndTakeOneTextEach) {
    struct selection_log_c : ozmsdk_win32_listbox_c {
        void on_selchanged(int64_t data) override { selected.push_back(data); }
        std::vector<int64_t> selected;
    } list;
    ASSERT_TRUE(list.create(top.hwnd()));
    // With no columns the row is dropped before any text is read, so nr stays 0.
    list.add(true, -1, 1, "no columns yet");
    EXPECT_EQ(list.nr(), 0);
    list.add_column("Name", 100);
    list.add_column("Size", 60);
    // The check box column takes the index that add_icon returns for icon 2.
    list.add_checkbox("On", 30, list.add_icon(ozmsdk_cmd_ui_c::ICON_ID(2)));
    EXPECT_EQ(list.nc(), 3);
    // Three columns read three texts. "10 %s %d" is one column's text and is stored as it is, not
    // formatted.
    list.add(true, 0, 71, "first", "10 %s %d", "");
    // Index 57 is beyond the icons the list holds, so the row is added with no icon.
    list.add(true, 57, 72, "second", "20", "");  // an icon the list lacks shows none
    EXPECT_EQ(list.nr(), 2);
    EXPECT_EQ(list.get_cur_sel(), -1);
    list.select(1, true);
    EXPECT_EQ(list.get_cur_sel(), 1);
    // Row 5 does not exist: the selection clears to -1 and the handler gets data 0, after 72 from
    // row 1.
    list.select(5, true);
    EXPECT_EQ(list.get_cur_sel(), -1);
    EXPECT_EQ(list.selected, (std::vector<int64_t>{72, 0}));
    // A missing row reads as unchecked.
    EXPECT_FALSE(list.is_checked(7, 2));
    // An icon id the toolkit cannot supply gives -1.
    EXPECT_EQ(list.add_icon(ozmsdk_cmd_ui_c::ICON_ID(100000)), -1);
    for (int c = 3; c < 9; ++c) list.add_column("More", 10);
    // The loop brings the list to 9 columns, one more than add accepts.
    list.add(true, -1, 3, "nine", "", "", "", "", "", "", "", "");
    EXPECT_EQ(list.nr(), 2) << "nine columns: the row is dropped";
    list.remove_all(true);
    EXPECT_EQ(list.nr(), 0);

    ozmsdk_win32_thumblist_c thumbs;
    ASSERT_TRUE(thumbs.create(top.hwnd()));
    // An empty thumbnail list reports 0 as its selection.
    EXPECT_EQ(thumbs.get_cur_sel(), 0);
}

TEST_F(sdk_widgets_test, CreateReportsAWindowThatCouldNotBeMade) {
    // Made and destroyed at once, leaving a handle to a window that no longer exists.
    HWND gone = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    ozmsdk_win32_toolbar_c toolbar;
    EXPECT_FALSE(toolbar.create(nullptr, gone, true));
    EXPECT_TRUE(toolbar.create(nullptr, top.hwnd(), true));
    ozmsdk_win32_output_c output;
    EXPECT_FALSE(output.create(gone));
    ozmsdk_win32_static_c label;
    EXPECT_FALSE(label.create(gone, "title"));
}

TEST_F(sdk_widgets_test, AnAutomationPanelShowsABlocksControlsAndEnablesThemTogether) {
    ozmsdk_pblock_c block("render", "Render settings", nullptr);
    block.add_check("Denoise", "Denoise the frame", true);
    block.add_spinner("Samples", "Samples per pixel", 64, 1, 4096, 1);
    block.reset();
    ozmsdk_win32_automation_c panel;
    ASSERT_TRUE(panel.create(top.hwnd(), block));
    panel.move(0, 0, 300, 200);
    // inner_h lays the panel out at its current width before reporting the height its two rows
    // need.
    const int two_rows = panel.inner_h();
    EXPECT_GT(two_rows, 0);
    std::vector<HWND> controls;
    for (HWND c = GetWindow(panel.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
    EXPECT_GE(controls.size(), 3u) << "a check box, an edit box and its spinner at least";
    panel.enable(false);
    int enabled = 0;
    for (HWND c = GetWindow(panel.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) enabled += IsWindowEnabled(c) != 0;
    // Some children may stay enabled. The test asks only that fewer than all are enabled after
    // disabling.
    EXPECT_LT(enabled, int(controls.size())) << "the value controls are disabled";

    ozmsdk_pblock_c more("more", "More settings", nullptr);
    for (const char* name : {"A", "B", "C", "D"}) more.add_check(name, name, false);
    more.reset();
    panel.change_pblock(more);
    // change_pblock rebuilds the panel for the new block, so its height must grow past the two-row
    // value.
    EXPECT_GT(panel.inner_h(), two_rows) << "four rows need more room than two";
}

// A dialog driven from a timer: it presses the button with the given id
// once the dialog is up.
class pressing_dlg_c : public ozmsdk_win32_dlg_c {
public:
    pressing_dlg_c(bool ok, bool cancel) : ozmsdk_win32_dlg_c(ok, cancel) {}

    // The panel pointer is kept so the first timer tick can measure it.
    void on_initdialog(ozmsdk_win32_panel_c* panel) override {
        inner = panel;
        // Timer 1 fires every 50 ms. current is set before the dialog's message loop runs, so the
        // static callback can find this dialog.
        SetTimer(hwnd(), 1, 50, press);
        current = this;
    }
    bool on_enddialog(OZMSDK_DLG_ID id) override {
        ends.push_back(id);
        // The first end is refused, so the dialog needs two presses, and ends records both ids.
        return ends.size() > 1;  // the first press is refused
    }
    static void CALLBACK press(HWND dialog, UINT, UINT_PTR, DWORD) {
        // Measures once, on the first tick, when the dialog is already up and laid out.
        if (!current->measured) {
            current->measured = true;
            current->inner_rect = current->inner->client_size();
            RECT client;
            GetClientRect(dialog, &client);
            current->dialog_size = {client.right, client.bottom};
        }
        // Posted, not sent, so the dialog's own loop handles the press. Each tick presses again
        // until the dialog ends.
        PostMessageA(dialog, WM_COMMAND, current->press_id, 0);
    }

    // Static because the timer callback gets no pointer to the object.
    static inline pressing_dlg_c* current = nullptr;
    ozmsdk_win32_panel_c* inner = nullptr;
    bool measured = false;
    POINT inner_rect{};
    POINT dialog_size{};
    int press_id = OZMSDK_DLG_OK;
    std::vector<int> ends;
};

TEST_F(sdk_widgets_test, TheDialogLaysOutItsPanelsAndEndsWhenTheClientAgrees) {
    pressing_dlg_c with_buttons(true, true);
    EXPECT_EQ(with_buttons.modal_ex(nullptr, "Buttons", 200, 120, OZMSDK_DLG_STYLE_FIXED), OZMSDK_DLG_OK);
    EXPECT_EQ(with_buttons.ends, (std::vector<int>{OZMSDK_DLG_OK, OZMSDK_DLG_OK}));
    // Gaps of 8 round the inner panel; below it 16, the 32-pixel button row and 16.
    EXPECT_EQ(with_buttons.inner_rect.x, with_buttons.dialog_size.x - 16);
    EXPECT_EQ(with_buttons.inner_rect.y, with_buttons.dialog_size.y - 8 - 16 - 32 - 16);

    pressing_dlg_c bare(false, false);
    bare.press_id = OZMSDK_DLG_CANCEL;
    // Cancel is pressed even though no button is shown, and the first request is refused again.
    EXPECT_EQ(bare.modal_ex(nullptr, "Bare", 200, 120, OZMSDK_DLG_STYLE_CAPTION), OZMSDK_DLG_CANCEL);
    // With no button row there is 8 above the inner panel and 8 below it.
    EXPECT_EQ(bare.inner_rect.y, bare.dialog_size.y - 8 - 8) << "no button row";
}

}  // namespace
