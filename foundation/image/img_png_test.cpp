/*
 * Tests PNG reading and writing through img_c::save, img_c::load and img_decode. write_raw_png
 * drives libpng directly to make palette, low-depth, transparent and interlaced files that the
 * writer never produces. The other tests round-trip every integer format, check the byte order on
 * disk, and feed damaged or forged files that must fail with exactly one logged error and leave
 * the image untouched.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_codec.h"
#include "foundation/image/img_test_util.h"

namespace {

// Writes rows of packed samples with libpng itself, for the kinds of file
// the system's own writer never makes.
void write_raw_png(const std::string& path, int width, int height, int depth, int color, int interlace,
                   const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {},
                   const std::vector<png_byte>& palette_alpha = {}) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Null handlers leave libpng's own error and warning handling in place.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, color, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!palette_alpha.empty()) png_set_tRNS(png, info, palette_alpha.data(), int(palette_alpha.size()), nullptr);
    png_write_info(png, info);
    // With Adam7, libpng takes each pass's pixels from full rows, so every row is written once per
    // pass.
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; pass++) {
        for (const std::vector<uint8_t>& row : rows) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

}  // namespace

using ImgPng = ImageFiles;

// Width 9 gives rows of odd length in each of the formats R8 to RGBA16.
TEST_F(ImgPng, EveryFormatRoundTrips) {
    for (int32_t format = OZMSDK_IMG_FORMAT_R8; format <= OZMSDK_IMG_FORMAT_RGBA16; format++) {
        img_c image = img_pattern(9, 4, format);
        ASSERT_TRUE(image.save(path("r.png").c_str(), 0)) << format;
        img_c back;
        ASSERT_TRUE(back.load(path("r.png").c_str())) << format;
        EXPECT_TRUE(img_same(back, image)) << format;
    }
}

TEST_F(ImgPng, SixteenBitSamplesAreBigEndianInTheFile) {
    img_c image(1, 1, OZMSDK_IMG_FORMAT_RGBA16, 1, 1, nullptr);
    // The samples are stored in host memory; the file must hold each sample's high byte first.
    const uint16_t pixel[4] = {0x0102, 0x0304, 0x0506, 0x0708};
    std::memcpy(image.buffer, pixel, 8);
    ASSERT_TRUE(image.save(path("w.png").c_str(), 0));

    std::FILE* file = std::fopen(path("w.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    EXPECT_EQ(png_get_bit_depth(png, info), 16);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB_ALPHA);
    uint8_t row[8];
    png_read_row(png, row, nullptr);  // no swap: the samples as stored
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    const uint8_t stored[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(row, stored, 8), 0);
}

TEST_F(ImgPng, PalettesAndLowDepthsAreExpanded) {
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // 4-bit indices, two per byte, high nibble first; 5 pixels wide.
    write_raw_png(path("p.png"), 5, 2, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                  {{0x01, 0x20, 0x10}, {0x22, 0x11, 0x00}}, palette);
    // Row bytes 0x01 0x20 0x10 hold indices 0, 1, 2, 0, 1 and one padding nibble. Bytes 0x22 0x11
    // 0x00 hold 2, 2, 1, 1, 0. Together these are the ten indices checked below.
    img_c image;
    ASSERT_TRUE(image.load(path("p.png").c_str()));
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    ASSERT_EQ(image.width, 5);
    const int indices[10] = {0, 1, 2, 0, 1, 2, 2, 1, 1, 0};
    for (int i = 0; i < 10; i++) {
        const png_color& c = palette[size_t(indices[i])];
        EXPECT_EQ(image.buffer[3 * i], c.red) << i;
        EXPECT_EQ(image.buffer[3 * i + 2], c.blue) << i;
    }

    // One-bit grey: 0xA5 0x80 reads as the bits 1010 0101 10, each expanded to 255 or 0.
    write_raw_png(path("g.png"), 10, 1, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{0xA5, 0x80}});
    ASSERT_TRUE(image.load(path("g.png").c_str()));
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_R8);
    const uint8_t bits[10] = {255, 0, 255, 0, 0, 255, 0, 255, 255, 0};
    EXPECT_EQ(std::memcmp(image.buffer, bits, 10), 0);
}

TEST_F(ImgPng, PaletteTransparencyIsNotApplied) {
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Palette entries 0 and 1 get alpha 0 and 128, yet the result stays RGB8 with the plain
    // colours. At depth 2, 0x85 is binary 10 00 01 01, the same indices 2, 0, 1, 1.
    for (int depth : {8, 2}) {
        // Indices 2, 0, 1, 1 packed at the depth.
        const std::vector<uint8_t> row = depth == 8 ? std::vector<uint8_t>{2, 0, 1, 1} : std::vector<uint8_t>{0x85};
        write_raw_png(path("t.png"), 4, 1, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {row}, palette,
                      {0, 128});
        img_c image;
        ASSERT_TRUE(image.load(path("t.png").c_str())) << depth;
        ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8) << depth;
        const uint8_t expected[12] = {70, 80, 90, 10, 20, 30, 40, 50, 60, 40, 50, 60};
        EXPECT_EQ(std::memcmp(image.buffer, expected, 12), 0) << depth;
    }
}

TEST_F(ImgPng, InterlacedFilesReadWhole) {
    std::vector<std::vector<uint8_t>> rows;
    // Each value is y x 11 + x, below 99, so every pixel holds its own index and a misplaced pass
    // shows.
    for (int y = 0; y < 9; y++) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 11; x++) row.push_back(uint8_t(y * 11 + x));
        rows.push_back(row);
    }
    write_raw_png(path("i.png"), 11, 9, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, rows);
    img_c image;
    ASSERT_TRUE(image.load(path("i.png").c_str()));
    for (int i = 0; i < 99; i++) ASSERT_EQ(image.buffer[i], i) << i;
}

TEST_F(ImgPng, BadFilesFailAndLeaveTheImage) {
    img_c source = img_pattern(64, 64, OZMSDK_IMG_FORMAT_RGB8);
    ASSERT_TRUE(source.save(path("s.png").c_str(), 0));
    std::vector<uint8_t> good = img_file_bytes(path("s.png"));
    std::vector<uint8_t> bad_crc = good;
    // IHDR data runs from byte 16 to 28, with its CRC at 29 to 32. Byte 20 is the first byte of
    // the height, so flipping a bit in it breaks the CRC.
    bad_crc[20] ^= 1;  // inside IHDR
    std::vector<uint8_t> bad_data = good;
    for (size_t i = 60; i < 80; i++) bad_data[i] ^= 0x5A;  // inside the compressed rows
    std::vector<uint8_t> huge = good;
    huge[17] = 0x0F, huge[19] = 0x00;  // width 983040: far more than the data can hold
    // The CRC over the chunk type and data, bytes 12 to 28, is rebuilt and stored big-endian, so
    // only the image size is wrong.
    uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; i++) huge[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    std::vector<uint8_t> long_text(good.begin(), good.begin() + 33);  // signature and header
    // The tEXt chunk claims 0x7FFFFFF0 bytes but has two, which chunks_fit refuses.
    long_text.insert(long_text.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'a', 0});
    // The 40-byte cut leaves 7 bytes after IHDR, too few for chunks_fit to read a chunk header, so
    // libpng itself must run out of data. The 30-byte cut removes the 12-byte IEND and 18 bytes of
    // the chunk before it.
    const std::vector<uint8_t> cases[] = {
        {},
        long_text,  // a chunk longer than the file
        std::vector<uint8_t>(good.begin(), good.begin() + 7),
        std::vector<uint8_t>(good.begin(), good.begin() + 40),
        std::vector<uint8_t>(good.begin(), good.end() - 30),
        bad_crc,
        bad_data,
        huge,
        std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        // Exactly one error is expected for each file, whichever check catches it.
        EXPECT_FALSE(img_decode(image, "bad.png", bytes, &log)) << bytes.size();
        EXPECT_TRUE(img_same(image, before));
        EXPECT_EQ(log.error_count, 1) << log.all();
    }
}
