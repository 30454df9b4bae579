/*
 * Each test works inside the temporary folder of the temp_folder_test fixture, naming paths under
 * its root through at and making files through write. dir_list results are compared as sorted name
 * vectors because the system decides the listing order.
 */
#include "foundation/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Files = temp_folder_test;

// Reads each node's char* back the way dir_list stores it, then sorts the names so the comparison
// does not depend on listing order.
std::vector<std::string> names_of(list_c* list) {
    std::vector<std::string> names;
    for (list_node_t* node = list->first; node; node = node->next) names.push_back(*static_cast<char**>(node->data));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(Files, MkdirCreatesTheChainAndAcceptsAnExistingDirectory) {
    std::string nested = at("one/two/three");
    EXPECT_TRUE(path_mkdir(nested.c_str()));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(path_mkdir(nested.c_str()));
    // A trailing separator still names the same existing directory and still succeeds.
    EXPECT_TRUE(path_mkdir((nested + "/").c_str()));
}

TEST_F(Files, MkdirRefusesWhenAFileIsInTheWay) {
    write("taken", "x");
    EXPECT_FALSE(path_mkdir(at("taken").c_str()));
    // A file partway along the chain blocks everything below it, and neither call replaces the
    // file.
    EXPECT_FALSE(path_mkdir(at("taken/below").c_str()));
    EXPECT_TRUE(fs::is_regular_file(at("taken")));
}

TEST_F(Files, ChdirReportsSuccessAndFailure) {
    EXPECT_EQ(path_chdir(root.string().c_str()), 0);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root));
    EXPECT_EQ(path_chdir(at("missing").c_str()), -1);
    // A failed change leaves the current directory where the earlier successful call put it.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root));
}

TEST_F(Files, FileExistsOnlyForReadableFiles) {
    write("present.bin", "x");
    std::ofstream(root / "empty.bin");
    EXPECT_TRUE(file_exists(at("present.bin").c_str()));
    EXPECT_TRUE(file_exists(at("empty.bin").c_str()));
    EXPECT_FALSE(file_exists(at("absent.bin").c_str()));
    // A directory is reported as not existing, even though fopen may open it.
    EXPECT_FALSE(file_exists(root.string().c_str()));
}

TEST_F(Files, DirListSeparatesDirectoriesFromFiles) {
    fs::create_directory(root / "alpha");
    fs::create_directory(root / "beta");
    write("notes.txt", "x");
    write("photo.png", "x");
    write("README", "x");

    struct case_t {
        const char* pattern;
        bool directories;
        std::vector<std::string> names;
    };
    // "*.*" also matches README and the directories, which have no dot, and "." and ".." appear
    // only when directories are asked for.
    const case_t cases[] = {
        {"*", true, {".", "..", "alpha", "beta"}},
        {"*.*", true, {".", "..", "alpha", "beta"}},
        {"*", false, {"README", "notes.txt", "photo.png"}},
        {"*.*", false, {"README", "notes.txt", "photo.png"}},
        {"*.txt", false, {"notes.txt"}},
        {"*.txt", true, {}},
        {"nothing*", false, {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string pattern = (root / c.pattern).string();
        list_c* list = dir_list(pattern.c_str(), c.directories);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(names_of(list), c.names);
        str_list_free(list);
    }
}

TEST_F(Files, DirListOfAMissingFolderIsEmpty) {
    // A pattern inside a folder that does not exist still gives a list, empty rather than null.
    list_c* list = dir_list(at("missing/*").c_str(), true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    str_list_free(list);
}
