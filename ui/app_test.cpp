/*
 * Tests the application frame through real windows and queued messages. Messages are posted before
 * the loop starts, so win32_message_loop or run handles them in order and returns at the queued
 * quit. Further tests check the module path and command line read at construction, the binding
 * installed by the constructor, counted command registration and its undoing when the application
 * goes, and button repaint requests. The message box tests read which buttons and icon box_probe_t
 * records when a timer fires inside their modal loop.
 */
#include "ui/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/block_binding.h"
#include "ui/cmd_ui.h"
#include "ui/messagebox_testing.h"
#include "ui/pblock/pblock_ui.h"
#include "ui/pblock_binding.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A key-recording window: a dialog or a child of one.
class key_window_c : public win32_wnd_c {
public:
    // Records each key code and command id that reaches the window, so the tests can see what
    // dialog navigation let through.
    void wm_keydown(LPARAM lparam, int32_t key) override { keys.push_back(key); }
    void wm_command(int32_t code, int32_t id) override { commands.push_back(id); }

    std::vector<int32_t> keys;
    std::vector<int32_t> commands;
};

class test_app_c : public win32_app_wnd_c {
public:
    test_app_c() : win32_app_wnd_c(test_instance(), "Lumivexon test", nullptr) {}
    ~test_app_c() override { destroy_window(); }
};

}  // namespace

TEST(message_loop, escape_reaches_windows_as_key_zero_and_never_cancels_the_dialog) {
    key_window_c dialog;
    ASSERT_TRUE(dialog.create_dialog(test_instance(), nullptr, "Escape test", 200, 100, OZMSDK_DLG_STYLE_FIXED));
    // Both keys and the quit are queued first. The loop handles them in order, then returns the
    // quit code 5.
    PostMessageA(dialog.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(dialog.hwnd, WM_KEYDOWN, 'A', 0);
    win32_post_quit(5);
    EXPECT_EQ(win32_message_loop(dialog.hwnd), 5);
    EXPECT_EQ(dialog.keys, (std::vector<int32_t>{0, 'A'}));
    // No IDCANCEL command arrived and the dialog still exists: Escape, blanked to 0, did not
    // cancel it.
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_TRUE(win32_is_window(dialog.hwnd));
    dialog.destroy_window();
}

TEST(message_loop, windows_titled_ozm_skip_the_dialog_navigation) {
    key_window_c dialog, engine, panel;
    ASSERT_TRUE(dialog.create_dialog(test_instance(), nullptr, "Navigation test", 200, 100, OZMSDK_DLG_STYLE_FIXED));
    // Titled "OZM" in capitals: the case-insensitive match still skips navigation.
    ASSERT_TRUE(engine.create(test_instance(), dialog.hwnd, "OZM", OZMSDK_WND_CHILD_TABSTOP));
    ASSERT_TRUE(panel.create(test_instance(), dialog.hwnd, "panel", OZMSDK_WND_CHILD_TABSTOP));
    win32_show(engine.hwnd, 1);
    win32_show(panel.hwnd, 1);
    PostMessageA(engine.hwnd, WM_KEYDOWN, VK_TAB, 0);
    PostMessageA(panel.hwnd, WM_KEYDOWN, VK_TAB, 0);
    win32_post_quit(0);
    EXPECT_EQ(win32_message_loop(dialog.hwnd), 0);
    // The engine window receives Tab as a key, while the panel's Tab is used by the dialog.
    EXPECT_EQ(engine.keys, std::vector<int32_t>{VK_TAB});
    EXPECT_TRUE(panel.keys.empty());  // taken as dialog navigation
    panel.destroy_window();
    engine.destroy_window();
    dialog.destroy_window();
}

TEST(app_wnd, the_close_box_ends_run_with_code_2) {
    test_app_c app;
    ASSERT_TRUE(app.create_dialog(test_instance(), nullptr, app.title.c_str(), 200, 100, OZMSDK_DLG_STYLE_RESIZABLE));
    // The close box's system command is enough: run returns the cancel code as the quit code.
    PostMessageA(app.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(app.run(), OZMSDK_DLG_CANCEL);
}

TEST(app_wnd, only_cancel_ends_the_application) {
    test_app_c app;
    ASSERT_TRUE(app.create_dialog(test_instance(), nullptr, app.title.c_str(), 200, 100, OZMSDK_DLG_STYLE_RESIZABLE));
    // IDOK and an unknown id pass through on_end without effect; only IDCANCEL posts the quit.
    PostMessageA(app.hwnd, WM_COMMAND, IDOK, 0);
    PostMessageA(app.hwnd, WM_COMMAND, 1234, 0);
    PostMessageA(app.hwnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(app.run(), OZMSDK_DLG_CANCEL);
    EXPECT_TRUE(win32_is_window(app.hwnd));  // quitting leaves the window to its owner
}

TEST(app_wnd, set_title_shows_the_file_name_after_the_application_title) {
    test_app_c app;
    ASSERT_TRUE(app.create_dialog(test_instance(), nullptr, app.title.c_str(), 200, 100, OZMSDK_DLG_STYLE_RESIZABLE));
    app.set_title(R"(d:\scenes\room\kitchen.lvx)");
    char text[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(app.hwnd, text);
    EXPECT_STREQ(text, "Lumivexon test - kitchen.lvx");
    // The constructor made the application's own window part its main window.
    EXPECT_EQ(app.main_window, static_cast<win32_wnd_c*>(&app));
}

TEST(app, knows_its_module_and_command_line) {
    test_app_c app;
    EXPECT_STREQ(app.title.c_str(), "Lumivexon test");
    EXPECT_EQ(app.instance, test_instance());
    ASSERT_FALSE(app.module_path.empty());
    std::string path = app.module_path.c_str();
    std::string folder = app.module_directory.c_str();
    // The path ends in .exe and begins with the directory, which ends with a backslash.
    EXPECT_EQ(path.rfind(".exe"), path.size() - 4);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_EQ(path.compare(0, folder.size(), folder), 0);
    ASSERT_GE(app.command_line.count(), 1);
    // The stored line is the process's command line exactly as Win32 gives it.
    EXPECT_STREQ(app.command_line.line.c_str(), GetCommandLineA());
    EXPECT_EQ(app.splash_ms(), 5000);
}

// Nothing of a static library installs itself in a program: the
// application object does it when the program starts.
TEST(app, the_application_installs_the_binding_of_blocks_to_controls) {
    // Both bindings are cleared first, so the checks show the constructor installing them rather
    // than an earlier test.
    win32_block_binding_install(nullptr);
    pblock_ui_install(nullptr);
    ASSERT_NE(&pblock_ui(), static_cast<pblock_ui_c*>(&win32_pblock_binding()));
    test_app_c app;
    EXPECT_EQ(&pblock_ui(), static_cast<pblock_ui_c*>(&win32_pblock_binding()));
    EXPECT_EQ(&win32_block_binding(), static_cast<win32_block_binding_c*>(&win32_pblock_binding()));
}

TEST(app, registration_is_counted_and_lists_each_command_once) {
    test_app_c app;
    cmd_ui_c save, load;
    app.register_cmd(&save);
    // Two registrations of save give one node and a count of 2.
    app.register_cmd(&save);
    app.register_cmd(&load);
    EXPECT_EQ(app.commands.count, 2);
    EXPECT_EQ(save.registrations, 2);
    EXPECT_EQ(save.application, static_cast<win32_app_c*>(&app));

    app.unregister_cmd(&save);
    // One unregistration only lowers the count; the node stays until the count reaches zero.
    EXPECT_EQ(app.commands.count, 2);
    app.unregister_cmd(&save);
    EXPECT_EQ(app.commands.count, 1);
    EXPECT_EQ(save.registrations, 0);
    EXPECT_EQ(save.application, nullptr);
    app.unregister_cmd(&save);  // no longer listed: nothing
    EXPECT_EQ(save.registrations, 0);
    // load is the remaining node.
    EXPECT_EQ(*static_cast<cmd_ui_c**>(app.commands.first->data), &load);
}

// The program's commands are static and outlive each application object.
TEST(app, commands_still_registered_forget_an_application_that_goes) {
    cmd_ui_c load;
    {
        test_app_c app;
        app.register_cmd(&load);
        // Registered twice and never unregistered; the destructor still clears both the pointer
        // and the count.
        app.register_cmd(&load);
    }
    EXPECT_EQ(load.application, nullptr);
    EXPECT_EQ(load.registrations, 0);
}

TEST(app, update_cmd_ui_repaints_every_button_of_every_command) {
    test_app_c app;
    ASSERT_TRUE(app.create_dialog(test_instance(), nullptr, app.title.c_str(), 200, 100, OZMSDK_DLG_STYLE_RESIZABLE));
    win32_wnd_c button;
    ASSERT_TRUE(button.create(test_instance(), app.hwnd, "button", OZMSDK_WND_CHILD));
    win32_move(button.hwnd, 0, 0, 40, 20);
    win32_show(button.hwnd, 1);
    cmd_ui_c command;
    command.add_button(&button);
    app.register_cmd(&command);
    // Clears any pending paint, so an update region found after update_cmd_ui can only come from
    // that call.
    ValidateRect(button.hwnd, nullptr);
    ASSERT_FALSE(GetUpdateRect(button.hwnd, nullptr, FALSE));
    app.update_cmd_ui();
    EXPECT_TRUE(GetUpdateRect(button.hwnd, nullptr, FALSE));
    command.remove_button(&button);
    button.destroy_window();
}

TEST(messagebox, shows_the_buttons_of_its_style_and_returns_the_pressed_one) {
    const struct {
        int32_t style;
        std::vector<int32_t> buttons;
    } cases[] = {
        {OZMSDK_MSB_OK, {IDOK}},
        {OZMSDK_MSB_OKCANCEL, {IDOK, IDCANCEL}},
        {OZMSDK_MSB_YESNO, {IDYES, IDNO}},
        {OZMSDK_MSB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {7, {IDOK}},
    };
    for (const auto& c : cases) {
        box_probe_t::buttons.clear();
        // A thread timer with no window fires inside the message box's modal loop.
        // box_probe_t::press records the buttons and icon shown and closes the box, so the call
        // returns.
        UINT_PTR timer = SetTimer(nullptr, 0, 100, box_probe_t::press);
        int32_t pressed = win32_messagebox(nullptr, "Text", "Caption", c.style);
        KillTimer(nullptr, timer);
        std::vector<int32_t> shown = box_probe_t::buttons;
        // Both sides are sorted, so only which buttons appear matters, not their order.
        std::sort(shown.begin(), shown.end());
        std::vector<int32_t> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << "style " << c.style;
        ASSERT_FALSE(box_probe_t::buttons.empty());
        // The returned id is expected to be the first button the probe recorded.
        EXPECT_EQ(pressed, box_probe_t::buttons.front()) << "style " << c.style;
        EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, IDI_INFORMATION)) << "style " << c.style;
    }
}

// A failure is told over the main window with the error icon and OK alone,
// a refusal with the warning icon.
TEST(messagebox, failures_and_refusals_show_their_icons_and_ok) {
    test_app_c app;
    ASSERT_TRUE(app.create_dialog(test_instance(), nullptr, "Owner", 200, 100, OZMSDK_DLG_STYLE_FIXED));
    const struct {
        // Each case calls one of the two boxes through a pointer to member, so both go through the
        // same steps over the main window.
        int32_t (win32_app_c::*box)(const char*);
        LPCSTR icon;
    } cases[] = {{&win32_app_c::failure_box, IDI_ERROR}, {&win32_app_c::refusal_box, IDI_WARNING}};
    for (const auto& c : cases) {
        box_probe_t::buttons.clear();
        box_probe_t::icon = nullptr;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, box_probe_t::press);
        // Both boxes have OK alone, so each returns IDOK.
        EXPECT_EQ((app.*c.box)("Text"), IDOK);
        KillTimer(nullptr, timer);
        EXPECT_EQ(box_probe_t::buttons, std::vector<int32_t>{IDOK});
        ASSERT_NE(box_probe_t::icon, nullptr);
        EXPECT_EQ(box_probe_t::icon, LoadIcon(nullptr, c.icon));
        // The icon also differs from the information icon that win32_messagebox always uses.
        EXPECT_NE(box_probe_t::icon, LoadIcon(nullptr, IDI_INFORMATION));
    }
}
