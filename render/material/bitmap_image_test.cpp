/*
 * Tests the placeholder's squares, the wrapping and row flip of u and v, bilinear blending across
 * the wrap, the decoding of each accepted format in each mode, and file loads in a temporary
 * folder. The file loads cover normalised floats, unusable files, an empty path and the default
 * log. image_of builds images in memory from raw channel values; lookup calls bitmap_lookup with
 * defaults.
 */
#include "render/material/bitmap_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/material/procedural_testing.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// A width x height image of the format whose channel values are given
// pixel by pixel, row by row.
template <class T>
img_c image_of(int32_t width, int32_t height, int32_t format, const std::vector<T>& channels) {
    img_c image(width, height, format, 1, 1, nullptr);
    // Flags a channel list whose byte count does not match the image.
    EXPECT_EQ(channels.size() * sizeof(T), size_t(image.byte_size(0, 1)));
    std::memcpy(image.buffer, channels.data(), channels.size() * sizeof(T));
    return image;
}

color3_t lookup(const img_c& image, double u, double v, int32_t mode = BITMAP_MODE_RGB, bool nearest = false,
                bool scalar = false) {
    // Starting at -1 shows up any lookup that leaves out untouched.
    color3_t out{{-1, -1, -1}};
    bitmap_lookup(image, u, v, mode, nearest, scalar, out);
    return out;
}

}  // namespace

TEST(BitmapImage, PlaceholderIsAnOrangeAndNearBlackCheckerboard) {
    img_c image;
    bitmap_make_placeholder(image);
    ASSERT_EQ(image.w(), 64);
    ASSERT_EQ(image.h(), 64);
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    auto rgb = [&image](int32_t x, int32_t y) {
        const uint8_t* p = image.pixel_at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> orange{243, 151, 28}, dark{16, 16, 16};
    // Squares are 16 pixels: (0,0) and (15,15) share the first orange square, (16,0) and (0,16)
    // are its dark neighbours, and (63,63) lies in square 3 both ways, orange again.
    EXPECT_EQ(rgb(0, 0), orange);
    EXPECT_EQ(rgb(15, 15), orange);
    EXPECT_EQ(rgb(16, 0), dark);
    EXPECT_EQ(rgb(0, 16), dark);
    EXPECT_EQ(rgb(17, 17), orange);
    EXPECT_EQ(rgb(63, 0), dark);
    EXPECT_EQ(rgb(63, 63), orange);
}

TEST(BitmapImage, AddressesWrapAroundInBothDirections) {
    // Four columns 0, 40, 80, 120; then four rows likewise.
    const img_c row = image_of<uint8_t>(4, 1, OZMSDK_IMG_FORMAT_R8, {0, 40, 80, 120});
    const img_c column = image_of<uint8_t>(1, 4, OZMSDK_IMG_FORMAT_R8, {0, 40, 80, 120});
    struct case_t {
        double u;
        int column;
    } columns[] = {{-0.25, 3}, {1.0, 0}, {0.0, 0}, {0.3, 1}, {-1.0, 0}, {-0.01, 3}, {2.6, 2}, {1e12, 0}};
    for (const case_t& c : columns)
        EXPECT_FLOAT_EQ(lookup(row, c.u, 0.5, BITMAP_MODE_RGB, true)[0], c.column * 40 / 255.0f) << c.u;
    // v grows toward row 0: the first row lies just below v = 1.
    struct case_t2 {
        double v;
        int row;
    } rows[] = {{0.9, 0}, {1.0, 0}, {0.0, 0}, {0.1, 3}, {0.6, 1}, {-0.1, 0}, {1.1, 3}};
    for (const case_t2& c : rows)
        EXPECT_FLOAT_EQ(lookup(column, 0.5, c.v, BITMAP_MODE_RGB, true)[0], c.row * 40 / 255.0f) << c.v;
}

TEST(BitmapImage, BilinearBlendsTheFourNeighboursAcrossTheWrap) {
    const img_c row = image_of<uint8_t>(4, 1, OZMSDK_IMG_FORMAT_R8, {0, 40, 80, 120});
    EXPECT_FLOAT_EQ(lookup(row, 0.125, 0.5)[0], 20 / 255.0f) << "x = 0.5 blends columns 0 and 1 equally";
    EXPECT_FLOAT_EQ(lookup(row, 0.25, 0.5)[0], 40 / 255.0f) << "pixel centres on whole coordinates";
    EXPECT_FLOAT_EQ(lookup(row, 0.875, 0.5)[0], 60 / 255.0f) << "column 3 blends with column 0";
    EXPECT_FLOAT_EQ(lookup(row, -0.125, 0.5)[0], 60 / 255.0f);

    // 2 x 2: rows (0, 100) and (200, 40); x = 0.25, y = 0.5 (v = 0.75).
    const img_c square = image_of<uint8_t>(2, 2, OZMSDK_IMG_FORMAT_R8, {0, 100, 200, 40});
    // x = 0.25 and y = 2 - 1.5 = 0.5 put the sample in cell (0,0), with column weights 0.75 and
    // 0.25 and row weights 0.5 each. The lower row holds 200 and 40.
    const float expected = 0.75f * 0.5f * 0 + 0.75f * 0.5f * 200 + 0.25f * 0.5f * 100 + 0.25f * 0.5f * 40;
    EXPECT_NEAR(lookup(square, 0.125, 0.75)[0], expected / 255, 1e-6);
}

TEST(BitmapImage, NoInterpolationReturnsThePixelEverywhereInside) {
    const img_c image = image_of<uint8_t>(2, 2, OZMSDK_IMG_FORMAT_RGB8, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    // u from 0.5 gives x in [1, 2), column 1. v just above 0.5 gives y in [0, 1), row 0; v = 0.5
    // itself would give y = 1 and row 1.
    for (double u = 0.5; u < 1.0; u += 0.0625) {
        for (double v = 0.5001; v <= 1.0; v += 0.0625) expect_color(lookup(image, u, v, BITMAP_MODE_RGB, true), 40 / 255.0f, 50 / 255.0f, 60 / 255.0f);
    }
}

TEST(BitmapImage, DecodesEveryAcceptedFormatOnOneScale) {
    struct case_t {
        img_c image;
        float r, g, b, a;  // 0..1
    };
    const float s16 = 0.0038910506f / 255;
    const case_t cases[] = {
        {image_of<uint8_t>(1, 1, OZMSDK_IMG_FORMAT_R8, {51}), 0.2f, 0.2f, 0.2f, 0},
        {image_of<uint8_t>(1, 1, OZMSDK_IMG_FORMAT_RGB8, {255, 0, 51}), 1, 0, 0.2f, 0},
        {image_of<uint8_t>(1, 1, OZMSDK_IMG_FORMAT_RGBA8, {0, 255, 0, 102}), 0, 1, 0, 0.4f},
        {image_of<uint16_t>(1, 1, OZMSDK_IMG_FORMAT_R16, {1000}), 1000 * s16, 1000 * s16, 1000 * s16, 0},
        {image_of<uint16_t>(1, 1, OZMSDK_IMG_FORMAT_RGB16, {65535, 0, 32768}), 1, 0, 32768 * s16, 0},
        {image_of<uint16_t>(1, 1, OZMSDK_IMG_FORMAT_RGBA16, {0, 65535, 0, 65535}), 0, 1, 0, 1},
        {image_of<float>(1, 1, OZMSDK_IMG_FORMAT_R32F, {0.5f}), 0.5f, 0.5f, 0.5f, 0},
        {image_of<float>(1, 1, OZMSDK_IMG_FORMAT_RGB32F, {0.25f, 1.5f, 0}), 0.25f, 1.5f, 0, 0},
        {image_of<float>(1, 1, OZMSDK_IMG_FORMAT_RGBA32F, {1, 0, 0.75f, 0.125f}), 1, 0, 0.75f, 0.125f},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(img_format_name(c.image.format));
        EXPECT_TRUE(bitmap_format_accepted(c.image.format));
        expect_color(lookup(c.image, 0.3, 0.3), c.r, c.g, c.b, 1e-5f);
        expect_color(lookup(c.image, 0.3, 0.3, BITMAP_MODE_ALPHA), c.a, c.a, c.a, 1e-5f);
        expect_color(lookup(c.image, 0.3, 0.3, BITMAP_MODE_RGB, false, true), c.g, c.g, c.g, 1e-5f);
        const float y = 0.256193f * c.r + 0.678188f * c.g + 0.065619f * c.b;
        expect_color(lookup(c.image, 0.3, 0.3, BITMAP_MODE_GRAYSCALE), y, y, y, 1e-5f);
        expect_color(lookup(c.image, 0.3, 0.3, BITMAP_MODE_GRAYSCALE, false, true), c.g, c.g, c.g, 1e-5f);
        expect_color(lookup(c.image, 0.3, 0.3, BITMAP_MODE_NORMAL_MAP), c.r, c.g, c.b, 1e-5f);
    }
    for (int32_t format : {OZMSDK_IMG_FORMAT_RG8, OZMSDK_IMG_FORMAT_RGB16F, OZMSDK_IMG_FORMAT_RGBE8,
                           OZMSDK_IMG_FORMAT_RGB565, OZMSDK_IMG_FORMAT_DXT1}) {
        EXPECT_FALSE(bitmap_format_accepted(format)) << format;
    }
    // The refused image has a buffer but reads black, because read_texel has no case for its
    // format. The default image reads black because it has no buffer.
    const img_c refused(4, 4, OZMSDK_IMG_FORMAT_RG8, 1, 1, nullptr);
    expect_color(lookup(refused, 0.5, 0.5), 0, 0, 0);
    expect_color(lookup(img_c(), 0.5, 0.5), 0, 0, 0);
}

class BitmapImageFiles : public temp_folder_test {
protected:
    // Loads path with a log of its own; the lines land in log.
    bool load(const std::string& path, img_c& image, float& max_luminance) {
        // Only the lines are cleared; the counters keep running, which is why the unusable-files
        // test resets warning_count itself.
        log.lines.clear();
        return bitmap_load_image(path.c_str(), image, max_luminance, &log);
    }
    static bool is_placeholder(const img_c& image) {
        img_c placeholder;
        bitmap_make_placeholder(placeholder);
        return image.format == placeholder.format && image.w() == 64 && image.h() == 64 &&
               std::memcmp(image.buffer, placeholder.buffer, size_t(placeholder.byte_size(0, 1))) == 0;
    }

    trace_lines_c log;
};

TEST_F(BitmapImageFiles, SixteenBitPngWithAlphaSamplesItsFullValueAsOne) {
    const img_c source = image_of<uint16_t>(1, 1, OZMSDK_IMG_FORMAT_RGBA16, {65535, 0, 65535, 65535});
    ASSERT_TRUE(source.save(at("deep.png").c_str(), 0));
    img_c image;
    float max_luminance = 0;
    ASSERT_TRUE(load(at("deep.png"), image, max_luminance));
    EXPECT_EQ(image.format, OZMSDK_IMG_FORMAT_RGBA16);
    EXPECT_EQ(max_luminance, 1.0f);
    expect_color(lookup(image, 0.5, 0.5), 1, 0, 1, 1e-5f);
    expect_color(lookup(image, 0.5, 0.5, BITMAP_MODE_ALPHA), 1, 1, 1, 1e-5f);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST_F(BitmapImageFiles, FloatImagesAreDividedByTheirBrightestChannel) {
    const img_c source = image_of<float>(2, 1, OZMSDK_IMG_FORMAT_RGB32F, {8, 2, 1, 0.5f, 4, 0.25f});
    ASSERT_TRUE(source.save(at("sky.hdr").c_str(), 0));
    img_c image;
    float max_luminance = 0;
    ASSERT_TRUE(load(at("sky.hdr"), image, max_luminance));
    EXPECT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB32F);
    // The brightest channel is 8, so the pixels become (1, 0.25, 0.125) and (0.0625, 0.5,
    // 0.03125). u = 0.5 on a 2-pixel row picks column 1.
    EXPECT_NEAR(max_luminance, 8, 0.05);
    expect_color(lookup(image, 0.0, 0.5, BITMAP_MODE_RGB, true), 1, 0.25f, 0.125f, 0.01f);
    expect_color(lookup(image, 0.5, 0.5, BITMAP_MODE_RGB, true), 0.0625f, 0.5f, 0.03125f, 0.01f);

    // A float image no brighter than 1 stays as it is.
    const img_c dim = image_of<float>(1, 1, OZMSDK_IMG_FORMAT_R32F, {0.5f});
    ASSERT_TRUE(dim.save(at("dim.tif").c_str(), 0));
    ASSERT_TRUE(load(at("dim.tif"), image, max_luminance));
    EXPECT_EQ(max_luminance, 1.0f);
    expect_color(lookup(image, 0.5, 0.5), 0.5f, 0.5f, 0.5f);
}

TEST_F(BitmapImageFiles, UnusableFilesGiveThePlaceholderAndAWarning) {
    ASSERT_TRUE(image_of<uint8_t>(1, 1, OZMSDK_IMG_FORMAT_RG8, {1, 2}).save(at("two.png").c_str(), 0));
    ASSERT_TRUE(image_of<uint16_t>(1, 1, OZMSDK_IMG_FORMAT_RGB16F, {0x3C00, 0x3C00, 0x3C00}).save(at("half.tif").c_str(), 0));
    write("broken.png", "not a png");
    write("notes.txt", "hello");
    // Two formats the lookup refuses, two files the codec cannot read, a missing file, and a name
    // holding printf conversions that must appear literally in the log.
    const std::string paths[] = {at("two.png"), at("half.tif"), at("broken.png"), at("notes.txt"), at("missing.jpg"),
                                 at("100%s%n.png")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A 1 × 1 start makes the replacement by the placeholder visible.
        img_c image = image_of<uint8_t>(1, 1, OZMSDK_IMG_FORMAT_R8, {7});
        float max_luminance = 0;
        EXPECT_FALSE(load(path, image, max_luminance));
        EXPECT_TRUE(is_placeholder(image));
        EXPECT_EQ(max_luminance, 1.0f);
        EXPECT_GE(log.warning_count, 1);
        // The load turns codec errors into warnings.
        EXPECT_EQ(log.error_count, 0) << "a missing texture is no error of the load";
        EXPECT_NE(log.text().find(path), std::string::npos) << log.text();
        log.warning_count = 0;
    }
}

TEST_F(BitmapImageFiles, EmptyPathGivesThePlaceholderQuietly) {
    img_c image;
    float max_luminance = 3;
    EXPECT_FALSE(load("", image, max_luminance));
    EXPECT_TRUE(is_placeholder(image));
    EXPECT_EQ(max_luminance, 1.0f);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(BitmapImageFiles, WarningsGoToTheDefaultLogWhenNoneIsGiven) {
    trace_lines_c fallback;
    bitmap_set_default_log(&fallback);
    img_c image;
    float max_luminance = 0;
    EXPECT_FALSE(bitmap_load_image(at("gone.png").c_str(), image, max_luminance, nullptr));
    bitmap_set_default_log(nullptr);
    EXPECT_GE(fallback.warning_count, 1);
    // The default log was reset just before, so this call has nowhere to report and must still
    // fail.
    EXPECT_FALSE(bitmap_load_image(at("gone.png").c_str(), image, max_luminance, nullptr)) << "and none at all is fine";
}
