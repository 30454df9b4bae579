/*
 * Tests the folder memory and dialog setup of win32_explorer_c through a material type whose
 * section is materials and whose default folder is empty. The fixture keeps a fake dialog host:
 * its choice is the file the next dialog returns, and its last records what that dialog was given.
 * The fixture also reads and writes the registry values recentNN under path\materials of the
 * test's application key. An empty choice stands for a cancel.
 */
#include "ui/explorer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/file_dialog_testing.h"
#include "ui/registry_testing.h"

namespace {

class material_explorer_c : public win32_explorer_c {
public:
    material_explorer_c() {
        section.set("materials");
        default_folder.set("");
    }
    const char* filter() override { return "Materials (*.lxm)\0*.lxm\0"; }
    const char* extension() override { return "lxm"; }
};

class explorer_test : public registry_test {
protected:
    void store(const std::vector<std::string>& folders) {
        for (size_t i = 0; i < folders.size(); i++) put(recent_name(int(i)), folders[i]);
    }
    std::vector<std::string> stored() {
        std::vector<std::string> folders;
        for (int i = 0; i < WIN32_REG_RECENT_COUNT; i++) folders.push_back(get(recent_name(i)));
        return folders;
    }
    static std::string recent_name(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "path\\materials\\recent%02d", i);
        return name;
    }
    // Pads a list with the empty texts written past its end.
    static std::vector<std::string> padded(std::vector<std::string> folders) {
        folders.resize(WIN32_REG_RECENT_COUNT, "");
        return folders;
    }
    // Sets the fake host's answer, then runs the save or open dialog with no instance and no
    // owner.
    bool choose(const std::string& file, bool save = false) {
        host.choice = file;
        return save ? explorer.save_dialog(nullptr, nullptr, "Save Material")
                    : explorer.open_dialog(nullptr, nullptr, "Open Material");
    }

    void SetUp() override {
        registry_test::SetUp();
        explorer.registry_key.set(app_key.c_str());
    }

    fake_dialog_host_c host;
    material_explorer_c explorer;
};

TEST_F(explorer_test, with_nothing_stored_the_dialog_opens_in_c_and_c_enters_the_list) {
    // With nothing stored and an empty default folder, the list falls back to c:\, which is
    // remembered before the chosen folder D:\x\.
    ASSERT_TRUE(choose("D:\\x\\a.lxm"));
    EXPECT_EQ(host.last.initial_folder, "c:\\");
    EXPECT_EQ(explorer.path.c_str(), std::string("D:\\x\\a.lxm"));
    EXPECT_EQ(stored(), padded({"c:\\", "D:\\x\\"}));
}

TEST_F(explorer_test, the_configured_folder_then_the_default_folder_stand_in_for_an_empty_list) {
    explorer.default_folder.set("E:\\lib\\");
    ASSERT_TRUE(choose("F:\\m\\b.lxm"));
    EXPECT_EQ(host.last.initial_folder, "E:\\lib\\");

    // Deleting the application key empties the list again, so the section's own value under
    // path\materials is used next.
    RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + app_key).c_str());
    put("path\\materials", "G:\\configured\\");
    ASSERT_TRUE(choose("F:\\m\\b.lxm"));
    EXPECT_EQ(host.last.initial_folder, "G:\\configured\\");
    EXPECT_EQ(stored(), padded({"G:\\configured\\", "F:\\m\\"}));
}

TEST_F(explorer_test, a_folder_chosen_again_moves_to_the_newest_place) {
    // B is taken out of the middle and appended, giving A, C, B.
    store({"A\\", "B\\", "C\\"});
    ASSERT_TRUE(choose("B\\file.lxm"));
    EXPECT_EQ(host.last.initial_folder, "C\\") << "the dialog opens in the newest folder";
    EXPECT_EQ(explorer.count, 3);
    EXPECT_EQ(stored(), padded({"A\\", "C\\", "B\\"}));
}

TEST_F(explorer_test, a_start_folder_comes_before_the_remembered_ones_which_still_learn_the_choice) {
    store({"A\\", "B\\"});
    explorer.start_folder.set("S:\\scene\\");
    ASSERT_TRUE(choose("C\\c.lxm", true));
    EXPECT_EQ(host.last.initial_folder, "S:\\scene\\");
    EXPECT_EQ(stored(), padded({"A\\", "B\\", "C\\"}));
}

TEST_F(explorer_test, the_eleventh_folder_drops_the_oldest) {
    std::vector<std::string> ten;
    for (char c = 'a'; c < 'a' + 10; c++) ten.push_back(std::string(1, c) + ":\\");
    store(ten);
    ASSERT_TRUE(choose("z:\\new\\n.lxm", true));
    std::vector<std::string> expected(ten.begin() + 1, ten.end());
    expected.push_back("z:\\new\\");
    EXPECT_EQ(stored(), expected);
}

TEST_F(explorer_test, empty_entries_are_skipped_and_the_list_is_compacted) {
    store({"", "A\\"});
    ASSERT_TRUE(choose("B\\b.lxm"));
    EXPECT_EQ(host.last.initial_folder, "A\\");
    EXPECT_EQ(stored(), padded({"A\\", "B\\"}));
}

TEST_F(explorer_test, folders_differing_in_case_stay_apart) {
    store({"C:\\Maps\\"});
    // strcmp compares exactly, so the lower-case folder is added as a new entry.
    ASSERT_TRUE(choose("c:\\maps\\x.lxm"));
    EXPECT_EQ(stored(), padded({"C:\\Maps\\", "c:\\maps\\"}));
}

TEST_F(explorer_test, cancel_returns_false_empties_the_path_and_writes_nothing) {
    store({"A\\"});
    ASSERT_TRUE(choose("A\\first.lxm"));
    // This dialog cancels after a successful one, so path must be emptied again.
    EXPECT_FALSE(choose(""));
    EXPECT_STREQ(explorer.path.c_str(), "");
    EXPECT_EQ(stored(), padded({"A\\"}));

    RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + app_key).c_str());
    EXPECT_FALSE(choose(""));
    // With the key deleted, the fallback folder is read for the dialog but, as nothing is chosen,
    // never written.
    EXPECT_EQ(get(recent_name(0)), "<missing>") << "not even the fallback folder";
}

TEST_F(explorer_test, the_dialog_gets_the_types_filter_extension_title_and_initial_file) {
    explorer.file_name.set("wood.lxm");
    ASSERT_TRUE(choose("A\\wood.lxm", true));
    EXPECT_EQ(host.last.kind, "save");
    // The filter holds inner zeros, so its 24 bytes are compared with an explicit length.
    EXPECT_EQ(host.last.filter, std::string("Materials (*.lxm)\0*.lxm\0", 24));
    EXPECT_EQ(host.last.extension, "lxm");
    EXPECT_EQ(host.last.title, "Save Material");
    EXPECT_EQ(host.last.initial_file, "wood.lxm");
    EXPECT_EQ(host.last.flags, DWORD(OFN_EXPLORER | OFN_ENABLESIZING | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST |
                                     OFN_HIDEREADONLY | OFN_NOCHANGEDIR));
    ASSERT_TRUE(choose("A\\wood.lxm"));
    EXPECT_EQ(host.last.kind, "open");
}

TEST(explorer, base_type_offers_every_file_as_txt) {
    win32_explorer_c base;
    EXPECT_EQ(std::string(base.filter(), 21), std::string("All Files (*.*)\0*.*\0", 21));
    EXPECT_STREQ(base.extension(), "txt");
}

}  // namespace
