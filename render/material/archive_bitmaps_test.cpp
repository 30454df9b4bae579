#include "render/material/archive_bitmaps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(archive_bitmaps, each_path_once_under_a_clean_name_no_other_bitmap_has) {
    const struct {
        const char* path;
        size_t index;
        const char* name;  // of that entry
    } cases[] = {
        {"C:\\a\\wood.png", 0, "wood.png"},
        // The same file name from another folder.
        {"C:\\b\\wood.png", 1, "wood_2.png"},
        // The first path in other case.
        {"c:\\A\\WOOD.png", 0, "wood.png"},
        // The extension keeps its case.
        {"D:\\x\\My Wood-01.PNG", 2, "my_wood_01.PNG"},
        // Names differing only in case would collide when unpacked.
        {"e:/y/Wood.PNG", 3, "wood_3.PNG"},
    };
    archive_bitmaps_c bitmaps;
    for (const auto& c : cases) {
        EXPECT_EQ(bitmaps.add(c.path), c.index) << c.path;
        ASSERT_LT(c.index, bitmaps.entries.size());
        EXPECT_STREQ(bitmaps.entries[c.index].name.c_str(), c.name) << c.path;
    }
    ASSERT_EQ(bitmaps.entries.size(), 4u);
    EXPECT_STREQ(bitmaps.entries[0].path.c_str(), "C:\\a\\wood.png");  // as first met
}

}  // namespace
