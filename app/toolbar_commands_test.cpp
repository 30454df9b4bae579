// The main toolbar's theme command and the about box. Windows only.
#ifdef _WIN32

#include "app/toolbar_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/about.h"
#include "app/doc.h"
#include "app/lx.h"
#include "app/sdi.h"
#include "render/material/bitmap_read_testing.h"
#include "ui/about.h"
#include "ui/cmd_ui.h"
#include "ui/file_dialog_testing.h"
#include "ui/registry_testing.h"
#include "ui/theme_testing.h"
#include "ui/window_capture.h"
#include "ui/wnd_testing.h"
#include "testing/test_data_dir.h"

namespace {

// Filled by record_telling, which stands in for the message box so no theme command waits for a
// click; SetUp clears both.
std::string told;
int tellings = 0;
int32_t record_telling(win32_app_c&, const char* text) {
    told = text;
    ++tellings;
    // Answers as though OK had been clicked.
    return OZMSDK_DLG_OK;
}

class ThemeCommand : public registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        // The process-wide store is kept and pointed at this test's key and the recorder; TearDown
        // puts it back so later tests see the program's store.
        saved = lx_theme_store();
        lx_theme_store() = {app_key.c_str(), record_telling};
        told.clear();
        tellings = 0;
    }
    void TearDown() override {
        lx_theme_store() = saved;
        registry_test::TearDown();
    }
    lx_theme_store_t saved{};
};

TEST_F(ThemeCommand, dark_ui_stores_theme_0_and_asks_for_a_restart_while_the_light_theme_runs_on) {
    // Marks theme 1 as the running one, which is why Light stays checked after Dark runs.
    registry_theme_c running((app_key + ".running").c_str(), "1");
    win32_app_sdi_c app(test_instance(), "LUMIVEXON", nullptr);
    cmd_ui_c& dark = lx_main_command(LX_CMD_DARK);
    cmd_ui_c& light = lx_main_command(LX_CMD_LIGHT);
    // The commands are file-scope singletons that reach the app only once registered; they are
    // unregistered at the end so they do not point at this app once it is gone.
    app.register_cmd(&dark);
    app.register_cmd(&light);

    dark.execute();
    EXPECT_EQ(get("values\\theme"), "0");
    EXPECT_EQ(tellings, 1);
    EXPECT_EQ(told, "You must restart the application in order to apply the new UI theme");
    // The check marks follow the theme read at start-up, not the setting.
    EXPECT_FALSE(dark.is_checked());
    EXPECT_TRUE(light.is_checked());

    // Light writes its index 1 and tells the user again.
    light.execute();
    EXPECT_EQ(get("values\\theme"), "1");
    EXPECT_EQ(tellings, 2);

    app.unregister_cmd(&dark);
    app.unregister_cmd(&light);
}

// Taken while the working folder is still the test's own: other tests move it.
const std::string outdoor_scene =
    std::filesystem::absolute(std::filesystem::path(lvx_test_data_dir) / "scenes" / "outdoor" / "outdoor.lvx")
        .string();

TEST(MainCommands, load_only_until_a_scene_has_loaded_then_save) {
    win32_app_sdi_c app(test_instance(), "LUMIVEXON", nullptr);
    // Load needs only an idle document, not the program, so this plain frame is enough to test its
    // enabling.
    app.document = std::make_unique<lx_doc_c>(&app, nullptr, nullptr);
    cmd_ui_c& load = lx_main_command(LX_CMD_LOAD);
    cmd_ui_c& save = lx_main_command(LX_CMD_SAVE);
    EXPECT_FALSE(load.is_enabled());  // not yet on a toolbar: nothing to act on
    app.register_cmd(&load);
    app.register_cmd(&save);

    EXPECT_TRUE(load.is_enabled());
    EXPECT_FALSE(save.is_enabled());
    // Opening a scene flips the pair: Load works only before a scene has loaded, Save only after.
    ASSERT_TRUE(app.document->open(outdoor_scene.c_str()));
    EXPECT_FALSE(load.is_enabled());
    EXPECT_TRUE(save.is_enabled());

    app.unregister_cmd(&load);
    app.unregister_cmd(&save);
}

// Load and Archive act for the program only: on another frame they open no
// dialog and touch no pages.
TEST(MainCommands, load_and_archive_do_nothing_for_a_frame_that_is_not_the_program) {
    win32_app_sdi_c app(test_instance(), "LUMIVEXON", nullptr);
    app.document = std::make_unique<lx_doc_c>(&app, nullptr, nullptr);
    fake_dialog_host_c dialogs;
    cmd_ui_c& load = lx_main_command(LX_CMD_LOAD);
    cmd_ui_c& archive = lx_main_command(LX_CMD_ARCHIVE);
    app.register_cmd(&load);
    app.register_cmd(&archive);
    ASSERT_TRUE(load.is_enabled());
    // The frame is not the program, so execute returns before any dialog even though is_enabled
    // passed.
    load.execute();
    EXPECT_EQ(dialogs.calls, 0);
    // Still no scene: Load did nothing.
    EXPECT_FALSE(static_cast<lx_doc_c*>(app.document.get())->scene_loaded());

    ASSERT_TRUE(app.document->open(outdoor_scene.c_str()));
    ASSERT_TRUE(archive.is_enabled());
    archive.execute();
    EXPECT_EQ(dialogs.calls, 0);
    app.unregister_cmd(&load);
    app.unregister_cmd(&archive);
}

// The archive's worker moves the maps' paths, which a picked file arriving
// would set: the archive waits for every read.
TEST(MainCommands, archive_waits_for_picked_files_being_read) {
    win32_app_sdi_c app(test_instance(), "LUMIVEXON", nullptr);
    app.document = std::make_unique<lx_doc_c>(&app, nullptr, nullptr);
    cmd_ui_c& archive = lx_main_command(LX_CMD_ARCHIVE);
    app.register_cmd(&archive);
    ASSERT_TRUE(app.document->open(outdoor_scene.c_str()));
    {
        // While this read is pending, Archive stays disabled; once it arrives the pending count
        // drops to zero and Archive is enabled.
        pending_bitmap_read_c read;
        EXPECT_FALSE(archive.is_enabled());
        read.arrive();
        EXPECT_TRUE(archive.is_enabled());
    }
    app.unregister_cmd(&archive);
}

TEST(AboutBox, five_lines_for_the_product_and_build_date) {
    const auto lines = lx_about_lines("LUMIVEXON standalone", "Mar 23 2009");
    EXPECT_STREQ(lines[0].c_str(), "LUMIVEXON standalone - Build: [Mar 23 2009]");
    EXPECT_STREQ(lines[1].c_str(), "LUMIVEXON engine - Build: [Mar 23 2009]");
    EXPECT_EQ(std::string(lines[2].c_str()), std::string("Release name - ") + LX_APPLICATION_TITLE);
    EXPECT_STREQ(lines[3].c_str(), LX_WEB_ADDRESS);
    EXPECT_STREQ(lines[4].c_str(), "LUMIVEXON Development Team:");

    // A long product text is not cut, and a missing one is empty.
    const std::string long_product(2000, 'p');
    EXPECT_EQ(std::string(lx_about_lines(long_product.c_str(), "x")[0].c_str()), long_product + " - Build: [x]");
    // A null product and a null date both come out empty.
    EXPECT_STREQ(lx_about_lines(nullptr, nullptr)[0].c_str(), " - Build: []");
}

// What the timer found in the running box.
struct about_probe_t {
    // Written by the timer callback inside the dialog's loop and read by the test once the dialog
    // returns, all on one thread.
    bool found = false;
    bool saved = false;
    std::string title;
    size_t credit_labels = 0;
    std::string first_line;
} probe;

void CALLBACK look_at_about_box(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = FindWindowA(nullptr, "About LUMIVEXON");
    DWORD owner_process = 0;
    // Waits for a box made by this thread; a box from another thread, or none yet, leaves the
    // timer running to try again.
    if (!box || GetWindowThreadProcessId(box, &owner_process) != GetCurrentThreadId()) return;
    // Stopped at once so the probe is taken only once.
    KillTimer(nullptr, timer);
    probe.found = true;
    char title[64] = {};
    GetWindowTextA(box, title, sizeof title);
    probe.title = title;
    // The cast checks that the wrapper really is the about box before its labels and lines are
    // read.
    if (auto* about = dynamic_cast<win32_about_c*>(win32_wnd_from_handle(box))) {
        probe.credit_labels = about->pair_labels.size();
        probe.first_line = about->lines[0].c_str();
    }
    probe.saved = win32_save_window_png(box, "lx_about_dialog.png");
    // Posting the OK click ends the modal loop, so show_about_dialog returns to the test.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(OZMSDK_DLG_OK, BN_CLICKED), 0);
}

TEST(AboutBox, runs_with_three_credits_and_leaves_a_picture) {
    probe = {};
    // With no window, the callback runs when this thread's message loop, here the dialog's,
    // dispatches the timer.
    UINT_PTR timer = SetTimer(nullptr, 0, 300, look_at_about_box);
    ASSERT_NE(timer, 0u);
    show_about_dialog(test_instance(), nullptr, "LUMIVEXON standalone", "Mar 23 2009");
    EXPECT_TRUE(probe.found);
    EXPECT_EQ(probe.title, "About LUMIVEXON");
    // Three credits give six labels.
    EXPECT_EQ(probe.credit_labels, 6u);
    EXPECT_EQ(probe.first_line, "LUMIVEXON standalone - Build: [Mar 23 2009]");
    EXPECT_TRUE(probe.saved);
}

}  // namespace

#endif  // _WIN32
