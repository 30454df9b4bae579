/*
 * Checks the exact text thumbnail_write produces, how thumbnail_read treats well-formed and
 * damaged blocks, and round trips through inic_parse. Expected blocks are assembled by hand with
 * block, and decode paints into an image first filled with marker {1, 2, 3}, so a red value of 1
 * marks a pixel that no row reached.
 */
#include "foundation/image/thumbnail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/inic/inic_parser.h"
#include "testing/temp_folder.h"

namespace {

img_c rgb_image(int32_t w, int32_t h, const std::vector<rgb8_t>& pixels) {
    img_c image(w, h, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    std::memcpy(image.buffer, pixels.data(), pixels.size() * 3);
    return image;
}

img_c filled(int32_t w, int32_t h, rgb8_t colour) { return rgb_image(w, h, std::vector<rgb8_t>(size_t(w * h), colour)); }

std::string block_of(const img_c& image) {
    return captured_file_output([&](std::FILE* file) { thumbnail_write(file, image); });
}

// Each pal argument carries the count and the quoted entries; hex lines are numbered by position,
// a number the reader never consults.
std::string block(const std::string& pal0, const std::string& pal1, const std::string& pal2,
                  const std::vector<std::string>& rows) {
    std::string text = "\tditherDef\n\t{\n\t\tpal 0 " + pal0 + "\n\t\tpal 1 " + pal1 + "\n\t\tpal 2 " + pal2 + "\n";
    for (size_t r = 0; r < rows.size(); ++r) text += "\t\thex " + std::to_string(r) + " \"" + rows[r] + "\"\n";
    return text + "\t}\n";
}

// Decodes inic text holding a ditherDef into an image of the given size,
// first filled with a marker colour.
img_c decode(const std::string& text, int32_t w, int32_t h) {
    inic_group_c group;
    EXPECT_EQ(inic_parse(&group, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                         nullptr),
              0)
        << text;
    img_c image = filled(w, h, {1, 2, 3});
    thumbnail_read(group, &image);
    return image;
}

// Widening to int makes failures print numbers instead of characters.
std::vector<int> pixels_of(const img_c& image) {
    return std::vector<int>(image.buffer, image.buffer + image.w() * image.h() * 3);
}

const rgb8_t marker = {1, 2, 3};

}  // namespace

TEST(ThumbnailWrite, OneColourRowsAsRunsOrSingleCodes) {
    const rgb8_t colour = {10, 20, 254};
    struct case_t {
        int32_t width;
        const char* row;
    };
    // Colour (10, 20, 254) is entry 0, written 0A, 14, FE. Widths below 4 give single codes; 300
    // gives a run of 255 and one of 45, which is 2D.
    const case_t cases[] = {
        {3, "000000"},
        {4, "FF0400"},
        {255, "FFFF00"},
        {258, "FFFF00000000"},  // runs stop at 255
        {300, "FFFF00FF2D00"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(block_of(filled(c.width, 1, colour)),
                  "\tditherDef\n\t{\n\t\tpal 0 1 \"0A\"\n\t\tpal 1 1 \"14\"\n\t\tpal 2 1 \"FE\"\n\t\thex 0 \"" +
                      std::string(c.row) + "\"\n\t}\n")
            << c.width;
}

TEST(ThumbnailWrite, BottomRowFirstAndNearColoursShareTheFirstEntry) {
    // Top row: one red, then two colours within 3 of (10, 20, 30) and one 4
    // away; bottom row: that base colour, then blue.
    const std::vector<rgb8_t> pixels = {
        {200, 0, 0}, {13, 17, 33}, {7, 23, 27}, {14, 20, 30},  //
        {10, 20, 30}, {0, 0, 200}, {0, 0, 200}, {0, 0, 200},
    };
    // Bottom row first: (10, 20, 30) is entry 0 and blue is entry 1. In the top row red becomes
    // entry 2, the next two differ by 3 per channel and join entry 0, and (14, 20, 30) differs by
    // 4 in red, which is not below 4, so it becomes entry 3.
    EXPECT_EQ(block_of(rgb_image(4, 2, pixels)),
              block("4 \"0A00C80E\"", "4 \"14000014\"", "4 \"1EC8001E\"", {"00010101", "02000003"}));
}

// 256 colours 4 apart overflow the palette at tolerance 4; at 5 each colour
// joins the first entry within 4, so 64 entries suffice.
TEST(ThumbnailWrite, ToleranceGrowsUntilThePaletteFits) {
    std::vector<rgb8_t> pixels;
    // Pixel i has red 4 × (i % 64) and green 4 × (i / 64): 64 reds on each of four greens.
    for (int i = 0; i < 256; ++i) pixels.push_back({uint8_t(4 * (i % 64)), uint8_t(4 * (i / 64)), 7});
    std::string reds, greens, blues, row;
    for (int j = 0; j < 64; ++j) {
        reds += std::string(1, "0123456789ABCDEF"[(j % 32) * 8 / 16]) + "0123456789ABCDEF"[(j % 32) * 8 % 16];
        greens += j < 32 ? "00" : "08";
        blues += "07";
    }
    for (int i = 0; i < 256; ++i) {
        // At tolerance 5, red 4k joins red 8(k/2), and greens 4 and 12 join 0 and 8, so pixel i
        // maps to (i % 64) / 2, plus 32 once green reaches 8.
        int index = (i % 64) / 2 + (i >= 128 ? 32 : 0);
        row += std::string(1, "0123456789ABCDEF"[index / 16]) + "0123456789ABCDEF"[index % 16];
    }
    EXPECT_EQ(block_of(rgb_image(256, 1, pixels)),
              block("64 \"" + reds + "\"", "64 \"" + greens + "\"", "64 \"" + blues + "\"", {row}));
}

TEST(ThumbnailWrite, OnlyRgb8IsWritten) {
    img_c grey(2, 2, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    // A non-RGB8 image and one with no buffer both write nothing.
    EXPECT_EQ(block_of(grey), "");
    EXPECT_EQ(block_of(img_c()), "");
}

TEST(Thumbnail, RoundTripKeepsPixelsAndOrientation) {
    std::vector<rgb8_t> pixels;
    // Reds 7 apart keep every colour its own entry at tolerance 4, so the round trip is exact.
    for (int i = 0; i < 7 * 5; ++i) pixels.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i % 3 * 100)});
    pixels[3] = pixels[4] = pixels[5] = pixels[6] = pixels[7] = pixels[2];  // a run across rows
    // Runs are encoded per row, so pixels 2 to 6 become one run of 5 and pixel 7 a single code in
    // the next row.
    img_c image = rgb_image(7, 5, pixels);
    // Wrapping the block in materialDef puts it one level below root, which the second read relies
    // on.
    std::string text = "materialDef\n{\n" + block_of(image) + "}\n";
    inic_group_c root;
    ASSERT_EQ(inic_parse(&root, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), nullptr),
              0);
    img_c read = filled(7, 5, marker);
    thumbnail_read(*root.get_group("materialDef", 0), &read);
    EXPECT_EQ(pixels_of(read), pixels_of(image));
    // Not searched deeper than the given group's own statements.
    img_c untouched = filled(7, 5, marker);
    thumbnail_read(root, &untouched);
    EXPECT_EQ(pixels_of(untouched), pixels_of(filled(7, 5, marker)));
}

// Rows cut to the inic text limit still read back: the pixels they no
// longer reach keep their colour.
TEST(Thumbnail, RowsStayWithinTheTextLimit) {
    std::vector<rgb8_t> pixels;
    for (int i = 0; i < 600; ++i) pixels.push_back(i % 2 ? rgb8_t{0, 0, 0} : rgb8_t{255, 255, 255});
    // Alternating black and white never form runs, so each pixel is a two-digit code and the row
    // is cut after 511 of them.
    std::string text = block_of(rgb_image(600, 1, pixels));
    img_c read = decode(text, 600, 1);
    const int kept = 1023 / 2;
    EXPECT_EQ(std::memcmp(read.buffer, pixels.data(), kept * 3), 0);
    for (int x = kept; x < 600; ++x) EXPECT_EQ(read.buffer[x * 3], 1) << x;
}

TEST(ThumbnailRead, RowsPaintWhatTheyCover) {
    const std::string pal0 = "3 \"0A141E\"", pal1 = "3 \"000000\"", pal2 = "3 \"FFFFFF\"";
    struct case_t {
        const char* what;
        std::vector<std::string> rows;  // bottom row first
        std::vector<int> reds;          // top row first; 1 = untouched
    };
    // Entries 0 to 2 have reds 10, 20 and 30. FFFF02 is clipped to 4 pixels of red 30; an index
    // past the palette, such as 05 or FE, paints red 0 from the zeroed entries; a cut run or a
    // broken code such as 0G stops its row where it breaks.
    const case_t cases[] = {
        {"both rows", {"FF0400", "00010201"}, {10, 20, 30, 20, 10, 10, 10, 10}},
        {"a missing row", {"FF0401"}, {1, 1, 1, 1, 20, 20, 20, 20}},
        {"a short row", {"01", "0201"}, {30, 20, 1, 1, 20, 1, 1, 1}},
        {"a run past the width", {"FFFF02", "FF0200FF0901"}, {10, 10, 20, 20, 30, 30, 30, 30}},
        {"an index past the palette", {"0507", "FE"}, {0, 1, 1, 1, 0, 0, 1, 1}},
        {"lower-case digits", {"ff0402", "0a"}, {0, 1, 1, 1, 30, 30, 30, 30}},
        {"a cut run", {"01FF04", "02FF"}, {30, 1, 1, 1, 20, 1, 1, 1}},
        {"a broken code", {"010G02", "0"}, {1, 1, 1, 1, 20, 1, 1, 1}},
    };
    for (const case_t& c : cases) {
        img_c image = decode(block(pal0, pal1, pal2, c.rows), 4, 2);
        std::vector<int> reds;
        for (int i = 0; i < 8; ++i) reds.push_back(image.buffer[i * 3]);
        EXPECT_EQ(reds, c.reds) << c.what;
    }
}

TEST(ThumbnailRead, AnIncompletePalettePaintsNothing) {
    const std::string good = "2 \"0A14\"";
    struct case_t {
        const char* what;
        std::string text;
        bool painted;
    };
    // A block is refused when a pal line is missing, its count is outside 0 to 255 or not a
    // number, or its entries are too few or not valid hex. In every accepted case row 01 paints
    // entry 1, whose red is never 1.
    const case_t cases[] = {
        {"a good block", block(good, good, good, {"01"}), true},
        {"a count written as a float", block("2.9 \"0A14\"", good, good, {"01"}), true},
        {"255 entries", block("255 \"" + std::string(510, 'A') + "\"", good, good, {"01"}), true},
        {"no ditherDef", "otherDef\n{\n\thex 0 \"01\"\n}\n", false},
        {"two pal lines", "ditherDef\n{\n\tpal 0 " + good + "\n\tpal 1 " + good + "\n\thex 0 \"01\"\n}\n", false},
        {"256 entries", block("256 \"" + std::string(512, 'A') + "\"", good, good, {"01"}), false},
        {"a negative count", block("-1 \"0A\"", good, good, {"01"}), false},
        {"a count too big for an int", block("3000000000.0 \"0A\"", good, good, {"01"}), false},
        {"fewer entries than the count", block("3 \"0A14\"", good, good, {"01"}), false},
        {"a bad digit", block("2 \"0A1X\"", good, good, {"01"}), false},
        {"a count that is text", block("\"2\" \"0A14\"", good, good, {"01"}), false},
        {"no palette text", block("2", good, good, {"01"}), false},
        {"entries as a number", block("2 14", good, good, {"01"}), false},
    };
    for (const case_t& c : cases) {
        img_c image = decode(c.text, 1, 1);
        EXPECT_EQ(image.buffer[0] != 1, c.painted) << c.what;
    }
}

TEST(ThumbnailRead, OnlyRgb8IsPainted) {
    std::string text = block("1 \"0A\"", "1 \"0A\"", "1 \"0A\"", {"00"});
    inic_group_c group;
    ASSERT_EQ(inic_parse(&group, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), nullptr),
              0);
    img_c grey(1, 1, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    thumbnail_read(group, &grey);
    // The format check comes before any painting, so the R8 byte keeps its value.
    EXPECT_EQ(grey.buffer[0], 0);
    img_c empty;
    thumbnail_read(group, &empty);
    EXPECT_EQ(empty.buffer, nullptr);
}
