#pragma once
// Reading archives back with minizip's own reader, for tests of the writers.

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <string>
#include <vector>

struct zip_entry_t {
    std::string name;  // as stored
    int method;        // 0 stored, 8 deflated
    unsigned long compressed;
    std::string data;
    bool utf8_name;  // general purpose bit 11
};

// Every entry of an archive in stored order; each entry's CRC is checked.
inline std::vector<zip_entry_t> read_zip_entries(const std::string& path) {
    std::vector<zip_entry_t> entries;
    unzFile archive = unzOpen(path.c_str());
    EXPECT_NE(archive, nullptr) << path;
    if (!archive) return entries;
    for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
        unz_file_info info;
        char name[512];
        EXPECT_EQ(unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        zip_entry_t entry{name, int(info.compression_method), info.compressed_size, {}, (info.flag & (1u << 11)) != 0};
        EXPECT_EQ(unzOpenCurrentFile(archive), UNZ_OK);
        entry.data.resize(info.uncompressed_size);
        EXPECT_EQ(unzReadCurrentFile(archive, entry.data.data(), unsigned(entry.data.size())),
                  int(entry.data.size()));
        EXPECT_EQ(unzCloseCurrentFile(archive), UNZ_OK) << name;
        entries.push_back(entry);
    }
    unzClose(archive);
    return entries;
}
