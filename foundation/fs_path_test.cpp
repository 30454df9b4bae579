#include "foundation/fs_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/os.h"
#include "testing/temp_folder.h"

namespace {

using FsPath = temp_folder_test;

void set_temporary(const std::string& folder) {
#ifdef _WIN32
    _putenv_s("TMP", folder.c_str());
#else
    setenv("TMPDIR", folder.c_str(), 1);
#endif
}

// A file the C library makes at a name beyond ASCII, spelt as the program
// spells paths, is the one the C++ library finds through fs_path and under
// the name's own characters; its name listed by the C++ library comes back
// spelt as the program spells it; and a temporary folder of that name is
// named so.
TEST_F(FsPath, a_name_beyond_ascii_names_one_file_on_both_sides) {
    std::string name;  // "Jörg €" as the system's paths spell it
    if (!os_utf8_to_ansi("J\xC3\xB6rg \xE2\x82\xAC", name))
        GTEST_SKIP() << "the system's code page lacks o-umlaut or euro";
    const std::string path = at("") + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs("by the C library", file);
    std::fclose(file);

    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(fs_path(path.c_str()), error), 16u) << error.message();
    EXPECT_TRUE(std::filesystem::is_regular_file(root / std::filesystem::path(u8"J\u00f6rg \u20ac")));
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        std::string text;
        EXPECT_TRUE(fs_path_text(entry.path().filename(), text));
        listed.push_back(text);
    }
    EXPECT_EQ(listed, std::vector<std::string>{name});

    const std::string before = std::filesystem::temp_directory_path().string();
    set_temporary(path);
    std::string folder, why;
    EXPECT_TRUE(temporary_folder(folder, why)) << why;
    set_temporary(before);
    EXPECT_EQ(folder, path + (path.find('\\') != std::string::npos ? "\\" : "/"));
}

#ifdef _WIN32
// A character the code page has no place for is told, never stood in for
// by a near one (a-macron by a): a temporary folder of such a name serves
// by its short name, and without one is refused, saying why.
TEST_F(FsPath, a_character_outside_the_code_page_is_told) {
    std::string held;
    if (os_utf8_to_ansi("\xC4\x81", held)) GTEST_SKIP() << "the system's code page holds a-macron";
    std::string out;
    EXPECT_FALSE(fs_path_text(std::filesystem::path(L"J\u0101rg"), out));
    EXPECT_EQ(out, "J?rg");

    const std::wstring before = std::filesystem::temp_directory_path().wstring();
    _wputenv_s(L"TMP", (root / L"J\u0101rg").wstring().c_str());
    std::string folder, why;
    EXPECT_FALSE(temporary_folder(folder, why));
    _wputenv_s(L"TMP", before.c_str());
    EXPECT_EQ(folder, at("") + "J?rg\\");
    EXPECT_EQ(why, "its name has characters the system's code page cannot hold");

    std::filesystem::create_directory(root / L"J\u0101rg");
    _wputenv_s(L"TMP", (root / L"J\u0101rg").wstring().c_str());
    const bool named = temporary_folder(folder, why);
    _wputenv_s(L"TMP", before.c_str());
    ASSERT_TRUE(named) << why;
    // The folder the C library writes into by that name.
    std::FILE* file = std::fopen((folder + "by_short_name").c_str(), "wb");
    ASSERT_NE(file, nullptr) << folder;
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(root / L"J\u0101rg" / "by_short_name")) << folder;
}
#endif

}  // namespace
