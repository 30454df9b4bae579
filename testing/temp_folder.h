#pragma once
// Test support: a fresh folder per test, and whole-file reads and writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

// A text-mode file's content with the CR of Windows line ends taken out.
inline std::string without_cr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Read in blocks: a byte at a time takes seconds for a file of megabytes in
// an unoptimised test build.
inline std::string read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// A scratch file open for reading and writing, removed when it goes. Named
// by us: tmpfile() on Windows picks names that parallel test processes share.
class scratch_file_c {
public:
    scratch_file_c() {
        std::random_device seed;
        path = std::filesystem::temp_directory_path() /
               ("lvx_scratch_" + std::to_string(seed()) + "_" + std::to_string(seed()));
        file = std::fopen(path.string().c_str(), "w+b");
        EXPECT_NE(file, nullptr) << path;
    }
    scratch_file_c(const scratch_file_c&) = delete;
    scratch_file_c& operator=(const scratch_file_c&) = delete;
    ~scratch_file_c() {
        if (file) std::fclose(file);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    std::filesystem::path path;
    std::FILE* file = nullptr;
};

// What a writer that takes a FILE* prints, as bytes.
inline std::string captured_file_output(const std::function<void(std::FILE*)>& write) {
    scratch_file_c scratch;
    if (!scratch.file) return {};
    write(scratch.file);
    std::fflush(scratch.file);
    return read_file_bytes(scratch.path);
}

// A test that moves into its folder is moved back where it started: the next
// test of the process finds the working directory it began with (and Windows
// cannot remove the folder a process stands in). The folder goes in TearDown
// and, should a fixture's member have held a file of it open then (Windows
// removes no open file) or a fixture's TearDown not have called this one,
// when the test object goes, after the fixture's members.
class temp_folder_test : public ::testing::Test {
protected:
    ~temp_folder_test() override { remove_folder(); }
    void SetUp() override {
        start = std::filesystem::current_path();
        root = std::filesystem::temp_directory_path() / ("lvx_test_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override { remove_folder(); }
    void remove_folder() {
        if (root.empty()) return;
        std::error_code ignored;
        std::filesystem::current_path(start, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    std::string at(const std::string& relative) const { return (root / relative).string(); }
    // Writes the bytes (making the folders on the way) and returns the path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
        return at(relative);
    }
    std::string read(const std::string& relative) const { return read_file_bytes(root / relative); }

    std::filesystem::path root;
    std::filesystem::path start;
};
