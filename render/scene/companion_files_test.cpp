#include "render/scene/companion_files.h"

#include <gtest/gtest.h>

namespace {

// The names a save stages its files under, for any frame and file number,
// and names that only look like them.
TEST(companion_files, staged_names_are_told_from_others_for_every_frame_and_file_number) {
    const struct {
        const char* name;
        const char* stamp;  // nullptr: not a staged name
    } cases[] = {
        {"frame_000_00.bin.~0123456789abcdef", "0123456789abcdef"},
        {"frame_1000_00.bin.~0123456789abcdef", "0123456789abcdef"},
        {"frame_000_100.bin.~fedcba9876543210", "fedcba9876543210"},
        {"frame_12345_123.bin.~0000000000000000", "0000000000000000"},
        {"frame_000_00.bin", nullptr},
        {"frame_000_00.bin.~0123456789abcde", nullptr},
        {"frame_000_00.bin.~0123456789abcdefa", nullptr},
        {"frame_000_00.bin.~0123456789abcdeg", nullptr},
        {"frame__00.bin.~0123456789abcdef", nullptr},
        {"frame_000_.bin.~0123456789abcdef", nullptr},
        {"frame_0a0_00.bin.~0123456789abcdef", nullptr},
        {"frame_000_00.tmp.~0123456789abcdef", nullptr},
        {"xframe_000_00.bin.~0123456789abcdef", nullptr},
        // Only as a save names them: lowercase, numbers at their widths.
        {"frame_000_00.bin.~0123456789ABCDEF", nullptr},
        {"frame_0000_00.bin.~0123456789abcdef", nullptr},
        {"frame_01000_00.bin.~0123456789abcdef", nullptr},
        {"frame_00_00.bin.~0123456789abcdef", nullptr},
        {"frame_000_0.bin.~0123456789abcdef", nullptr},
        {"frame_000_000.bin.~0123456789abcdef", nullptr},
    };
    for (const auto& c : cases) {
        str_c stamp;
        EXPECT_EQ(is_staged_companion_name(c.name, stamp), c.stamp != nullptr) << c.name;
        if (c.stamp) EXPECT_STREQ(stamp.c_str(), c.stamp) << c.name;
    }
}

}  // namespace
