// The embedded pictures as the section decodes them: sizes, run-length
// coding and the motifs. Windows only: they are drawn by the Windows build.
#ifdef _WIN32

#include "app/viewport/viewport_art.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ozmsdk_img.h"

namespace {

struct tga_header_t {
    int32_t type, width, height, bits;
};

// The TGA file header: image type at byte 2, sizes at 12 and 14, depth at 16.
tga_header_t header_of(const uint8_t* bytes) {
    return {bytes[2], bytes[12] | bytes[13] << 8, bytes[14] | bytes[15] << 8, bytes[16]};
}

const uint8_t* pixel(ozmsdk_img_c& image, int x, int y) {
    return image.buf() + (y * image.w() + x) * image.bytes_per_pixel();
}

}  // namespace

TEST(ViewportArt, ThePicturesAreRunLengthTgaFilesOfTheirSizes) {
    const struct {
        const uint8_t* bytes;
        int32_t size;
        int32_t side, bits;
    } cases[] = {
        {viewport_compass_tga, viewport_compass_tga_size, 256, 32},
        {viewport_crosshair_tga, viewport_crosshair_tga_size, 32, 32},
        {viewport_focus_tga, viewport_focus_tga_size, 256, 24},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.size, 18);
        const tga_header_t h = header_of(c.bytes);
        EXPECT_EQ(h.type, 10);  // run-length true colour
        EXPECT_EQ(h.width, c.side);
        EXPECT_EQ(h.height, c.side);
        EXPECT_EQ(h.bits, c.bits);
        ozmsdk_img_c image;
        ASSERT_TRUE(image.load_memory("picture.tga", c.size, c.bytes));
        EXPECT_EQ(image.w(), c.side);
        EXPECT_EQ(image.h(), c.side);
        EXPECT_EQ(image.format(), c.bits == 32 ? OZMSDK_IMG_FORMAT_RGBA8 : OZMSDK_IMG_FORMAT_RGB8);
    }
}

// White marks on a transparent ground.
TEST(ViewportArt, TheCompassAndTheSightAreWhiteOnTransparent) {
    ozmsdk_img_c compass;
    ASSERT_TRUE(compass.load_memory("compass.tga", viewport_compass_tga_size, viewport_compass_tga));
    EXPECT_EQ(pixel(compass, 0, 0)[3], 0);
    EXPECT_EQ(pixel(compass, 255, 255)[3], 0);
    const uint8_t* hub = pixel(compass, 128, 128);
    EXPECT_EQ(hub[3], 255);
    EXPECT_GT(hub[0], 240);
    EXPECT_GT(hub[1], 240);
    EXPECT_GT(hub[2], 240);
    // The letter N stands above the rose.
    int32_t letter = 0;
    for (int y = 4; y < 32; ++y)
        for (int x = 112; x < 144; ++x) letter += pixel(compass, x, y)[3] > 200;
    EXPECT_GT(letter, 40);

    ozmsdk_img_c sight;
    ASSERT_TRUE(sight.load_memory("crosshair.tga", viewport_crosshair_tga_size, viewport_crosshair_tga));
    EXPECT_EQ(pixel(sight, 0, 0)[3], 0);
    EXPECT_EQ(pixel(sight, 16, 16)[3], 255);
    EXPECT_GT(pixel(sight, 16, 16)[0], 240);
}

// Two reds in 64-pixel squares, the words in white across the middle.
TEST(ViewportArt, TheFocusPlaneIsARedCheckerboardWithWhiteWords) {
    ozmsdk_img_c focus;
    ASSERT_TRUE(focus.load_memory("focus.tga", viewport_focus_tga_size, viewport_focus_tga));
    const uint8_t* light = pixel(focus, 32, 32);
    const uint8_t* dark = pixel(focus, 96, 32);
    EXPECT_GT(light[0], dark[0] + 30);
    for (const uint8_t* red : {light, dark}) {
        EXPECT_GT(red[0], 2 * red[1]);
        EXPECT_GT(red[0], 2 * red[2]);
    }
    const struct {
        int x, y;
        bool light;
    } squares[] = {{32, 224, false}, {224, 224, true}, {160, 32, true}, {224, 32, false}};
    for (const auto& s : squares) {
        const uint8_t* p = pixel(focus, s.x, s.y);
        const uint8_t* expected = s.light ? light : dark;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], expected[c]) << s.x << "," << s.y;
    }
    int32_t white = 0;
    for (int y = 88; y < 170; ++y)
        for (int x = 20; x < 236; ++x) white += pixel(focus, x, y)[1] > 220;
    EXPECT_GT(white, 500);
}

#endif  // _WIN32
