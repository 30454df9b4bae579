/*
 * Tests TGA writing byte for byte, and the reading of 16-bit, run-length, colour-mapped and
 * ID-bearing files built from hand-made headers. Each malformed file must fail with exactly one
 * logged error that names the file, and must leave the target image unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_test_util.h"

namespace {

// The header has no ID field and no colour map; width and height are little-endian at bytes 12 to
// 15, and the descriptor is at byte 17.
std::vector<uint8_t> tga_header(uint8_t type, int width, int height, uint8_t depth, uint8_t descriptor = 0) {
    std::vector<uint8_t> h(18, 0);
    h[2] = type;
    h[12] = uint8_t(width), h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height), h[15] = uint8_t(height >> 8);
    h[16] = depth;
    h[17] = descriptor;
    return h;
}

}  // namespace

using ImgTga = ImageFiles;

TEST_F(ImgTga, WritesTrueColourBottomUp) {
    img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    const uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::memcpy(image.buffer, pixels, 12);
    ASSERT_TRUE(image.save(path("a.tga").c_str(), 0));
    std::vector<uint8_t> expected =
        tga_header(2, 2, 2, 24) + std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(img_file_bytes(path("a.tga")), expected);
}

TEST_F(ImgTga, GreyGoesThroughAColourMapAndReadsBackAsRgb) {
    img_c image(3, 1, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    const uint8_t grey[3] = {0, 128, 255};
    std::memcpy(image.buffer, grey, 3);
    ASSERT_TRUE(image.save(path("g.TGA").c_str(), 0));
    std::vector<uint8_t> bytes = img_file_bytes(path("g.TGA"));
    ASSERT_EQ(bytes.size(), 18u + 768u + 3u);
    // Map type 1, image type 1, 256 entries (bytes 5 and 6) of 24 bits, width 3, height 1, and
    // 8-bit indexes.
    const uint8_t header[18] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 3, 0, 1, 0, 8, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 18), 0);
    for (int k = 0; k < 256; k++) {
        ASSERT_TRUE(bytes[18 + 3 * k] == k && bytes[19 + 3 * k] == k && bytes[20 + 3 * k] == k);
    }

    img_c back;
    ASSERT_TRUE(back.load(path("g.TGA").c_str()));
    // Colour-mapped files read back as RGB8, so grey does not come back as R8.
    ASSERT_EQ(back.format, OZMSDK_IMG_FORMAT_RGB8);
    const uint8_t rgb[9] = {0, 0, 0, 128, 128, 128, 255, 255, 255};
    EXPECT_EQ(std::memcmp(back.buffer, rgb, 9), 0);
}

TEST_F(ImgTga, RoundTrips) {
    for (int32_t format : {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_RGBA8}) {
        img_c image = img_pattern(7, 5, format);
        ASSERT_TRUE(image.save(path("r.tga").c_str(), 0));
        img_c back;
        ASSERT_TRUE(back.load(path("r.tga").c_str()));
        EXPECT_TRUE(img_same(back, image)) << format;
    }
}

TEST(ImgTgaRead, SixteenBitPixels) {
    img_c image;
    ASSERT_TRUE(img_decode(image, "p.tga", tga_header(2, 2, 1, 16) + std::vector<uint8_t>{0x1F, 0x80, 0xE0, 0x03}));
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGBA8);
    // 0x801F has bit 15 set and blue all ones, giving 0, 0, 248, 255; 0x03E0 has green all ones
    // and no alpha.
    const uint8_t expected[8] = {0, 0, 248, 255, 0, 248, 0, 0};
    EXPECT_EQ(std::memcmp(image.buffer, expected, 8), 0);
}

TEST(ImgTgaRead, RunLengthPackets) {
    // 3 x 2, top-down: a run of three, then three literal pixels.
    std::vector<uint8_t> file = tga_header(10, 3, 2, 24, 0x20) +
                                std::vector<uint8_t>{0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    img_c image;
    ASSERT_TRUE(img_decode(image, "r.tga", file));
    // Packet 0x82 repeats pixel 1 2 3 three times as 3 2 1, then 0x02 gives three literal pixels;
    // all stay in file row order because of bit 0x20.
    const uint8_t expected[18] = {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    EXPECT_EQ(std::memcmp(image.buffer, expected, 18), 0);

    // Grey, bottom-up, one packet running past the end of the picture.
    img_c grey;
    ASSERT_TRUE(img_decode(grey, "g.tga", tga_header(11, 2, 2, 8) + std::vector<uint8_t>{0x01, 5, 6, 0xFF, 9}));
    ASSERT_EQ(grey.format, OZMSDK_IMG_FORMAT_R8);
    const uint8_t rows[4] = {9, 9, 5, 6};
    // The literal packet 0x01 fills the bottom row with 5 6; 0xFF asks for 128 pixels of 9, which
    // are cut to the two left for the top row.
    EXPECT_EQ(std::memcmp(grey.buffer, rows, 4), 0);
}

TEST(ImgTgaRead, ColourMapsAndIdFields) {
    std::vector<uint8_t> file = tga_header(1, 3, 1, 8);
    file[0] = 2;                 // image ID of two bytes
    file[1] = 1;                 // colour map present
    file[3] = 4, file[5] = 2;    // entries 4 and 5
    file[7] = 32;                // of B, G, R, A
    file = file + std::vector<uint8_t>{'i', 'd', 10, 20, 30, 0, 40, 50, 60, 0, 4, 5, 0};
    img_c image;
    ASSERT_TRUE(img_decode(image, "m.tga", file));
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    // The map starts at index 4 with entries 10 20 30 0 and 40 50 60 0, read as B, G, R, A; the
    // pixels use indexes 4, 5 and 0.
    const uint8_t expected[9] = {30, 20, 10, 60, 50, 40, 0, 0, 0};  // index 0 has no entry
    EXPECT_EQ(std::memcmp(image.buffer, expected, 9), 0);
}

TEST(ImgTgaRead, BadFilesFailAndLeaveTheImage) {
    std::vector<uint8_t> good = tga_header(2, 2, 1, 24) + std::vector<uint8_t>{1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> map_too_long = tga_header(1, 1, 1, 8);
    // Map length bytes 5 and 6 of 1 and 1 make 257, and 771 bytes hold every entry at 3 bytes
    // each, so only the 256-entry limit can refuse this file.
    map_too_long[1] = 1, map_too_long[5] = 1, map_too_long[6] = 1, map_too_long[7] = 24;  // 257 entries
    const std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 17),      // short header
        std::vector<uint8_t>(good.begin(), good.end() - 1),         // short pixels
        tga_header(2, 2, 1, 15) + std::vector<uint8_t>(4, 0),       // unsupported depth
        tga_header(2, 2, 1, 12) + std::vector<uint8_t>(6, 0),
        tga_header(3, 0, 5, 8),                                     // no pixels
        tga_header(10, 2, 2, 24) + std::vector<uint8_t>{0x80, 1, 2},  // run value cut off
        tga_header(10, 60000, 60000, 32) + std::vector<uint8_t>{0xFF, 1, 2, 3, 4},  // far too little data
        tga_header(1, 2, 1, 8) + std::vector<uint8_t>{0, 0},        // colour-mapped without a map
        tga_header(32, 2, 1, 8) + std::vector<uint8_t>{0, 0},       // compressed kind it does not know
        map_too_long + std::vector<uint8_t>(771, 0),
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        EXPECT_FALSE(img_decode(image, "bad.tga", bytes, &log)) << bytes.size();
        EXPECT_TRUE(img_same(image, before));
        // Each bad file produces exactly one error, prefixed with the name passed to img_decode.
        EXPECT_EQ(log.error_count, 1) << log.all();
        EXPECT_NE(log.all().find("bad.tga: "), std::string::npos) << log.all();
    }
}
