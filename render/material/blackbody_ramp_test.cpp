#include "render/material/blackbody_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_tga.h"
#include "testing/test_data_dir.h"
#include "render/material/spectrum.h"

namespace {

// The colours the picker's strip is known by, at five of 256 columns;
// ours come from this renderer's colour matching, within a few steps.
TEST(blackbody_ramp, runs_from_orange_through_white_to_pale_blue) {
    init_spectral_tables();
    img_c ramp;
    ASSERT_TRUE(ramp.create(256, 2, OZMSDK_IMG_FORMAT_RGB8));
    draw_blackbody_ramp(ramp);
    struct column_t {
        int32_t k;
        int r, g, b;
    } columns[] = {{0, 246, 37, 0}, {64, 255, 187, 112}, {128, 255, 239, 221}, {192, 229, 234, 254}, {255, 202, 214, 255}};
    for (const column_t& c : columns) {
        const uint8_t* pixel = ramp.pixel_at(c.k, 1);
        EXPECT_LE(std::abs(pixel[0] - c.r), 13) << c.k;
        EXPECT_LE(std::abs(pixel[1] - c.g), 13) << c.k;
        EXPECT_LE(std::abs(pixel[2] - c.b), 13) << c.k;
        EXPECT_EQ(std::max({pixel[0], pixel[1], pixel[2]}), 255) << "raised to full brightness";
    }
    // Red falls and blue rises along the strip.
    for (int32_t k = 1; k < 256; ++k) {
        EXPECT_LE(ramp.pixel_at(k, 0)[0], ramp.pixel_at(k - 1, 0)[0]) << k;
        EXPECT_GE(ramp.pixel_at(k, 0)[2], ramp.pixel_at(k - 1, 0)[2]) << k;
    }
}

// The strip kept in the program is this ramp: the file beside the editors
// holds what blackbody_ramp_tga makes (LVX_WRITE_REFERENCE_IMAGES=1 writes
// it anew), up to a step of rounding between compilers.
TEST(blackbody_ramp, the_kept_picture_is_the_computed_ramp) {
    init_spectral_tables();
    const std::vector<uint8_t> made = blackbody_ramp_tga();
    const std::filesystem::path kept =
        std::filesystem::path(lvx_test_data_dir).parent_path() / "render" / "editors" / "data" / "blackbody.tga";
    if (std::getenv("LVX_WRITE_REFERENCE_IMAGES")) {
        std::ofstream out(kept, std::ios::binary);
        out.write(reinterpret_cast<const char*>(made.data()), std::streamsize(made.size()));
    }
    std::ifstream in(kept, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(file.size(), 18u) << kept;
    // The header, read here byte by byte: run-length true colour, 256 x 1, 24 bits.
    EXPECT_EQ(file[2], 10);
    EXPECT_EQ(file[12] | file[13] << 8, 256);
    EXPECT_EQ(file[14] | file[15] << 8, 1);
    EXPECT_EQ(file[16], 24);
    img_c from_file, from_code;
    const img_log_t log{"blackbody.tga", nullptr};
    ASSERT_TRUE(img_tga_read(from_file, file.data(), file.size(), log));
    ASSERT_TRUE(img_tga_read(from_code, made.data(), made.size(), log));
    ASSERT_EQ(from_file.w(), 256);
    ASSERT_EQ(from_file.h(), 1);
    img_c drawn;
    ASSERT_TRUE(drawn.create(256, 1, OZMSDK_IMG_FORMAT_RGB8));
    draw_blackbody_ramp(drawn);
    for (int32_t x = 0; x < 256; ++x)
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(std::abs(from_file.pixel_at(x, 0)[c] - drawn.pixel_at(x, 0)[c]), 1) << x;
            ASSERT_EQ(from_code.pixel_at(x, 0)[c], drawn.pixel_at(x, 0)[c]) << "the coding loses nothing";
        }
}

}  // namespace
