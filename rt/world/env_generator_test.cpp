/*
 * Tests ozm_scene_c::generate_env from end to end. SetUp saves a uniform grey 16 x 8 HDR picture.
 * generate runs the generator with its progress text captured, carriage returns removed, into
 * progress. Each test reads back the file size, the header, the text, the colours, the warp names
 * and the failure cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/image/img.h"
#include "rt/world/env_file.h"
#include "rt/world/scene.h"
#include "testing/temp_folder.h"

namespace {

class EnvGenerator : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        // Every channel is 0.5, so every warp and every sample direction sees the same colour.
        img_c picture(16, 8, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
        float* p = reinterpret_cast<float*>(picture.buf());
        for (int32_t i = 0; i < 16 * 8 * 3; ++i) p[i] = 0.5f;
        ASSERT_TRUE(picture.save(at("pano_grey.hdr").c_str(), 0));
        picture_path = at("pano_grey.hdr");
    }
    // Runs the generator; its progress text lands in progress.
    bool generate(int32_t size, const std::string& picture, const std::string& output, int32_t warp) {
        // progress is replaced on every call, so it holds only the last run's text.
        bool result = false;
        progress = without_cr(captured_file_output([&](std::FILE* file) {
            result = ozm_scene_c::generate_env(size, picture.c_str(), output.c_str(), warp, file);
        }));
        return result;
    }

    std::string picture_path, progress;
};

TEST_F(EnvGenerator, EachSizeWritesItsLevelsAndSaysSo) {
    const struct {
        int32_t size;
        // File size is 27 + per level 4 + 72 n n. For size 4 that is 27 + 3 x 4 + 72 x 21 = 1551.
        uintmax_t bytes;
        const char* text;
    } cases[] = {
        {0, 27, "Target size: 0 x 0\n\n"},
        {1, 27 + 4 + 72, "Target size: 4 x 2\n\nGenerating environment layer @ 1px (R=0)...\n"},
        {4, 27 + 3 * 4 + 72 * (16 + 4 + 1),
         "Target size: 16 x 8\n\nGenerating environment layer @ 4px (R=0)...\n"
         "Generating environment layer @ 2px (R=20)...\nGenerating environment layer @ 1px (R=40)...\n"},
    };
    for (const auto& c : cases) {
        const std::string output = at("out" + std::to_string(c.size) + ".environment");
        ASSERT_TRUE(generate(c.size, picture_path, output, 0)) << c.size;
        EXPECT_EQ(std::filesystem::file_size(output), c.bytes) << c.size;
        // Every successful run starts with the resampling line and the name of warp 0.
        EXPECT_EQ(progress, std::string("Resampling and unwarping...\nWarp (0): None (latitude-longitude)\n") + c.text);
        EXPECT_EQ(read_file_bytes(output).substr(0, 27), "OZM environment file format");
    }
}

TEST_F(EnvGenerator, AGreyPictureGivesTheSameColourEverywhereAtEveryLevel) {
    const std::string output = at("grey.environment");
    ASSERT_TRUE(generate(4, picture_path, output, 0));
    img_c cube;
    ASSERT_TRUE(env_file_read(output.c_str(), cube, nullptr));
    const float* t = reinterpret_cast<const float*>(cube.buf());
    // Counts the texels of all mip levels together: 6 x (16 + 4 + 1) = 126.
    const int64_t texels = cube.pixel_count(0, cube.mip_count);
    ASSERT_EQ(texels, 6 * (16 + 4 + 1));
    // Grey 0.5, decoded from the display gamma (0.5^2.2), as a spectrum
    // (white is about 106.8 in the renderer's units), brought to the
    // real-time scale: power 100 x 0.0093632955 x 2 (about 2 / 106.8).
    const double expected = std::pow(0.5, 2.2) * 200;
    for (int64_t i = 0; i < texels * 3; ++i) ASSERT_NEAR(t[i], expected, 0.01 * expected) << i;
    // i % 3 picks the same channel of texel 0, so every texel must match the first one to 1e-5.
    for (int64_t i = 3; i < texels * 3; ++i) ASSERT_NEAR(t[i], t[i % 3], 1e-5f) << i;
}

TEST_F(EnvGenerator, WarpIsClampedAndNamed) {
    const struct {
        int32_t warp;
        const char* line;
    } cases[] = {
        {-2, "Warp (0): None (latitude-longitude)\n"},
        {1, "Warp (1): Mirror ball\n"},
        {2, "Warp (2): Light probe (angular map)\n"},
        {7, "Warp (3): None (latitude-longitude)\n"},
    };
    for (const auto& c : cases) {
        // Size 0 writes only the header, yet the warp line is still printed.
        ASSERT_TRUE(generate(0, picture_path, at("warp.environment"), c.warp)) << c.warp;
        EXPECT_NE(progress.find(c.line), std::string::npos) << progress;
    }
}

TEST_F(EnvGenerator, QuotesInThePicturePathBecomeUnderscores) {
    EXPECT_TRUE(generate(1, at("pano\"grey.hdr"), at("quoted.environment"), 0));
    // 103 = 27 + 4 + 72, a complete size-1 file, so the renamed path did load the grey picture.
    EXPECT_EQ(std::filesystem::file_size(at("quoted.environment")), 103u);
}

TEST_F(EnvGenerator, FailuresLeaveNoFile) {
    const std::string output = at("none.environment");
    // The missing picture, the negative size and the size above the cap all fail before the output
    // is opened.
    EXPECT_FALSE(generate(1, at("missing.hdr"), output, 0));
    EXPECT_FALSE(generate(-1, picture_path, output, 0));
    EXPECT_FALSE(generate(env_file_max_size + 1, picture_path, output, 0));
    EXPECT_FALSE(std::filesystem::exists(output));
    // Checks only the last run, the size above the cap, which fails before printing anything.
    EXPECT_TRUE(progress.empty()) << progress;
    // The output's folder does not exist, so save.file() gives no file and the run fails.
    EXPECT_FALSE(generate(1, picture_path, at("no/such/folder/out.environment"), 0));
}

}  // namespace
