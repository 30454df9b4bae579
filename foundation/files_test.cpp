#include "foundation/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("lvx_files_" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(root, ignored);
    }

    std::string at(const char* relative) const { return (root / relative).string(); }
    void touch(const char* relative) const { std::ofstream(root / relative) << "x"; }

    fs::path root;
};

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
    EXPECT_TRUE(path_mkdir((nested + "/").c_str()));
}

TEST_F(Files, MkdirRefusesWhenAFileIsInTheWay) {
    touch("taken");
    EXPECT_FALSE(path_mkdir(at("taken").c_str()));
    EXPECT_FALSE(path_mkdir(at("taken/below").c_str()));
    EXPECT_TRUE(fs::is_regular_file(at("taken")));
}

TEST_F(Files, ChdirReportsSuccessAndFailure) {
    EXPECT_EQ(path_chdir(root.string().c_str()), 0);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root));
    EXPECT_EQ(path_chdir(at("missing").c_str()), -1);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), root));
}

TEST_F(Files, FileExistsOnlyForReadableFiles) {
    touch("present.bin");
    std::ofstream(root / "empty.bin");
    EXPECT_TRUE(file_exists(at("present.bin").c_str()));
    EXPECT_TRUE(file_exists(at("empty.bin").c_str()));
    EXPECT_FALSE(file_exists(at("absent.bin").c_str()));
    EXPECT_FALSE(file_exists(root.string().c_str()));
}

TEST_F(Files, DirListSeparatesDirectoriesFromFiles) {
    fs::create_directory(root / "alpha");
    fs::create_directory(root / "beta");
    touch("notes.txt");
    touch("photo.png");
    touch("README");

    struct case_t {
        const char* pattern;
        bool directories;
        std::vector<std::string> names;
    };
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
    list_c* list = dir_list(at("missing/*").c_str(), true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    str_list_free(list);
}
