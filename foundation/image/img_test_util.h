#pragma once
// Helpers shared by the image tests: a scratch folder, a log that keeps its
// lines, file bytes and images filled with a pattern.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "foundation/vfile.h"

class img_trace_c : public trace_c {
public:
    std::vector<std::string> lines;

    std::string all() const {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }

protected:
    void line(const char* text) override { lines.push_back(text); }
};

// A fresh folder per test, removed afterwards.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("lvx_img_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string path(const char* name) const { return (root / name).string(); }

    std::filesystem::path root;
};

inline std::vector<uint8_t> img_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Byte strings of a file written as parts joined together.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void img_write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every byte a function of its position, so that moved or swapped bytes show.
inline img_c img_pattern(int32_t width, int32_t height, int32_t format) {
    img_c image(width, height, format, 1, 1, nullptr);
    int64_t n = image.byte_size(0, 1);
    for (int64_t i = 0; i < n; i++) image.buffer[i] = uint8_t((i * 37 + i / 7) & 0xFF);
    return image;
}

// Float channels of a pattern that survive the format (positive, finite).
inline img_c img_float_pattern(int32_t width, int32_t height, int32_t format) {
    img_c image(width, height, format, 1, 1, nullptr);
    int64_t n = int64_t(width) * height * image.channels();
    float* values = reinterpret_cast<float*>(image.buffer);
    for (int64_t i = 0; i < n; i++) values[i] = float((i * 13) % 97) / 8.0f;
    return image;
}

inline bool img_same(const img_c& a, const img_c& b) {
    if (a.width != b.width || a.height != b.height || a.format != b.format || a.depth != b.depth ||
        a.mip_count != b.mip_count) {
        return false;
    }
    int64_t n = a.byte_size(0, a.mip_count);
    return n == b.byte_size(0, b.mip_count) && (n == 0 || std::memcmp(a.buffer, b.buffer, size_t(n)) == 0);
}

// Decodes the bytes as load_memory does for a file of that name.
inline bool img_decode(img_c& image, const char* name, const std::vector<uint8_t>& bytes, trace_c* logger = nullptr) {
    vfile_c file;
    file.create(name, int32_t(bytes.size()), const_cast<uint8_t*>(bytes.data()), 0644);
    file.owns_buffer = false;
    return image.load_memory(file, 0, -1, logger);
}
