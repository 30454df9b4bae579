#pragma once
// Test support: a writer saving over a good file whose writes fail part
// way, as on a full disk, must say so and leave the old file byte for byte
// and nothing new beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "foundation/file_save.h"
#include "testing/temp_folder.h"

inline std::set<std::string> folder_names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).generic_string());
    return names;
}

// save writes the file at target and says whether it did. It is run once
// whole, to learn the file's size, then over old bytes with writes failing
// from the first byte, from half way and at the last byte.
inline void expect_failed_saves_keep_the_old_file(const std::filesystem::path& target,
                                                  const std::function<bool()>& save) {
    ASSERT_TRUE(save()) << "a save that cannot fail";
    const auto size = int64_t(std::filesystem::file_size(target));
    const std::string old_bytes(size_t(size) + 17, 'o');
    for (const int64_t good : {int64_t(0), size / 2, size - 1}) {
        SCOPED_TRACE("failing after " + std::to_string(good) + " of " + std::to_string(size) + " bytes");
        { std::ofstream(target, std::ios::binary) << old_bytes; }
        const std::set<std::string> before = folder_names(target.parent_path());
        file_save_fail_writes_after(good);
        EXPECT_FALSE(save());
        EXPECT_EQ(read_file_bytes(target), old_bytes);
        EXPECT_EQ(folder_names(target.parent_path()), before);
    }
}
