/*
 * Tests the resource builder against a recording HAL that logs each call as text, and tests the
 * icon framing and gamma on hand-made sheets. The framing test fills every cell with one colour
 * and sets two opaque mask pixels. It then reads where pure red, the icon's own colour, a copied
 * mask pixel and gamma-only rows must appear. The order test compares the whole call log and the
 * handles, which are numbered separately for each kind of object.
 */
#include "rt/engine/engine_resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "testing/hal_recording.h"

namespace {

// Repeats pixel over every byte, so pixel must hold as many bytes as the format has per pixel.
img_c filled(int32_t w, int32_t h, int32_t format, std::vector<uint8_t> pixel) {
    img_c image;
    image.create(w, h, format);
    for (size_t i = 0; i < size_t(w) * size_t(h) * pixel.size(); ++i) image.buf()[i] = pixel[i % pixel.size()];
    return image;
}

TEST(engine_resources, gamma_of_the_icons) {
    EXPECT_EQ(engine_icon_gamma(128), 55);
    EXPECT_EQ(engine_icon_gamma(0), 0);
    EXPECT_EQ(engine_icon_gamma(255), 255);
    // floor matches the function's truncation here because every value is non-negative.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(engine_icon_gamma(uint8_t(c)), int(std::floor(255 * std::pow(c / 255.0, 2.2)))) << c;
}

TEST(engine_resources, the_mask_frames_each_icon) {
    // Icons in one colour; the mask cell: alpha 255 green 0 at (0, 0),
    // alpha 255 green 255 at (10, 10), alpha 0 elsewhere.
    img_c sheet = filled(256, 256, OZMSDK_IMG_FORMAT_RGBA8, {128, 64, 200, 255});
    // mask points at the cell at (0, 224), the one engine_frame_icons reads.
    uint8_t* mask = sheet.buf() + 4 * (224 * 256);
    for (int32_t k = 0; k < 32; ++k)
        for (int32_t i = 0; i < 32; ++i) {
            uint8_t* m = mask + 4 * (k * 256 + i);
            // Alpha 0 makes every other mask pixel a see-through one that is copied as it is.
            m[0] = 7, m[1] = 9, m[2] = 11, m[3] = 0;
        }
    const auto set_mask = [&](int32_t i, int32_t k, uint8_t green) {
        uint8_t* m = mask + 4 * (k * 256 + i);
        m[0] = 0, m[1] = green, m[2] = 0, m[3] = 255;
    };
    set_mask(0, 0, 0);
    set_mask(10, 10, 255);
    // Cell 9 (column 1, row 1) holds another colour.
    for (int32_t k = 32; k < 64; ++k)
        for (int32_t i = 32; i < 64; ++i) {
            uint8_t* p = sheet.buf() + 4 * (k * 256 + i);
            // Pixel (32, 32) of this cell meets mask pixel (0, 0), green 0, so it turns pure red
            // but keeps alpha 77.
            p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 77;
        }
    engine_frame_icons(sheet);
    const auto px = [&](int32_t x, int32_t y) {
        const uint8_t* p = sheet.buf() + 4 * (y * 256 + x);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0, 255})) << "green 0 is pure red";
    EXPECT_EQ(px(32, 32), (std::vector<int>{255, 0, 0, 77})) << "whatever the icon holds; the icon's alpha stays";
    EXPECT_EQ(px(10, 10), (std::vector<int>{engine_icon_gamma(128), engine_icon_gamma(64), engine_icon_gamma(200), 255}))
        << "green 255 keeps the icon's colour";
    // Offset (10, 10) meets green 255, so the white icon stays white, and gamma leaves 255 at 255.
    EXPECT_EQ(px(42, 42), (std::vector<int>{255, 255, 255, 77}));
    EXPECT_EQ(px(5, 5), (std::vector<int>{engine_icon_gamma(7), engine_icon_gamma(9), engine_icon_gamma(11), 0}))
        << "a see-through mask pixel is copied";
    // Row 128 is below the four icon rows, so only gamma applies there: 128 becomes 55.
    EXPECT_EQ(px(5, 128), (std::vector<int>{55, engine_icon_gamma(64), engine_icon_gamma(200), 255}))
        << "below the icon rows only gamma";
}

TEST(engine_resources, samplers_follow_the_quality_level) {
    struct row_t {
        int32_t spec;
        int32_t filter;
    };
    // A Direct3D 9 engine caps spec 4 at 3, which gives 4.
    const row_t rows[] = {{4, 5}, {3, 4}, {2, 3}, {1, 2}, {0, 2}};
    for (const row_t& row : rows) EXPECT_EQ(engine_sampler_filter(row.spec), row.filter) << row.spec;
}

TEST(engine_resources, created_in_order) {
    const img_c font = filled(256, 256, OZMSDK_IMG_FORMAT_RGBA8, {255, 255, 255, 0});
    const img_c entities = filled(256, 256, OZMSDK_IMG_FORMAT_RGBA8, {1, 2, 3, 255});
    img_c uvgrid = filled(512, 512, OZMSDK_IMG_FORMAT_RGB8, {0, 0, 0});
    uvgrid.buf()[0] = 200;  // top-left, bottom-left after the flip
    hal_recording_c hal;
    ozm_engine_resources_t res;
    // Spec 4 gives filter 5 in both sampler lines. The 512-pixel grid halves nine times down to 1,
    // hence mips 10.
    ASSERT_TRUE(engine_create_resources(hal, 4, {&font, &entities, &uvgrid}, res));
    const std::vector<std::string> expected = {
        "add_sampler_state 0 filter 5 clamp 111 extra 0",
        "add_sampler_state 1 filter 5 clamp 000 extra 0",
        "create_texture 0 256x256 format 4 mips 1 flags 0",
        "create_texture 1 256x256 format 4 mips 1 flags 0",
        "create_texture 2 512x512 format 3 mips 10 flags 0",
        "add_shader 0 ozm_color vertex fragment",
        "add_vertex_format 0 shader 0: 0/1/0/3",
        "add_shader 1 ozm_zpass0 header vertex fragment",
        "add_shader 2 ozm_zpass1 header vertex fragment",
    };
    // Each kind (samplers, textures, shaders, vertex formats) counts from 0, so tex_font and
    // shd_color are both 0.
    EXPECT_EQ(hal.calls, expected);
    EXPECT_EQ(res.smp_clamp, 0);
    EXPECT_EQ(res.smp_wrap, 1);
    EXPECT_EQ(res.tex_font, 0);
    EXPECT_EQ(res.tex_entities, 1);
    EXPECT_EQ(res.tex_uvgrid, 2);
    EXPECT_EQ(res.shd_color, 0);
    EXPECT_EQ(res.vf_position, 0);
    EXPECT_EQ(res.shd_zpass[0], 1);
    EXPECT_EQ(res.shd_zpass[1], 2);
    EXPECT_EQ(uvgrid.buf()[0], 200) << "the caller's image is not flipped";
}

// A back end that refuses its third texture.
struct refusing_hal_c : hal_recording_c {
    // created[textures] counts the textures made so far, so the third call, the UV grid's, is
    // refused.
    int32_t create_texture(img_c* image, int32_t flags) override {
        return created[textures] == 2 ? -1 : hal_recording_c::create_texture(image, flags);
    }
};

TEST(engine_resources, a_refused_handle_stops_the_build) {
    const img_c font = filled(256, 256, OZMSDK_IMG_FORMAT_RGBA8, {0, 0, 0, 0});
    const img_c uvgrid = filled(512, 512, OZMSDK_IMG_FORMAT_RGB8, {0, 0, 0});
    refusing_hal_c hal;
    ozm_engine_resources_t res;
    // font doubles as the entity sheet because it has the size and format the builder checks.
    EXPECT_FALSE(engine_create_resources(hal, 2, {&font, &font, &uvgrid}, res));
    EXPECT_EQ(res.tex_entities, 1) << "the handles made so far stay";
    EXPECT_EQ(res.tex_uvgrid, -1);
    EXPECT_EQ(res.shd_color, -1);
    // A fresh recording HAL refuses nothing, so only the size check can fail this second build.
    const img_c small = filled(32, 32, OZMSDK_IMG_FORMAT_RGBA8, {0, 0, 0, 0});
    hal_recording_c other;
    EXPECT_FALSE(engine_create_resources(other, 2, {&font, &small, &uvgrid}, res)) << "an entity sheet of 32 x 32";
}

}  // namespace
