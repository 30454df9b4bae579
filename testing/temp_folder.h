#pragma once
// Test support: a fresh folder per test, and whole-file reads and writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

inline std::string read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a writer that takes a FILE* prints, as bytes.
inline std::string captured_file_output(const std::function<void(std::FILE*)>& write) {
    std::FILE* file = std::tmpfile();
    if (!file) return {};
    write(file);
    std::string bytes;
    long size = std::ftell(file);
    if (size > 0) {
        bytes.resize(size_t(size));
        std::rewind(file);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    return bytes;
}

class temp_folder_test : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("lvx_test_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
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
};
