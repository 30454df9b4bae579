/*
 * Checks the RGBE codec through img_c save and load and through img_decode: narrow images (widths
 * 4 and 5 here) are written flat, wider ones (8, 16, 300) run-length coded, values round-trip
 * within the precision of a shared exponent, headers from other writers are read, rows can switch
 * from coded to flat, and malformed files are refused. Expected bytes are a fixed header plus the
 * line "-Y h +X w", then either four bytes per pixel (three mantissas, one exponent) or, per coded
 * row, the mark 2, 2, the width as two big-endian bytes, and the red, green, blue and exponent
 * streams in turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_pixel.h"
#include "foundation/image/img_test_util.h"

namespace {

// Every written file starts with this text; the resolution line follows it, with -Y before +X
// because rows are stored top first.
const std::string header_text = "#?Quorvane\nFORMAT=32-bit_rle_rgbe\n\n";

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// One RGB32F row whose red bytes are the given ones (exponent 128), green
// and blue zero.
img_c red_row(const std::vector<uint8_t>& red) {
    img_c image(int32_t(red.size()), 1, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    float* p = reinterpret_cast<float*>(image.buffer);
    // Red i/256 with exponent 128 stores mantissa i exactly: 200 becomes 0.78125, which lies in
    // [0.5, 1), so the shared exponent is 128 and the red byte is 200.
    for (size_t i = 0; i < red.size(); i++) p[3 * i] = red[i] / 256.0f;
    return image;
}

}  // namespace

using ImgHdr = ImageFiles;

TEST_F(ImgHdr, NarrowImagesAreFlat) {
    img_c image(4, 2, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    float* p = reinterpret_cast<float*>(image.buffer);
    // 1.0 is 0.5 × 2, hence mantissa 0.5 × 256 = 128 and exponent 128 + 1 = 129; p[4] is the green
    // of the second pixel and p[23] the blue of the last.
    p[0] = 1.0f;          // (128, 0, 0, 129)
    p[4] = 0.5f;          // green (0, 128, 0, 128)
    p[23] = -3.0f;        // negative counts as 0
    ASSERT_TRUE(image.save(path("f.hdr").c_str(), 0));
    std::vector<uint8_t> bytes = img_file_bytes(path("f.hdr"));
    std::string header = header_text + "-Y 2 +X 4\n";
    // Eight pixels of four bytes each with no row mark, because flat rows have none: 8 × 4 = 32.
    ASSERT_EQ(bytes.size(), header.size() + 32);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(header.size())), header);
    const uint8_t first[8] = {128, 0, 0, 129, 0, 128, 0, 128};
    EXPECT_EQ(std::memcmp(bytes.data() + header.size(), first, 8), 0);
    // Every remaining pixel is zero, including the one whose only value was negative.
    for (size_t i = header.size() + 8; i < bytes.size(); i++) EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(ImgHdr, RowsAreRunLengthCoded) {
    img_c constant = red_row(std::vector<uint8_t>(16, 200));
    ASSERT_TRUE(constant.save(path("c.hdr").c_str(), 0));
    // A constant row of 16 makes each of the four streams one run packet, 128 + 16 = 144, followed
    // by its value; the exponent stream repeats 128 because every red lies in [0.5, 1).
    std::vector<uint8_t> expected = bytes_of(header_text + "-Y 1 +X 16\n") +
                                    std::vector<uint8_t>{2, 2, 0, 16, 144, 200, 144, 0, 144, 0, 144, 128};
    EXPECT_EQ(img_file_bytes(path("c.hdr")), expected);

    struct case_t {
        std::vector<uint8_t> red, coded;
    };
    // In the last case neither the three 131s nor the two 133s become run packets: the whole row
    // is one literal of count 8.
    const case_t cases[] = {
        // A two-byte run just before a long run is written as a run.
        {{200, 200, 130, 130, 130, 130, 130, 130}, {130, 200, 134, 130}},
        // Otherwise the bytes before the long run are literal.
        {{200, 200, 210, 130, 130, 130, 130, 130}, {3, 200, 200, 210, 133, 130}},
        {{1 + 128, 2 + 128, 3 + 128, 3 + 128, 3 + 128, 4 + 128, 5 + 128, 5 + 128},
         {8, 129, 130, 131, 131, 131, 132, 133, 133}},
    };
    for (const case_t& c : cases) {
        img_c image = red_row(c.red);
        ASSERT_TRUE(image.save(path("r.hdr").c_str(), 0));
        // After the mark 2, 2, 0, 8 comes red as given, then green and blue as runs of eight zeros
        // (128 + 8 = 136, 0) and the exponent as a run of eight 128s.
        std::vector<uint8_t> row = std::vector<uint8_t>{2, 2, 0, 8} + c.coded +
                                   std::vector<uint8_t>{136, 0, 136, 0, 136, 128};
        EXPECT_EQ(img_file_bytes(path("r.hdr")), bytes_of(header_text + "-Y 1 +X 8\n") + row);
    }
}

TEST_F(ImgHdr, RoundTripsWithinTheSharedExponent) {
    // The pattern has three rows; width 5 goes out flat and 300 coded.
    for (int32_t width : {5, 300}) {  // flat, and coded with literal packets of 128
        img_c image = img_float_pattern(width, 3, OZMSDK_IMG_FORMAT_RGB32F);
        ASSERT_TRUE(image.save(path("t.hdr").c_str(), 0));
        img_c back;
        ASSERT_TRUE(back.load(path("t.hdr").c_str()));
        ASSERT_EQ(back.format, OZMSDK_IMG_FORMAT_RGB32F);
        ASSERT_EQ(back.width, width);
        const float* a = reinterpret_cast<const float*>(image.buffer);
        const float* b = reinterpret_cast<const float*>(back.buffer);
        for (int i = 0; i < width * 3; i += 3) {
            // Mantissas are eight bits scaled by the exponent e of the largest channel m; each
            // step is 2^(e−8) while m ≥ 2^(e−1), so the error stays within m/128.
            float m = std::fmax(a[i], std::fmax(a[i + 1], a[i + 2]));
            for (int k = 0; k < 3; k++) ASSERT_NEAR(b[i + k], a[i + k], m / 128.0f) << i;
        }
    }
}

TEST(ImgHdrRead, HeadersOfOtherWriters) {
    // Exponent 129 scales a mantissa by 2^(129−128−8) = 1/128: 128 → 1.0, 64 → 0.5, 32 → 0.25.
    std::vector<uint8_t> pixel = {128, 64, 32, 129};
    // The comment, GAMMA and EXPOSURE lines are accepted and, as the checks below show, change no
    // value.
    std::vector<uint8_t> file = bytes_of("#?RADIANCE\n# made elsewhere\nGAMMA=2.2\nEXPOSURE=0.5\n"
                                         "FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + pixel;
    img_c image;
    ASSERT_TRUE(img_decode(image, "o.hdr", file));
    const float* p = reinterpret_cast<const float*>(image.buffer);
    EXPECT_EQ(p[0], 1.0f);  // neither gamma nor exposure applied
    EXPECT_EQ(p[1], 0.5f);
    EXPECT_EQ(p[2], 0.25f);

    // No "#?" line: the first line is a header line like any other.
    ASSERT_TRUE(img_decode(image, "n.hdr", bytes_of("FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + pixel));
}

TEST(ImgHdrRead, RowsThatTurnFlat) {
    // Width 8: the first row is coded, the second starts with a pixel that
    // is not a row mark, so it and everything after are flat.
    std::vector<uint8_t> file = bytes_of(header_text + "-Y 2 +X 8\n") +
                                std::vector<uint8_t>{2, 2, 0, 8, 136, 128, 136, 0, 136, 0, 136, 129};
    // Eight flat pixels of green mantissa 128 with exponent 129 follow; the coded row before them
    // sets red to the same 1.0 in all eight pixels.
    for (int i = 0; i < 8; i++) file = file + std::vector<uint8_t>{0, 128, 0, 129};
    img_c image;
    ASSERT_TRUE(img_decode(image, "f.hdr", file));
    const float* p = reinterpret_cast<const float*>(image.buffer);
    EXPECT_EQ(p[0], 1.0f);
    // Rows hold 24 floats: p[25] is the green of the second row's first pixel and p[46] the green
    // of its last.
    EXPECT_EQ(p[24 + 1], 1.0f);
    EXPECT_EQ(p[47 - 1], 1.0f);
}

TEST(ImgHdrRead, BadFilesFailAndLeaveTheImage) {
    std::vector<uint8_t> coded_header = bytes_of(header_text + "-Y 1 +X 8\n");
    // The coded cases declare width 8, so a row mark of 9, a packet count of 0, a run of 9 (137),
    // a literal of 9 or a row that stops mid-stream each breaks the row; 7 flat bytes fall one
    // short of the 8 that two pixels need.
    const std::vector<uint8_t> cases[] = {
        {},
        bytes_of("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"),                          // header never ends
        bytes_of("#?RADIANCE\n\n-Y 1 +X 1\n") + std::vector<uint8_t>(4, 1),        // no format line
        bytes_of("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n") + std::vector<uint8_t>(4, 1),
        bytes_of(header_text + "+Y 1 +X 1\n") + std::vector<uint8_t>(4, 1),       // other orientation
        bytes_of(header_text + "-Y 0 +X 1\n"),
        bytes_of(header_text + "-Y 99999999999 +X 1\n") + std::vector<uint8_t>(4, 1),  // past int32
        bytes_of(header_text + "-Y 1 +X 2\n") + std::vector<uint8_t>(7, 1),        // flat, short
        bytes_of(header_text + "-Y 100000 +X 100000\n") + std::vector<uint8_t>(64, 1),
        coded_header + std::vector<uint8_t>{2, 2, 0, 9, 136, 1, 136, 1, 136, 1, 136, 1},  // row mark of width 9
        coded_header + std::vector<uint8_t>{2, 2, 0, 8, 0, 1, 136, 1, 136, 1, 136, 1},    // count 0
        coded_header + std::vector<uint8_t>{2, 2, 0, 8, 137, 1, 136, 1, 136, 1, 136, 1},  // run past the row
        coded_header + std::vector<uint8_t>{2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 136, 1},  // literal past it
        coded_header + std::vector<uint8_t>{2, 2, 0, 8, 136, 1, 136, 1, 136},              // cut off
    };
    // Each malformed file must fail with exactly one logged error and leave untouched the RGB8
    // image it was given.
    for (const std::vector<uint8_t>& bytes : cases) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        EXPECT_FALSE(img_decode(image, "bad.hdr", bytes, &log)) << std::string(bytes.begin(), bytes.end());
        EXPECT_TRUE(img_same(image, before));
        EXPECT_EQ(log.error_count, 1) << log.all();
    }
}
