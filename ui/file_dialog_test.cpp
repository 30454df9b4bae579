/*
 * Tests the file and folder dialog wrappers against fake_dialog_host_c, which records each request
 * and answers from a preset choice, so no modal window appears. Each test builds the fake first,
 * because its constructor installs it as the dialog host and its destructor puts the system
 * dialogs back. The tests check which flags, filter, default extension, initial folder, title and
 * owner reach the host. They also check that the caller's out path or string changes only when the
 * dialog answers OK.
 */
#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"
#include "ui/file_dialog_testing.h"
#include "ui/wnd_testing.h"

namespace {

// The save and open flags differ only in OFN_OVERWRITEPROMPT against OFN_FILEMUSTEXIST.
const DWORD save_flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
const DWORD open_flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

TEST(file_dialog, save_and_open_pass_their_options_and_copy_the_choice) {
    fake_dialog_host_c host;
    host.choice = "C:\\scenes\\a.lvs";
    char out[WIN32_FILE_PATH_SIZE] = "untouched";
    // The explicit last "\0" plus the literal's own terminator close the filter list with a double
    // zero. The fake records everything up to that final byte, hence sizeof filter - 1 below.
    const char filter[] = "Scenes (*.lvs)\0*.lvs\0";
    ASSERT_TRUE(win32_save_file_dialog(nullptr, out, filter, "lvs", "C:\\scenes"));
    EXPECT_STREQ(out, "C:\\scenes\\a.lvs");
    EXPECT_EQ(host.last.kind, "save");
    EXPECT_EQ(host.last.flags, save_flags);
    EXPECT_EQ(host.last.filter, std::string(filter, sizeof filter - 1));
    EXPECT_EQ(host.last.extension, "lvs");
    EXPECT_EQ(host.last.initial_folder, "C:\\scenes");
    EXPECT_EQ(host.last.initial_file, "") << "the file name starts empty";

    ASSERT_TRUE(win32_open_file_dialog(nullptr, out, nullptr, "txt", "D:\\"));
    EXPECT_EQ(host.last.kind, "open");
    EXPECT_EQ(host.last.flags, open_flags);
    // 20 bytes is "All Files (*.*)" (15) and a zero, then "*.*" (3) and a zero, without the
    // closing zero.
    EXPECT_EQ(host.last.filter, std::string("All Files (*.*)\0*.*\0", 20)) << "a null filter offers every file";
}

TEST(file_dialog, cancel_leaves_the_out_path_alone) {
    fake_dialog_host_c host;
    char out[WIN32_FILE_PATH_SIZE] = "untouched";
    // host.choice stays empty, which the fake answers as a cancel.
    EXPECT_FALSE(win32_open_file_dialog(nullptr, out, nullptr, "txt", "c:\\"));
    EXPECT_STREQ(out, "untouched");
}

TEST(file_dialog, window_dialogs_replace_the_string_on_ok_only) {
    fake_dialog_host_c host;
    win32_wnd_c window;
    // The window needs a real hwnd so that the owner passed to the host can be compared below.
    ASSERT_NE(make_test_popup(window), nullptr);
    str_c out("old");
    EXPECT_FALSE(window.open_file_dialog(out, nullptr, "txt", "c:\\"));
    EXPECT_STREQ(out.c_str(), "old");
    host.choice = "c:\\new.txt";
    EXPECT_TRUE(window.save_file_dialog(out, nullptr, "txt", "c:\\"));
    EXPECT_STREQ(out.c_str(), "c:\\new.txt");
    EXPECT_EQ(host.last.owner, window.hwnd);
}

class folder_dialog_test : public temp_folder_test {};

TEST_F(folder_dialog_test, a_folder_gets_a_trailing_backslash) {
    fake_dialog_host_c host;
    std::filesystem::create_directories(root / "maps");
    std::string folder = at("maps");
    // The fake hands this item over once and then forgets it, so after the call it belongs to the
    // dialog code, which frees it.
    host.folder_item = ILCreateFromPathA(folder.c_str());
    ASSERT_NE(host.folder_item, nullptr);
    char out[WIN32_FOLDER_PATH_SIZE] = {};
    ASSERT_TRUE(win32_folder_dialog(nullptr, out));
    EXPECT_EQ(std::string(out), folder + "\\");
    EXPECT_EQ(host.last.title, "Select a folder");
    EXPECT_TRUE(host.root_was_desktop);
    EXPECT_EQ(host.last.flags, 0u);
}

TEST(folder_dialog, cancel_and_items_that_are_no_folder_give_false) {
    fake_dialog_host_c host;
    char out[WIN32_FOLDER_PATH_SIZE] = "untouched";
    EXPECT_FALSE(win32_folder_dialog(nullptr, out));
    PIDLIST_ABSOLUTE computer = nullptr;
    // CSIDL_DRIVES is the Computer folder, which has no file-system path, so it must be rejected
    // even though the dialog returned an item.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    host.folder_item = computer;
    EXPECT_FALSE(win32_folder_dialog(nullptr, out));
    EXPECT_STREQ(out, "untouched");

    // The computer item was consumed by the call above, so this dialog is answered as a cancel.
    win32_wnd_c window;
    str_c chosen("old");
    EXPECT_FALSE(window.folder_dialog(chosen));
    EXPECT_STREQ(chosen.c_str(), "old");
}

}  // namespace
