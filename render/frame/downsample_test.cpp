/*
 * Tests downsample_band through a fixture that builds a full-storage frame, fills its develop
 * buffer from a function and points a record at it and a matching image over every stored row. The
 * fixture's pixel reads an output pixel back as floats in the image format's own scale. The tests
 * check block averages across formats and factors, clamping at full scale for integer formats, and
 * that only the band's rows and the image's pixels are written.
 */
#include "render/frame/downsample.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A frame of output size width x height supersampled s times, its develop
// buffer filled by value(x, y), and a record covering output rows first to end.
struct downsample_fixture_t {
    frame_c frame;
    img_c image;
    develop_worker_t record{};

    // The frame is created from the output size, so it stores each side raised to a multiple of 4
    // and times s. At width 4 and s = 3 that is 12 columns.
    template <typename Value>
    downsample_fixture_t(int32_t width, int32_t height, int32_t s, int32_t format, Value value) {
        frame.create(FRAME_STORAGE_FULL, width, height, s, nullptr);
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) frame.develop_buffer()->set_packed(x, y, value(x, y));
        image.create(width, height, format);
        record.frame = &frame;
        record.image = &image;
        record.first_row = 0;
        // The end row is the frame's stored height, so every block row is covered.
        record.end_row = frame.height();
    }

    // The 8-bit layout is 3 bytes a pixel, blue first, so its bytes come back reversed. 16-bit is
    // 6 bytes a pixel, and anything else is read as three floats in 12 bytes.
    color3_t pixel(int32_t x, int32_t y) const {
        const size_t index = size_t(y) * image.w() + x;
        if (image.format == OZMSDK_IMG_FORMAT_RGB8) {
            const uint8_t* p = image.buf() + index * 3;
            return {float(p[2]), float(p[1]), float(p[0])};
        }
        if (image.format == OZMSDK_IMG_FORMAT_RGB16) {
            uint16_t v[3];
            std::memcpy(v, image.buf() + index * 6, sizeof v);
            return {float(v[0]), float(v[1]), float(v[2])};
        }
        color3_t c;
        std::memcpy(c.v, image.buf() + index * 12, sizeof c.v);
        return c;
    }
};

}  // namespace

// Each block's average, in each format's scale: 8-bit stored blue first.
TEST(Downsample, AveragesEachBlockIntoOneOutputPixel) {
    const struct {
        int32_t s, format;
        float scale;
    } cases[] = {{2, OZMSDK_IMG_FORMAT_RGB8, 255.0f},     {3, OZMSDK_IMG_FORMAT_RGB8, 255.0f},
                 {2, OZMSDK_IMG_FORMAT_RGB16, 65535.0f},  {3, OZMSDK_IMG_FORMAT_RGB16, 65535.0f},
                 {2, OZMSDK_IMG_FORMAT_RGB32F, 1.0f},     {4, OZMSDK_IMG_FORMAT_RGB32F, 1.0f}};
    for (const auto& c : cases) {
        // Red rises along x, green along y, blue is flat, all inside [0, 1].
        auto value = [](int32_t x, int32_t y) { return color3_t{x / 64.0f, y / 64.0f, 0.25f}; };
        downsample_fixture_t f(4, 4, c.s, c.format, value);
        downsample_band(f.record);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // Block x spans columns x*s up to x*s+s-1, so its red averages (x*s + (s-1)/2)/64.
                // At s = 3 and x = 1 that is 4/64 = 0.0625, about 15.9 in 8-bit.
                const float mean = (c.s - 1) / 2.0f;
                const color3_t expected{(x * c.s + mean) / 64.0f * c.scale, (y * c.s + mean) / 64.0f * c.scale,
                                        0.25f * c.scale};
                const color3_t got = f.pixel(x, y);
                // Float images must match within 1e-3. Integer ones may be off by one step plus
                // 0.2% of the value.
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[i], expected[i], c.scale == 1.0f ? 1e-3f : 1.0f + expected[i] * 2e-3f)
                        << "s " << c.s << " format " << c.format << " at " << x << "," << y << " component " << i;
            }
    }
}

TEST(Downsample, ClampsSixteenBitAndEightBitAtFullScale) {
    auto bright = [](int32_t x, int32_t) { return color3_t{x == 0 ? 3.0f : 0.5f, 1.0f, 0.0f}; };
    for (int32_t format : {OZMSDK_IMG_FORMAT_RGB16, OZMSDK_IMG_FORMAT_RGB8}) {
        // The 2 x 2 output at s = 2 stores 8 x 8, and the image caps it at 2 blocks a row.
        downsample_fixture_t f(2, 2, 2, format, bright);
        downsample_band(f.record);
        const float full = format == OZMSDK_IMG_FORMAT_RGB16 ? 65535.0f : 255.0f;
        // Block 0 averages 3 and 0.5 down to 1.75: clamped.
        EXPECT_EQ(f.pixel(0, 0)[0], full);
        EXPECT_EQ(f.pixel(0, 0)[1], full);
        EXPECT_EQ(f.pixel(0, 0)[2], 0.0f);
        // Block 1 takes columns 2 and 3, where red is 0.5 throughout, so it lands at half scale.
        EXPECT_NEAR(f.pixel(1, 1)[0], full / 2, 1.0f);
    }
    // Float images keep values above 1.
    downsample_fixture_t f(2, 2, 2, OZMSDK_IMG_FORMAT_RGB32F, bright);
    downsample_band(f.record);
    EXPECT_NEAR(f.pixel(0, 0)[0], 1.75f, 2e-3f);
}

TEST(Downsample, WritesOnlyTheBandsRowsAndThePixelsInsideTheImage) {
    downsample_fixture_t f(4, 4, 2, OZMSDK_IMG_FORMAT_RGB8, [](int32_t, int32_t) { return color3_t{1, 1, 1}; });
    // Rows 2 to 5 at s = 2 start blocks at rows 2 and 4, so only output rows 1 and 2 are written
    // and the rest stay 0.
    f.record.first_row = 2;
    f.record.end_row = 6;
    downsample_band(f.record);
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(f.pixel(0, y)[0], y == 1 || y == 2 ? 255.0f : 0.0f) << y;

    // A smaller image takes what fits and nothing beyond it.
    img_c small(3, 2, OZMSDK_IMG_FORMAT_RGB16, 1, 1, nullptr);
    f.record.image = &small;
    f.record.first_row = 0;
    // The frame stores 8 x 8, enough for 4 x 4 output. The row break and the column cap keep the
    // writes to the 3 x 2 pixels, 18 components in all.
    f.record.end_row = 8;
    downsample_band(f.record);
    for (int32_t i = 0; i < 3 * 2 * 3; ++i) EXPECT_EQ(reinterpret_cast<const uint16_t*>(small.buf())[i], 65535);
}
