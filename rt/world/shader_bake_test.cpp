#include "rt/world/shader_bake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/image/img.h"
#include "render/material/procedural_testing.h"
#include "render/material/submap_gradient.h"

namespace {

// A w x h RGB8 bitmap of one grey with a red marker in its top-left pixel.
img_c marked_bitmap(int32_t w, int32_t h) {
    img_c image(w, h, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    const rgb8_t grey = {90, 90, 90};
    image.fill(&grey);
    uint8_t* p = image.pixel_at(0, 0);
    p[0] = 255;
    p[1] = p[2] = 0;
    return image;
}

TEST(ShaderBake, BitmapsGoToTheNextPowerOfTwoSquare) {
    struct row_t {
        int32_t w, h, side;
    };
    const row_t rows[] = {{300, 200, 512}, {200, 300, 512}, {1, 1, 1},     {0, 0, 1},
                          {256, 256, 256}, {257, 2, 512},   {2, 3, 4},     {1024, 768, 1024},
                          {8193, 10, 8192}, {1, 40000, 8192}};  // no device takes a larger side
    for (const row_t& row : rows) EXPECT_EQ(baked_texture_side(row.w, row.h), row.side) << row.w << "x" << row.h;
}

TEST(ShaderBake, ColourBytesScaleByTheWhiteLevelAndClampAtTheEnds) {
    EXPECT_EQ(baked_colour_byte(106.8f), 255);   // 255 > 254
    EXPECT_EQ(baked_colour_byte(200.0f), 255);
    EXPECT_EQ(baked_colour_byte(0.0f), 0);
    EXPECT_EQ(baked_colour_byte(0.4f), 0);       // 0.955 < 1
    EXPECT_EQ(baked_colour_byte(53.4f), 127);    // 127.5 truncated
    EXPECT_EQ(baked_colour_byte(-3.0f), 0);
}

TEST(ShaderBake, AColourFillsSixteenSquareWithItsBytes) {
    img_c image;
    ASSERT_TRUE(bake_colour_image(color3_t{{106.8f, 53.4f, 0.0f}}, image));
    ASSERT_EQ(image.w(), 16);
    ASSERT_EQ(image.h(), 16);
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    for (int32_t at : {0, 15 * 16 + 15}) {
        const uint8_t* p = image.buf() + 3 * at;
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 127);
        EXPECT_EQ(p[2], 0);
    }
}

// A black-to-white linear gradient along u: column j holds u = j / 256, so
// its byte is trunc(255 j / 256), and 255 from 254.0 up; rows are v and
// are not flipped.
TEST(ShaderBake, AProceduralMapIsSampledOnce256SquareAtTheTexelCorners) {
    lvx_submap_gradient_c gradient;
    set_plain_color(gradient.blocks[3], GRADIENT_COLOR1, 0, 0, 0);
    set_plain_color(gradient.blocks[3], GRADIENT_COLOR2, 1, 1, 1);
    img_c image;
    ASSERT_TRUE(bake_procedural_image(gradient, image));
    ASSERT_EQ(image.w(), 256);
    ASSERT_EQ(image.h(), 256);
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    for (int32_t row : {0, 100, 255}) {
        for (int32_t column : {0, 1, 128, 200, 255}) {
            const int32_t expected = column == 255 ? 255 : 255 * column / 256;
            const uint8_t* p = image.buf() + 3 * (row * 256 + column);
            EXPECT_NEAR(p[0], expected, 1) << column;
            EXPECT_EQ(p[0], p[2]);
        }
    }
}

// A floating-point bitmap (an HDR image) is brought to 8 bits a channel,
// clamped to 0..1, and then squared like any other; a block-compressed one
// cannot be and is refused.
TEST(ShaderBake, AFloatBitmapIsSquaredInEightBitsAndPackedOrBlockCompressedOnesRefused) {
    img_c hdr(3, 2, OZMSDK_IMG_FORMAT_RGBA32F, 1, 1, nullptr);
    const float texels[2][3][4] = {{{2, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 1, 1}},
                                   {{0, 1, 0, 0.25f}, {1, 1, 1, 1}, {-1, 0, 0, 1}}};
    std::memcpy(hdr.buf(), texels, sizeof texels);
    img_c out;
    ASSERT_TRUE(bake_bitmap_image(hdr, shader_map_colour, false, out));
    ASSERT_EQ(out.w(), 4);
    ASSERT_EQ(out.h(), 4);
    ASSERT_EQ(out.format, OZMSDK_IMG_FORMAT_RGBA8);
    // Enlarged by the nearest texel: rows 0, 0, 0, 1 and columns 0, 0, 1, 2
    // of the flipped image.
    const struct {
        int32_t x, y;
        uint8_t rgba[4];
    } pixels[] = {{0, 0, {0, 255, 0, 64}}, {3, 0, {0, 0, 0, 255}}, {2, 2, {255, 255, 255, 255}},
                  {0, 3, {255, 0, 0, 255}}, {2, 3, {128, 128, 128, 255}}, {3, 3, {0, 0, 255, 255}}};
    for (const auto& p : pixels)
        EXPECT_EQ(std::vector<uint8_t>(out.pixel_at(p.x, p.y), out.pixel_at(p.x, p.y) + 4),
                  std::vector<uint8_t>(p.rgba, p.rgba + 4))
            << p.x << "," << p.y;

    img_c grey(5, 1, OZMSDK_IMG_FORMAT_R32F, 1, 1, nullptr);
    ASSERT_TRUE(bake_bitmap_image(grey, shader_map_opacity, false, out));
    EXPECT_EQ(out.w(), 8);
    EXPECT_EQ(out.h(), 8);

    img_c rgbe(2, 2, OZMSDK_IMG_FORMAT_RGBE8, 1, 1, nullptr);
    EXPECT_TRUE(bake_bitmap_image(rgbe, shader_map_colour, false, out));
    EXPECT_EQ(out.format, OZMSDK_IMG_FORMAT_RGB8);

    // Packed, shared-exponent and block-compressed texels are refused.
    for (const int32_t format : {OZMSDK_IMG_FORMAT_RGB565, OZMSDK_IMG_FORMAT_RGBA4, OZMSDK_IMG_FORMAT_RGB10A2,
                                 OZMSDK_IMG_FORMAT_RGB9E5, OZMSDK_IMG_FORMAT_DXT1, OZMSDK_IMG_FORMAT_DXT5}) {
        img_c refused(4, 4, format, 1, 1, nullptr);
        EXPECT_FALSE(bake_bitmap_image(refused, shader_map_colour, false, out)) << format;
    }
}

TEST(ShaderBake, ABitmapIsFlippedAndSquaredThenShapedByItsUse) {
    const img_c bitmap = marked_bitmap(300, 200);
    img_c colour;
    ASSERT_TRUE(bake_bitmap_image(bitmap, shader_map_colour, false, colour));
    ASSERT_EQ(colour.w(), 512);
    ASSERT_EQ(colour.h(), 512);
    EXPECT_EQ(colour.format, OZMSDK_IMG_FORMAT_RGB8);
    // The marker went from the top row to the bottom one.
    EXPECT_EQ(colour.pixel_at(0, 511)[0], 255);
    EXPECT_EQ(colour.pixel_at(0, 0)[0], 90);
    EXPECT_EQ(bitmap.w(), 300) << "the loaded bitmap is left alone";

    struct row_t {
        int32_t use;
        bool local_normal_map;
        int32_t format;
    };
    const row_t rows[] = {{shader_map_opacity, false, OZMSDK_IMG_FORMAT_R8},
                          {shader_map_displacement, false, OZMSDK_IMG_FORMAT_RGBA8},
                          {shader_map_bump, false, OZMSDK_IMG_FORMAT_RGB8},
                          {shader_map_bump, true, OZMSDK_IMG_FORMAT_RGB8}};
    for (const row_t& row : rows) {
        img_c out;
        ASSERT_TRUE(bake_bitmap_image(bitmap, row.use, row.local_normal_map, out));
        EXPECT_EQ(out.w(), 512);
        EXPECT_EQ(out.format, row.format) << row.use;
    }
    // A flat grey height field has upright normals; a local normal map keeps
    // its pixels, only flipped and squared.
    img_c bump, local;
    ASSERT_TRUE(bake_bitmap_image(bitmap, shader_map_bump, false, bump));
    ASSERT_TRUE(bake_bitmap_image(bitmap, shader_map_bump, true, local));
    const uint8_t* n = bump.pixel_at(300, 100);
    EXPECT_NEAR(n[0], 128, 1);
    EXPECT_NEAR(n[1], 128, 1);
    EXPECT_GE(n[2], 254);
    EXPECT_EQ(local.pixel_at(0, 511)[0], 255);
    EXPECT_EQ(local.pixel_at(300, 100)[0], 90);

    img_c one;
    ASSERT_TRUE(bake_bitmap_image(marked_bitmap(1, 1), shader_map_colour, false, one));
    EXPECT_EQ(one.w(), 1);
    EXPECT_EQ(one.h(), 1);
}

}  // namespace
