/*
 * Tests the thumbnail folder browser on a temporary tree. The base folder holds the folders alpha
 * (with inner.lxm and deep), beta and other/gamma (with g.lxm), plus the files one.lxm and
 * two.lxm. test_browser_c records every callback and adds an 8×8 thumbnail per scanned file.
 * shown() turns the pool into sorted captions and checks that folders come before files. The tests
 * cover walking through history, a base typed with slashes, a new base chosen through the panel's
 * folder dialog, a missing folder, passing enable state on, and browse_value_text.
 */
#include "ui/folder_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/temp_folder.h"
#include "ui/file_dialog_testing.h"
#include "ui/pblock_binding.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

class test_browser_c : public win32_browse_thumblist_c {
public:
    test_browser_c() : win32_browse_thumblist_c("Library Browser", false, 64) {}

    void on_scan_file(const char* path) override {
        scanned.push_back(path);
        // Any RGB8 picture will do, since the tests look only at captions and records.
        img_c picture(8, 8, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        pool.add_file(picture, path, 0);
    }
    void on_base_folder(const char* folder) override { base_changes.push_back(folder); }
    void on_open_file(thumblist_item_t* item) override { opened.push_back(item->text); }
    void on_click_item(thumblist_item_t* item) override { clicked.push_back(item->text); }

    std::vector<std::string> scanned, base_changes, opened, clicked;
};

class folder_browser_test : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        win32_pblock_binding_install();
        write("alpha/inner.lxm", "x");
        std::filesystem::create_directories(root / "alpha" / "deep");
        std::filesystem::create_directories(root / "beta");
        write("one.lxm", "x");
        write("two.lxm", "x");
        write("other/gamma/g.lxm", "x");
        // Expectations such as base + "alpha" rely on this path ending in a separator.
        base = at("") ;
        ASSERT_NE(make_test_popup(host), nullptr);
    }

    // Captions as "[folder]" or "file", folders and files each sorted (the
    // file system's order is not the browser's business).
    std::vector<std::string> shown() const {
        std::vector<std::string> folders, files;
        for (const auto& item : browser.pool.items) {
            const browse_record_t* record = win32_browse_pool_c::record_of(item.get());
            (record->kind == BROWSE_ENTRY_FOLDER ? folders : files)
                .push_back(record->kind == BROWSE_ENTRY_FOLDER ? "[" + item->text + "]" : item->text);
        }
        // scan adds folders before files. This fails if any folder follows a file, a check the
        // sorted list alone would hide.
        bool folders_first = true;
        bool seen_file = false;
        for (const auto& item : browser.pool.items) {
            bool folder = win32_browse_pool_c::record_of(item.get())->kind == BROWSE_ENTRY_FOLDER;
            folders_first = folders_first && !(folder && seen_file);
            seen_file = seen_file || !folder;
        }
        EXPECT_TRUE(folders_first);
        std::sort(folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        folders.insert(folders.end(), files.begin(), files.end());
        return folders;
    }
    thumblist_item_t* item(const std::string& caption) {
        for (const auto& i : browser.pool.items)
            if (i->text == caption) return i.get();
        // open() then gets null and does nothing, so a missing caption fails the test without
        // crashing it.
        ADD_FAILURE() << "no item " << caption;
        return nullptr;
    }
    void open(const std::string& caption) {
        if (thumblist_item_t* i = item(caption)) browser.pool.on_dblclk(i);
    }

    std::string base;
    win32_wnd_c host;
    test_browser_c browser;
};

using list_t = std::vector<std::string>;

TEST_F(folder_browser_test, walks_into_subfolders_and_back_through_the_history) {
    ASSERT_TRUE(browser.create(test_instance(), host.hwnd, base.c_str()));
    EXPECT_EQ(shown(), (list_t{"[alpha]", "[beta]", "[other]", "one", "two"})) << "no \"..\" at the base";
    EXPECT_EQ(browser.block.text(BROWSE_VALUE_CURRENT), base);
    // Two files set the range to 2, and the final set_pos leaves the position at 2.
    EXPECT_EQ(browser.progress.range, 2);
    EXPECT_EQ(browser.progress.position, 2);
    // The record keeps the extension and the path relative to the base, while the caption drops
    // the extension.
    EXPECT_EQ(win32_browse_pool_c::record_of(item("one"))->name, "one.lxm") << "relative to the base";

    open("alpha");
    EXPECT_EQ(shown(), (list_t{"[..]", "[deep]", "inner"}));
    EXPECT_EQ(browser.block.text(BROWSE_VALUE_CURRENT), base + "alpha");
    EXPECT_EQ(win32_browse_pool_c::record_of(item("inner"))->name, "alpha\\inner.lxm");
    // Reading the panel's own control shows that scan refreshed the displayed text as well as the
    // block value.
    char shown_current[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(GetDlgItem(browser.panel.hwnd, browser.block.value(BROWSE_VALUE_CURRENT)->ctrl_id),
                          shown_current);
    EXPECT_EQ(std::string(shown_current), base + "alpha");

    open("deep");
    // Coming out of deep pops alpha from history, and the next ".." pops the base.
    open("..");
    EXPECT_EQ(browser.block.text(BROWSE_VALUE_CURRENT), base + "alpha");
    open("..");
    EXPECT_EQ(shown(), (list_t{"[alpha]", "[beta]", "[other]", "one", "two"}));

    // A double click on a file goes to on_open_file, and a single click goes to on_click_item.
    open("two");
    browser.pool.on_click(item("one"));
    EXPECT_EQ(browser.opened, list_t{"two"});
    EXPECT_EQ(browser.clicked, list_t{"one"});
}

TEST_F(folder_browser_test, a_base_typed_with_slashes_offers_dotdot_that_does_nothing_without_history) {
    std::string slashed = base;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    ASSERT_TRUE(browser.create(test_instance(), host.hwnd, slashed.c_str()));
    // The current folder is normalised to backslashes, but the ".." check compares it with the
    // slashed base text. ".." therefore appears here, and with no history it changes nothing.
    EXPECT_EQ(shown(), (list_t{"[..]", "[alpha]", "[beta]", "[other]", "one", "two"}));
    open("..");
    EXPECT_EQ(shown().size(), 6u);
    EXPECT_EQ(browser.block.text(BROWSE_VALUE_CURRENT), base);
}

TEST_F(folder_browser_test, choosing_a_new_base_in_the_panel_rescans_and_keeps_the_history) {
    ASSERT_TRUE(browser.create(test_instance(), host.hwnd, base.c_str()));
    open("alpha");
    fake_dialog_host_c dialogs;
    std::string other = at("other");
    dialogs.folder_item = ILCreateFromPathA(other.c_str());
    ASSERT_NE(dialogs.folder_item, nullptr);
    const pvalue_c* folder = browser.block.value(BROWSE_VALUE_FOLDER);
    // This simulates a click on the pick-folder control. The panel runs the folder dialog through
    // the fake, which adds the trailing backslash, and the notifier then rescans and calls
    // on_base_folder.
    SendMessageA(browser.panel.hwnd, WM_COMMAND, MAKEWPARAM(folder->ctrl_id, BN_CLICKED),
                 LPARAM(GetDlgItem(browser.panel.hwnd, folder->ctrl_id)));
    EXPECT_EQ(dialogs.calls, 1);
    EXPECT_EQ(browser.block.text(BROWSE_VALUE_FOLDER), other + "\\");
    EXPECT_EQ(browser.base_changes, list_t{other + "\\"});
    EXPECT_EQ(shown(), (list_t{"[gamma]"}));
    // Rescanning from the new base leaves history alone, so the entry pushed when entering alpha
    // is still there.
    EXPECT_EQ(browser.pool.history, list_t{base}) << "the old base's history survives";
    open("gamma");
    EXPECT_EQ(win32_browse_pool_c::record_of(item("g"))->name, "gamma\\g.lxm");
    open("..");
    // ".." inside gamma pops the entry pushed when entering it, leaving history as before.
    EXPECT_EQ(browser.block.text(BROWSE_VALUE_CURRENT), other + "\\");
    EXPECT_EQ(browser.pool.history, list_t{base});
}

TEST_F(folder_browser_test, a_missing_folder_gives_an_empty_pool) {
    ASSERT_TRUE(browser.create(test_instance(), host.hwnd, at("missing").c_str()));
    EXPECT_TRUE(browser.pool.items.empty());
    // set_range received zero files here, yet the bar reports a range of 1 with the position at 0.
    EXPECT_EQ(browser.progress.range, 1);
    EXPECT_EQ(browser.progress.position, 0);

    // Disabling the browser's window reaches wm_enable, which passes the state to the pool and the
    // panel's controls.
    win32_enable(browser.hwnd, false);
    EXPECT_FALSE(win32_is_enabled(browser.pool.hwnd));
    EXPECT_FALSE(win32_is_enabled(browser.panel.main_controls[BROWSE_VALUE_FOLDER]->hwnd));
    win32_enable(browser.hwnd, true);
    EXPECT_TRUE(win32_is_enabled(browser.pool.hwnd));
    EXPECT_TRUE(win32_is_enabled(browser.panel.main_controls[BROWSE_VALUE_FOLDER]->hwnd));
}

TEST(browse_value_text, values_read_as_folder_names) {
    pvalue_c value(0);
    value.value.set_type(PDATA_FLOAT);
    value.value.set_float(2.5f);
    EXPECT_EQ(browse_value_text(value), "2.5");
    value.value.set_float(2.0f);
    // "2.00000" loses its zeros but keeps the point.
    EXPECT_EQ(browse_value_text(value), "2.");
    value.value.set_type(PDATA_INT);
    value.value.set_int(7);
    EXPECT_EQ(browse_value_text(value), "7");
    value.value.set_type(PDATA_STRING);
    value.value.set_text("c:\\maps");
    EXPECT_EQ(browse_value_text(value), "c:\\maps");
}

}  // namespace
