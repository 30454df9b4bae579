/*
 * Drives the application handle through a client subclass that records every command, throws for
 * id 99 and calls exit(7) for id 50. Each test first attaches the SDK to the test instance. The
 * tests cover creation, caption and frame style, which messages reach the client and end the
 * message loop, the fallback for an unknown message box style, the file dialogs' owner, filter and
 * flags, and the theme colours.
 */
#include "ozmsdk_app_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/sdk_module.h"
#include "ui/file_dialog_testing.h"
#include "ui/messagebox_testing.h"
#include "ui/theme.h"
#include "ui/wnd_testing.h"

namespace {

class client_app_c : public ozmsdk_app_wnd_c {
public:
    client_app_c() : ozmsdk_app_wnd_c(test_instance(), "SDK client", nullptr) {}

    // Records whether hwnd() is already a live window when create calls on_init.
    int on_init() override {
        // The window exists while it is being made.
        seen_window_in_init = IsWindow(hwnd()) != 0;
        return 1;
    }
    void on_command(int id) override {
        commands.push_back(id);
        // A std::string, not a std::exception, is thrown; the loop test expects run still to reach
        // the exit from id 50 afterwards.
        if (id == 99) throw std::string("a client's exception stays in the client");
        if (id == 50) exit(OZMSDK_DLG_ID(7));
    }

    bool seen_window_in_init = false;
    std::vector<int> commands;
};

class sdk_app_wnd_test : public ::testing::Test {
protected:
    void SetUp() override { sdk_attach(test_instance()); }
};

TEST_F(sdk_app_wnd_test, CreateRunsOnInitAndCaptionsTheWindow) {
    client_app_c app;
    // Before create the handle has no window but already reports its instance.
    EXPECT_EQ(app.hwnd(), nullptr);
    EXPECT_EQ(app.hinstance(), test_instance());
    ASSERT_TRUE(app.create(200, 100, true));
    EXPECT_TRUE(app.seen_window_in_init);
    char caption[256];
    GetWindowTextA(app.hwnd(), caption, sizeof caption);
    EXPECT_STREQ(caption, "SDK client - Lumivexon SDK");
    const LONG style = GetWindowLongA(app.hwnd(), GWL_STYLE);
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "fixed";

    client_app_c resizable;
    ASSERT_TRUE(resizable.create(200, 100, false));
    EXPECT_NE(GetWindowLongA(resizable.hwnd(), GWL_STYLE) & WS_THICKFRAME, 0);
}

TEST_F(sdk_app_wnd_test, TheCloseBoxAsksTheClientAndOnlyExitEndsTheLoop) {
    client_app_c app;
    ASSERT_TRUE(app.create(200, 100, false));
    // The close box is expected to arrive as the command OZMSDK_DLG_CANCEL, not to close the
    // window.
    PostMessageA(app.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageA(app.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);  // the loop turns Escape into nothing
    PostMessageA(app.hwnd(), WM_COMMAND, 99, 0);         // throws inside the client
    PostMessageA(app.hwnd(), WM_COMMAND, 50, 0);         // the client calls exit(7)
    // Only the exit(7) from command 50 ends run; the exception from command 99 must not.
    EXPECT_EQ(app.run(), 7);
    // The system posts the close box's command: it may come last.
    std::sort(app.commands.begin(), app.commands.end());
    EXPECT_EQ(app.commands, (std::vector<int>{OZMSDK_DLG_CANCEL, 50, 99})) << "Escape sends nothing";
    EXPECT_TRUE(IsWindow(app.hwnd())) << "closing leaves the window to the client";
}

TEST_F(sdk_app_wnd_test, AnUnknownMessageBoxStyleShowsOkAloneAndReturnsOk) {
    client_app_c app;
    ASSERT_TRUE(app.create(200, 100, false));
    box_probe_t::buttons.clear();
    // A thread timer calls box_probe_t::press after 100 ms from inside the box's own modal loop,
    // so the box is answered and its buttons recorded with no one at the screen.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, box_probe_t::press);
    // Style 7 is outside the named styles; the box must fall back to a single Ok button.
    const OZMSDK_DLG_ID pressed = app.messagebox("Text", OZMSDK_MSB_STYLE(7));
    KillTimer(nullptr, timer);
    EXPECT_EQ(box_probe_t::buttons, std::vector<int32_t>{IDOK});
    EXPECT_EQ(pressed, OZMSDK_DLG_OK);
}

TEST_F(sdk_app_wnd_test, FileDialogsBelongToTheMainWindowAndFillTheCallersPath) {
    client_app_c app;
    ASSERT_TRUE(app.create(200, 100, false));
    // While host lives, the dialogs report owner, filter and flags into host.last and answer with
    // host.choice; with no choice they count as cancelled.
    fake_dialog_host_c host;
    char path[MAX_PATH] = "unchanged";
    EXPECT_FALSE(app.open_file_dialog(path, nullptr, "lvx", "c:\\scenes"));  // cancelled
    EXPECT_STREQ(path, "unchanged");
    // The length 20 is 15 characters of "All Files (*.*)", the NUL, "*.*" and the literal's final
    // NUL; a plain char* constructor would stop at the first NUL.
    EXPECT_EQ(host.last.filter, std::string("All Files (*.*)\0*.*", 20)) << "a null filter lists every file";
    EXPECT_EQ(host.last.owner, app.hwnd());
    // Opening requires an existing file, while saving (checked below) asks before overwriting.
    EXPECT_NE(host.last.flags & OFN_FILEMUSTEXIST, 0u);
    host.choice = "c:\\scenes\\room.lvx";
    EXPECT_TRUE(app.save_file_dialog(path, "Scenes\0*.lvx\0", "lvx", nullptr));
    EXPECT_STREQ(path, "c:\\scenes\\room.lvx");
    EXPECT_NE(host.last.flags & OFN_OVERWRITEPROMPT, 0u);
}

TEST_F(sdk_app_wnd_test, ThemeColoursAreTheFirstTwoEntries) {
    EXPECT_EQ(ozmsdk_app_wnd_c::rgb_frg(), theme_color(0));
    EXPECT_EQ(ozmsdk_app_wnd_c::rgb_bkg(), theme_color(1));
    // The expected foreground is a fixed value for each theme, chosen by theme_index.
    EXPECT_EQ(ozmsdk_app_wnd_c::rgb_frg(), theme_index() == 0 ? 0x282828u : 0x5e5e5eu);
}

}  // namespace
