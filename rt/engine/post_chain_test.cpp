/*
 * Checks the post_chain helpers against hand-worked numbers: chain sizes for wide, tall and 1 x 1
 * windows, bloom doubling, the tonemap and adaptation constants with their clamps, the sample
 * counts, and the tonemap names and defines.
 */
#include "rt/engine/post_chain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PostChain, A1024By768WindowHalvesToOneByOneAtLevelTen) {
    const std::vector<post_level_t> levels = post_chain_levels(1024, 768);
    const post_level_t expected[] = {{1024, 768}, {512, 384}, {256, 192}, {128, 96}, {64, 48}, {32, 24},
                                     {16, 12},    {8, 6},     {4, 3},     {2, 1},    {1, 1}};
    ASSERT_EQ(levels.size(), 11u);  // last = 10
    for (size_t j = 0; j < levels.size(); ++j) {
        EXPECT_EQ(levels[j].w, expected[j].w) << j;
        EXPECT_EQ(levels[j].h, expected[j].h) << j;
    }
    // A tall window halves its long side on past the short one's 1.
    const std::vector<post_level_t> tall = post_chain_levels(3, 40);
    EXPECT_EQ(tall.size(), 6u);  // 3x40 1x20 1x10 1x5 1x2 1x1
    EXPECT_EQ(tall[1].w, 1);
    EXPECT_EQ(tall.back().h, 1);
    // A 1 x 1 window is level 0 alone.
    EXPECT_EQ(post_chain_levels(1, 1).size(), 1u);
}

TEST(PostChain, BloomFactorsDoubleFromLevelTwo) {
    const float s = (700.0f / 3500) * (700.0f / 3500);
    // Bloom 700 gives s = 0.04, and each level from 2 to 9 doubles it.
    for (int32_t k = 2; k <= 9; ++k) EXPECT_FLOAT_EQ(bloom_factor(700, k), s * float(1 << (k - 2))) << k;
    // Level 9 over level 2 is 2^7.
    EXPECT_FLOAT_EQ(bloom_factor(700, 9) / bloom_factor(700, 2), 128);
}

TEST(PostChain, TonemapConstantsScaleTheScenesPercentages) {
    const post_tonemap_constants_t c = post_tonemap_constants(400, 30, 220, 90);
    EXPECT_FLOAT_EQ(c.gain, 4);
    EXPECT_FLOAT_EQ(c.key, 0.3f);
    EXPECT_FLOAT_EQ(c.invgamma, 100.0f / 220);
    EXPECT_NEAR(c.halfhfov, 4, 1e-5);  // (2 tan 45)^2
    // A zero vignetting angle gives tan 0, so the constant is exactly 0.
    EXPECT_EQ(post_tonemap_constants(100, 0, 100, 0).halfhfov, 0);
    EXPECT_FLOAT_EQ(adaptation_gain(250), 1);
    EXPECT_FLOAT_EQ(adaptation_delta(20, 0.1f), 0.2f);
    // 200 × 1 / 10 = 20, which clamps to 1; below, -5 gives -0.5, which clamps to 0.
    EXPECT_EQ(adaptation_delta(200, 1), 1);
    EXPECT_EQ(adaptation_delta(-5, 1), 0);
}

TEST(PostChain, SamplesAndTonemapPermutations) {
    EXPECT_EQ(post_sample_count(true, 2), 4);
    // msaa 0 doubles to 0 and is then raised to 1.
    EXPECT_EQ(post_sample_count(true, 0), 1);
    EXPECT_EQ(post_sample_count(false, 4), 1);
    EXPECT_EQ(tonemap_shader_name(false, true), "ozm_tonemap_01");
    EXPECT_EQ(tonemap_shader_name(true, false), "ozm_tonemap_10");
    EXPECT_EQ(tonemap_defines(true, true, 4), "#define ADAPTATION\n#define VIGNETTING\n#define MSAA_COUNT 4\n");
    EXPECT_EQ(tonemap_defines(false, false, 1), "#define MSAA_COUNT 1\n");
}

}  // namespace
