/*
 * Tests the BMP codec. One test checks the exact bytes of a small RGB8 file; another checks the
 * grey table and that grey reads back as RGB8. A third saves and loads RGB8 and RGBA8 images and
 * compares them. The rest build files by hand that the reader must accept or refuse. Saves go to
 * paths from the ImageFiles fixture, and hand-built files are decoded from memory through
 * img_decode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_codec.h"
#include "foundation/image/img_test_util.h"

namespace {

// Writes v little-endian; at() throws on an offset past the vector's end instead of writing out of
// bounds.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(v >> (8 * i));
}

// A BMP header of the given info-header size; offset 0 puts the pixels
// right after header and table.
std::vector<uint8_t> bmp_header(int32_t width, int32_t height, uint16_t bits, uint32_t info = 40,
                                uint32_t colours = 0) {
    // Makes only the 14-byte file header and the info header; the caller appends the table and the
    // pixels.
    std::vector<uint8_t> b(14 + info, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 14, info);
    put32(b, 18, uint32_t(width));
    put32(b, 22, uint32_t(height));
    b[26] = 1;
    b[28] = uint8_t(bits);
    put32(b, 46, colours);
    // An 8-bit file gets 4 bytes per table entry, 256 entries when colours is 0, and the pixel
    // offset stored at byte 10 counts on that table coming next.
    uint32_t table = bits == 8 ? 4 * (colours ? colours : 256) : 0;
    put32(b, 10, 14 + info + table);
    return b;
}

}  // namespace

using ImgBmp = ImageFiles;

TEST_F(ImgBmp, ThreeByTwoFileBytes) {
    // Six pixels holding bytes 1 to 18; each 9-byte row pads to 12 bytes, so the file is 54 + 24 =
    // 78 bytes.
    img_c image(3, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    for (int i = 0; i < 18; i++) image.buffer[i] = uint8_t(i + 1);
    ASSERT_TRUE(image.save(path("a.bmp").c_str(), 0));
    const std::vector<uint8_t> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,              // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // size, width, height, planes, bits, compression
        2, 0, 16, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,  // bottom row first, B G R, padded to 12
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0,
    };
    EXPECT_EQ(img_file_bytes(path("a.bmp")), expected);
}

TEST_F(ImgBmp, GreyUsesATableAndReadsBackAsRgb) {
    img_c image(2, 1, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    image.buffer[0] = 7, image.buffer[1] = 200;
    ASSERT_TRUE(image.save(path("g.bmp").c_str(), 0));
    std::vector<uint8_t> bytes = img_file_bytes(path("g.bmp"));
    // Header, table and one row of two grey bytes padded to four.
    ASSERT_EQ(bytes.size(), 54u + 1024u + 4u);
    // The pixel offset is the 54 header bytes plus the 1024-byte table.
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 1078);
    EXPECT_EQ(bytes[28], 8);
    for (int k = 0; k < 1024; k++) ASSERT_EQ(bytes[54 + size_t(k)], k / 4) << k;

    img_c back;
    ASSERT_TRUE(back.load(path("g.bmp").c_str()));
    ASSERT_EQ(back.format, OZMSDK_IMG_FORMAT_RGB8);
    const uint8_t rgb[6] = {7, 7, 7, 200, 200, 200};
    // Each grey byte comes back in all three channels through the table.
    EXPECT_EQ(std::memcmp(back.buffer, rgb, 6), 0);
}

TEST_F(ImgBmp, RoundTrips) {
    // Both formats are saved to the same path, and the second save replaces the first file.
    for (int32_t format : {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_RGBA8}) {
        img_c image = img_pattern(5, 3, format);
        ASSERT_TRUE(image.save(path("r.bmp").c_str(), 0));
        img_c back;
        ASSERT_TRUE(back.load(path("r.bmp").c_str()));
        EXPECT_TRUE(img_same(back, image)) << format;
    }
}

TEST(ImgBmpRead, TopDownRowsLargerHeadersAndShortTables) {
    // A height of -2 marks top-down rows; each 3-byte pixel is padded out to a 4-byte row.
    std::vector<uint8_t> top_down = bmp_header(1, -2, 24);
    top_down.insert(top_down.end(), {1, 2, 3, 0, 4, 5, 6, 0});
    img_c image;
    ASSERT_TRUE(img_decode(image, "t.bmp", top_down));
    // The top row comes first as stored, with blue and red exchanged.
    const uint8_t expected[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(image.buffer, expected, 6), 0);

    // A 108-byte header, two table entries and a gap before the pixels.
    std::vector<uint8_t> mapped = bmp_header(2, 1, 8, 108, 2);
    mapped.insert(mapped.end(), {10, 20, 30, 0, 40, 50, 60, 0, 0xEE, 0xEE});
    // The pixel offset now points past the two filler bytes, which the reader must skip.
    put32(mapped, 10, uint32_t(mapped.size()));
    mapped.insert(mapped.end(), {1, 0, 0, 0});
    ASSERT_TRUE(img_decode(image, "m.bmp", mapped));
    // Index 1, then index 0, each entry turned from blue first to red first.
    const uint8_t colours[6] = {60, 50, 40, 30, 20, 10};
    EXPECT_EQ(std::memcmp(image.buffer, colours, 6), 0);
}

TEST(ImgBmpRead, BadFilesFailAndLeaveTheImage) {
    std::vector<uint8_t> good = bmp_header(2, 2, 24);
    good.resize(good.size() + 16, 0);
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        put32(b, at, v);
        return b;
    };
    std::vector<uint8_t> not_bm = good;
    not_bm[0] = 'X';
    // Each case breaks one check of the reader. Read as a signed height, 0x80000000 is INT32_MIN,
    // whose magnitude is past INT32_MAX. A width of 100000 passes the size limit but needs more
    // bytes per row than the data hold.
    const std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 53),
        std::vector<uint8_t>(good.begin(), good.end() - 1),  // last row short
        not_bm,
        with(30, 1),             // run-length compressed
        with(28, 16),            // 16 bits
        with(14, 12),            // OS/2 header
        with(18, 0),             // no width
        with(22, 0x80000000u),   // no sensible height
        with(18, 100000),        // wider than the data
        with(10, 30),            // pixels inside the header
        with(10, 0xFFFFFFF0u),   // pixels past the end
        bmp_header(2, 1, 8, 40, 300),  // table beyond 256 entries
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        EXPECT_FALSE(img_decode(image, "bad.bmp", bytes, &log)) << bytes.size();
        // A failed decode leaves the image exactly as it was.
        EXPECT_TRUE(img_same(image, before));
        // Each refusal logs exactly one error.
        EXPECT_EQ(log.error_count, 1) << log.all();
    }
}
