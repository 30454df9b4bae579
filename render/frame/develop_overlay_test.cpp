/*
 * Tests the overlays on small RGB8 images filled with a known byte value, reading raw pixel bytes
 * back at the coordinates the drawers compute from the lower right corner. The histogram tests
 * check the box edges, the bins chosen by weighted luminance and the clipping of small images. The
 * stamp tests check the text's rounding and cutting, the decoded font cells, the darkened band
 * with its blended glyphs, and the size limit.
 */
#include "render/frame/develop_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/frame/stamp_font.h"

namespace {

img_c filled_rgb8(int32_t width, int32_t height, uint8_t value) {
    img_c image(width, height, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    // Rows are packed here, so width * height * 3 bytes cover the whole buffer.
    std::memset(image.buf(), value, size_t(width) * height * 3);
    return image;
}

const uint8_t* at(const img_c& image, int32_t x, int32_t y) { return image.buf() + (size_t(y) * image.w() + x) * 3; }

}  // namespace

TEST(Histogram, BlackImageFillsTheFirstBarOnly) {
    const int32_t w = 80, h = 40;
    img_c image = filled_rgb8(w, h, 0);
    draw_histogram(image);
    // Every pixel is black, so bin 0 holds all of them and its bar fills its whole 16 rows, h-21
    // through h-6.
    for (int32_t y = h - 21; y <= h - 6; ++y) EXPECT_EQ(at(image, w - 53, y)[0], 255) << y;
    // Row h-22 is the top row of the darkened box and h-5 lies below the bar; halving 0 keeps both
    // at 0.
    EXPECT_EQ(at(image, w - 53, h - 22)[0], 0);
    EXPECT_EQ(at(image, w - 53, h - 5)[0], 0);
    // The other bins are empty, so their bars get no height and the bottom bar row stays black.
    for (int32_t i = 1; i < histogram_bins; ++i) EXPECT_EQ(at(image, w - 53 + i, h - 6)[0], 0) << i;
}

TEST(Histogram, DarkensItsBoxAndBinsByWeightedLuminance) {
    const int32_t w = 100, h = 50;
    img_c image = filled_rgb8(w, h, 0);
    // (b0 + 2 b1 + b2) >> 2 is 127 for the upper half (bin 23), 0 for the rest.
    for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.buf() + (size_t(y) * w + x) * 3;
            p[0] = 0, p[1] = 128, p[2] = 256 - 2;
        }
    // Only the third byte is 2 here, so (0 + 0 + 2) >> 2 puts the lower half in bin 0.
    for (int32_t y = h / 2; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image.buf()[(size_t(y) * w + x) * 3 + 2] = 2;
    draw_histogram(image);

    EXPECT_EQ(at(image, w - 53 + 23, h - 21)[1], 255);  // half the pixels: still a full bar
    EXPECT_EQ(at(image, w - 53, h - 21)[1], 255);
    for (int32_t i : {1, 22, 24, 47}) EXPECT_EQ(at(image, w - 53 + i, h - 6)[1], 0) << i;
    // Column w-54 is the box's left edge, so the byte 2 is halved to 1 there and kept at w-55.
    EXPECT_EQ(at(image, w - 55, h - 10)[2], 2);  // outside the box
    EXPECT_EQ(at(image, w - 54, h - 10)[2], 1);  // inside, halved
    // w-5 is the box's right column and h-22 its top row; w-4 and h-23 lie just outside it.
    EXPECT_EQ(at(image, w - 5, h - 22)[2], 1);
    EXPECT_EQ(at(image, w - 4, h - 22)[2], 2);
    EXPECT_EQ(at(image, w - 54, h - 23)[2], 2);
}

TEST(Histogram, TinyImagesDrawOnlyWhatIsInside) {
    // On a 3 x 2 image every box and bar coordinate is negative, so nothing is drawn.
    img_c image = filled_rgb8(3, 2, 90);
    draw_histogram(image);
    EXPECT_EQ(at(image, 0, 0)[0], 90);
    // An R8 image fails the format check before any count is taken, so its bytes stay 0.
    img_c grey(10, 10, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    draw_histogram(grey);  // not RGB8: untouched
    EXPECT_EQ(grey.buf()[99], 0);
}

TEST(StampText, FormatsTheFiguresAndOptionalParts) {
    char text[stamp_text_size];
    // Gives 3723999 ms elapsed, 250 hundredths of a pass and 12345 samples per second, which the
    // expected text shows as 01h 02m 03s, 3 passes and 123 efficiency.
    const render_stats_t stats{3723999, 250, 12345};
    format_stamp_text(text, 1920, 1080, stats, "35mm f/8 1/125s ISO 100", nullptr);
    EXPECT_STREQ(text, "1920x1080 | 01h 02m 03s | 3 passes | 123 efficiency | 35mm f/8 1/125s ISO 100");
    // 59000 ms is 59 s, 149 hundredths round down to 1 pass and 49 rounds down to 0 efficiency.
    format_stamp_text(text, 640, 480, render_stats_t{59000, 149, 49}, nullptr, "sky");
    EXPECT_STREQ(text, "640x480 | 00h 00m 59s | 1 passes | 0 efficiency | sky");
}

TEST(StampText, LongPartsAreCutToTheBuffer) {
    char text[stamp_text_size];
    // Both parts are longer than a whole stamp buffer, so each is already cut before the line is
    // built.
    const std::string camera(300, 'c'), sky(300, 's');
    format_stamp_text(text, 800, 600, render_stats_t{0, 0, 0}, camera.c_str(), sky.c_str());
    EXPECT_EQ(std::strlen(text), size_t(stamp_text_size - 1));
    // The fixed figures take 47 characters, so the camera part reaches the 255-character limit on
    // its own.
    EXPECT_EQ(std::string(text).rfind("800x600 | 00h 00m 00s | 0 passes | 0 efficiency | ccc", 0), 0u);
    EXPECT_EQ(std::string(text).find('s', 60), std::string::npos);  // the sky part did not fit
}

TEST(StampFont, DecodesCellsOfCoverage) {
    const stamp_font_t* font = stamp_font();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, stamp_font());  // decoded once
    auto ink = [&](uint8_t code) {
        int32_t sum = 0, full = 0;
        for (int32_t ky = 0; ky < stamp_font_cell; ++ky)
            for (int32_t kx = 0; kx < stamp_font_cell; ++kx) {
                sum += font->at(code, kx, ky);
                full += font->at(code, kx, ky) == 255;
            }
        return std::pair{sum, full};
    };
    EXPECT_EQ(ink(' ').first, 0);
    // Code 0 and the space have no ink; letters, digits, the bar and code 31 each have at least
    // one fully covered texel.
    EXPECT_EQ(ink(0).first, 0);
    for (uint8_t code : {uint8_t('A'), uint8_t('g'), uint8_t('0'), uint8_t('|'), uint8_t(31)}) {
        EXPECT_GT(ink(code).second, 0) << int(code);
    }
    // Glyphs keep off the column their neighbour overlaps.
    for (int32_t code = 32; code < 127; ++code)
        for (int32_t ky = 0; ky < stamp_font_cell; ++ky) EXPECT_EQ(font->at(uint8_t(code), 7, ky), 0) << code;
}

TEST(Stamp, DarkensTheBottomBandAndBlendsGlyphsTowardsWhite) {
    const int32_t w = 200, h = 150;
    img_c image = filled_rgb8(w, h, 100);
    // 200 x 150 is above the 129-pixel minimum, so the stamp is drawn.
    draw_stamp(image, "|");
    EXPECT_EQ(at(image, 0, h - 16)[0], 100);
    // Row h-15 is the top of the darkened band: 100 halved to 50, while row h-16 keeps 100.
    EXPECT_EQ(at(image, 0, h - 15)[0], 50);
    EXPECT_EQ(at(image, w - 1, h - 1)[2], 50);
    int32_t brightest = 0;
    for (int32_t ky = 0; ky < 8; ++ky)
        for (int32_t kx = 0; kx < 8; ++kx) brightest = std::max<int32_t>(brightest, at(image, 8 + kx, h - 12 + ky)[0]);
    // Somewhere in the bar's cell the coverage is full, which the blend turns into 255.
    EXPECT_EQ(brightest, 255);
    // Column 14 on the cell's top row gets no coverage from the bar, so it keeps the darkened 50.
    EXPECT_EQ(at(image, 8 + 6, h - 12)[0], 50);  // beside the bar
}

TEST(Stamp, TextRunsOutAtTheRightEdgeAndSmallImagesAreLeftAlone) {
    img_c image = filled_rgb8(129, 129, 0);
    // 255 characters would need 1538 pixels; only 21 start inside the 129 columns.
    const std::string text(255, 'W');
    draw_stamp(image, text.c_str());
    int32_t lit = 0;
    // Row h-8 crosses the glyphs, so more than 20 lit pixels show that several characters were
    // drawn up to the edge.
    for (int32_t x = 0; x < 129; ++x) lit += at(image, x, 129 - 8)[0] > 0;
    EXPECT_GT(lit, 20);

    // 128 is one short of the minimum width, so even the band stays undarkened.
    img_c small = filled_rgb8(128, 200, 100);
    draw_stamp(small, "x");
    EXPECT_EQ(at(small, 0, 199)[0], 100);
}
