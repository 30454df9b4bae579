/*
 * Checks the format lookups against a hand-written table, the set of ids that have names, and the
 * range tests of the format families at their edges.
 */
#include "foundation/image/img_format.h"

#include <gtest/gtest.h>

TEST(ImgFormat, TableRows) {
    struct case_t {
        int32_t id;
        const char* name;
        int32_t channels, bytes, channel_bytes;
    };
    // Ids 19, 23 and 24 are left out here and are checked for a null name below. The last column
    // shows RGB565, RGBA4 and the block formats reporting 4 bytes per channel, because that width
    // goes by id order.
    const case_t cases[] = {
        {0, "NONE", 0, 0, 1},       {1, "R8", 1, 1, 1},          {2, "RG8", 2, 2, 1},
        {3, "RGB8", 3, 3, 1},       {4, "RGBA8", 4, 4, 1},       {5, "R16", 1, 2, 2},
        {6, "RG16", 2, 4, 2},       {7, "RGB16", 3, 6, 2},       {8, "RGBA16", 4, 8, 2},
        {9, "R16F", 1, 2, 2},       {10, "RG16F", 2, 4, 2},      {11, "RGB16F", 3, 6, 2},
        {12, "RGBA16F", 4, 8, 2},   {13, "R32F", 1, 4, 4},       {14, "RG32F", 2, 8, 4},
        {15, "RGB32F", 3, 12, 4},   {16, "RGBA32F", 4, 16, 4},   {17, "RGBE8", 3, 4, 4},
        {18, nullptr, 3, 4, 4},     {20, "RGB565", 3, 2, 4},     {21, "RGBA4", 4, 2, 4},
        {22, "RGB10A2", 4, 4, 4},   {25, "DXT1", 3, 8, 4},       {26, "DXT3", 4, 16, 4},
        {27, "DXT5", 4, 16, 4},     {28, "ATI1N", 1, 8, 4},      {29, "ATI2N", 2, 16, 4},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(img_format_name(c.id), c.name);
        EXPECT_EQ(img_format_channels(c.id), c.channels);
        EXPECT_EQ(img_format_bytes_per_pixel(c.id), c.bytes);
        EXPECT_EQ(img_format_bytes_per_channel(c.id), c.channel_bytes);
    }
}

TEST(ImgFormat, ExactlyTheNamedRowsHaveNames) {
    int named = 0;
    // Runs from -2 to 39 so that ids outside the table are counted too. The 30 ids less the
    // unnamed 18, 19, 23 and 24 leave 26.
    for (int32_t id = -2; id < 40; id++) named += img_format_name(id) != nullptr;
    EXPECT_EQ(named, 26);
    for (int32_t id : {19, 23, 24, 30, -1}) EXPECT_EQ(img_format_name(id), nullptr) << id;
    EXPECT_EQ(img_format_bytes_per_pixel(30), 0);
    EXPECT_EQ(img_format_channels(-1), 0);
}

TEST(ImgFormat, Families) {
    EXPECT_TRUE(img_format_is_block(OZMSDK_IMG_FORMAT_DXT1));
    EXPECT_TRUE(img_format_is_block(OZMSDK_IMG_FORMAT_ATI2N));
    // RGB10A2 (22) sits below DXT1 (25), and RGBE8 (17) sits just past RGBA32F (16), so these
    // checks probe the range ends.
    EXPECT_FALSE(img_format_is_block(OZMSDK_IMG_FORMAT_RGB10A2));
    EXPECT_TRUE(img_format_is_plain(OZMSDK_IMG_FORMAT_R8));
    EXPECT_TRUE(img_format_is_plain(OZMSDK_IMG_FORMAT_RGBA32F));
    EXPECT_FALSE(img_format_is_plain(OZMSDK_IMG_FORMAT_NONE));
    EXPECT_FALSE(img_format_is_plain(OZMSDK_IMG_FORMAT_RGBE8));
}
