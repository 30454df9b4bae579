/*
 * Exercises the TIFF codec through img_c save and load and through img_decode on bytes in memory.
 * write_raw_tiff builds files with libtiff itself, so planar, LZW, tiled and odd sample layouts
 * reach the reader even though the codec's writer never makes them. Failing cases check the result
 * and what reached the img_trace_c log: the error count and the prefix each message carries.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_test_util.h"

namespace {

// Defaults describe a 4 by 3 uncompressed strip file of 8-bit unsigned RGB with contiguous
// samples; each case changes only the fields it tests.
struct tiff_fields_t {
    uint32_t width = 4, height = 3;
    uint16_t bits = 8, samples = 3, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
};

// Writes a file with libtiff directly; rows (or planes of rows) are given
// as stored.
void write_raw_tiff(const std::string& path, const tiff_fields_t& f, const std::vector<std::vector<uint8_t>>& rows) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.planar);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, f.format);
    // Three or more samples are tagged RGB and fewer are tagged min-is-black, so the one- and
    // two-sample cases are grey.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
    // A tiled file gets one zeroed 16 by 16 tile at the origin, which covers the whole default
    // image, and rows is ignored.
    if (f.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)), 0);
        TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0);
    } else {
        // With one row per strip, entry i is row i % height of plane i / height: in the planar 2
        // by 2 file below, entry 3 is row 1 of plane 1. Contiguous files pass height rows, so
        // their plane is always 0.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
        for (size_t i = 0; i < rows.size(); i++) {
            // TIFFWriteScanline takes a non-const buffer, hence the copy of each const row.
            std::vector<uint8_t> row = rows[i];
            TIFFWriteScanline(tif, row.data(), uint32_t(i % f.height), uint16_t(i / f.height));
        }
    }
    TIFFClose(tif);
}

}  // namespace

using ImgTiff = ImageFiles;

TEST_F(ImgTiff, EveryPlainFormatRoundTrips) {
    for (int32_t format = OZMSDK_IMG_FORMAT_R8; format <= OZMSDK_IMG_FORMAT_RGBA32F; format++) {
        img_c image = format >= OZMSDK_IMG_FORMAT_R32F ? img_float_pattern(5, 3, format) : img_pattern(5, 3, format);
        ASSERT_TRUE(image.save(path("r.tif").c_str(), 0)) << format;
        img_c back;
        // Two samples a pixel are written but never read.
        if (image.channels() == 2) {
            EXPECT_FALSE(back.load(path("r.tif").c_str())) << format;
            continue;
        }
        ASSERT_TRUE(back.load(path("r.tif").c_str())) << format;
        EXPECT_TRUE(img_same(back, image)) << format;
    }
}

TEST_F(ImgTiff, PlanarAndCompressedStrips) {
    tiff_fields_t planar;
    planar.width = 2, planar.height = 2, planar.planar = PLANARCONFIG_SEPARATE;
    // Red plane, green plane, blue plane, two rows each.
    write_raw_tiff(path("p.tiff"), planar, {{1, 2}, {3, 4}, {11, 12}, {13, 14}, {21, 22}, {23, 24}});
    img_c image;
    ASSERT_TRUE(image.load(path("p.tiff").c_str()));
    // Planar RGB must come back interleaved: pixel 0 takes 1, 11 and 21 from the first row of each
    // plane.
    const uint8_t interleaved[12] = {1, 11, 21, 2, 12, 22, 3, 13, 23, 4, 14, 24};
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_EQ(std::memcmp(image.buffer, interleaved, 12), 0);

    tiff_fields_t lzw;
    lzw.width = 64, lzw.height = 2, lzw.samples = 1, lzw.compression = COMPRESSION_LZW;
    write_raw_tiff(path("z.tif"), lzw, {std::vector<uint8_t>(64, 7), std::vector<uint8_t>(64, 9)});
    ASSERT_TRUE(image.load(path("z.tif").c_str()));
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_R8);
    EXPECT_EQ(image.buffer[0], 7);
    // Byte 127 is the last pixel of the second 64-pixel row.
    EXPECT_EQ(image.buffer[127], 9);
}

TEST_F(ImgTiff, UnsupportedFilesFailWithTheLibrarysReason) {
    struct case_t {
        tiff_fields_t fields;
        const char* why;
    };
    std::vector<case_t> cases(5);
    cases[0].fields.bits = 1, cases[0].fields.samples = 1, cases[0].why = "bilevel";
    cases[1].fields.bits = 16, cases[1].fields.format = SAMPLEFORMAT_INT, cases[1].why = "signed";
    cases[2].fields.bits = 32, cases[2].fields.format = SAMPLEFORMAT_UINT, cases[2].why = "32-bit integers";
    cases[3].fields.tiled = true, cases[3].why = "tiled";
    cases[4].fields.samples = 2, cases[4].why = "grey and alpha";
    for (const case_t& c : cases) {
        // 64 zero bytes exceed any default row here (4 pixels of 3 samples at 32 bits is 48
        // bytes).
        std::vector<std::vector<uint8_t>> rows(c.fields.height, std::vector<uint8_t>(64, 0));
        write_raw_tiff(path("u.tif"), c.fields, rows);
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        EXPECT_FALSE(image.load(path("u.tif").c_str(), &log)) << c.why;
        EXPECT_GE(log.error_count, 1) << c.why;
        // Messages about a loaded file should begin with its name and a colon.
        EXPECT_NE(log.all().find("u.tif: "), std::string::npos) << log.all();
    }
    img_c image;
    img_trace_c log;
    ASSERT_TRUE(img_pattern(8, 8, OZMSDK_IMG_FORMAT_RGBA16).save(path("t.tif").c_str(), 0));
    std::vector<uint8_t> bytes = img_file_bytes(path("t.tif"));
    // Truncated copies of a valid RGBA16 file: 300 bytes, 6 bytes, which is shorter than the
    // 8-byte TIFF header, and nothing at all. None may fill the image, so its buffer stays null.
    EXPECT_FALSE(img_decode(image, "cut.tif", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 300), &log));
    EXPECT_FALSE(img_decode(image, "cut.tif", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), &log));
    EXPECT_FALSE(img_decode(image, "cut.tif", {}, &log));
    EXPECT_EQ(image.buffer, nullptr);
    EXPECT_NE(log.all().find("TIFF: "), std::string::npos) << log.all();
}

TEST_F(ImgTiff, EachCallGetsItsOwnMessages) {
    std::vector<uint8_t> cut(64, 0);
    // A little-endian TIFF header pointing to a directory at offset 8, followed only by zeros, so
    // each decode is expected to log an error.
    std::memcpy(cut.data(), "II*\0\x08\0\0\0", 8);
    auto reader = [&](img_trace_c* log) {
        for (int i = 0; i < 40; i++) {
            img_c image;
            img_decode(image, "bad.tif", cut, log);
        }
    };
    img_trace_c a, b;
    std::thread first(reader, &a), second(reader, &b);
    first.join();
    second.join();
    // At least one error per call and equal counts in both logs mean no message landed in the
    // other thread's log.
    EXPECT_GE(a.error_count, 40);
    EXPECT_EQ(a.error_count, b.error_count);
}
