/*
 * Tests for the noise submap. The fixture mixes black to white, so any channel is the weight t.
 * The tests check that the member generator follows the block from construction, through notify
 * and through copy_from. They also check that evaluate reads the block directly instead of the
 * member, and compare the planar and spatial sums with a reference generator. Other tests cover
 * Type, Strength, Swap, and limits on octaves and spatial scale.
 */
#include "render/material/submap_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/hash.h"
#include "render/engine/ray_hit.h"
#include "render/material/procedural_testing.h"
#include "render/material/scene_units.h"

namespace {

// Noise from black to white, so every component is the mix t.
class NoiseSubmap : public ::testing::Test {
protected:
    void SetUp() override {
        set_plain_color(colors(), NOISE_COLOR1, 0, 0, 0);
        set_plain_color(colors(), NOISE_COLOR2, 1, 1, 1);
    }
    pblock_c& params() { return noise.blocks[2]; }
    pblock_c& colors() { return noise.blocks[3]; }
    // The red channel is read, and with black to white all channels hold t.
    float t(double u, double v, const ray_hit_t* hit = nullptr) { return evaluate_at(noise, u, v, hit)[0]; }

    lvx_submap_noise_c noise;
};

TEST_F(NoiseSubmap, GeneratorFollowsTheBlockFromTheStart) {
    EXPECT_EQ(noise.type_id(), SUBMAP_NOISE);
    EXPECT_EQ(noise.block_count(), 4);
    EXPECT_STREQ(params().name, "noise");
    EXPECT_STREQ(colors().name, "color");
    EXPECT_STREQ(params().value(NOISE_SPATIAL_SCALE)->units, "cm^3 / tile");
    EXPECT_STREQ(params().row(params().row_count() - 1)->label.c_str(), "3D Noise");
    EXPECT_EQ(noise.generator.seed, hash_uint32(12345));
    EXPECT_EQ(noise.generator.scale, 16.0f);
    EXPECT_EQ(noise.generator.persistence, 0.5f);
    EXPECT_EQ(noise.generator.octaves, 4);
    // Current_noise never sets lacunarity, so this is perlin_c's own default.
    EXPECT_EQ(noise.generator.lacunarity, 2.0f);

    // Set_int writes the block without notifying, so the generator keeps its old values until
    // notify is called.
    params().set_int(NOISE_SCALE, 35);
    params().set_int(NOISE_PERSISTENCE, -50);
    params().set_int(NOISE_OCTAVES, 6);
    params().set_int(NOISE_SEED, 7);
    EXPECT_EQ(noise.generator.seed, hash_uint32(12345)) << "written directly: nothing heard yet";
    noise.notify(&params(), NOISE_TYPE_VALUE);
    EXPECT_EQ(noise.generator.seed, hash_uint32(12345)) << "Type does not touch the generator";
    noise.notify(&params(), NOISE_SEED);
    EXPECT_EQ(noise.generator.seed, hash_uint32(7));
    // 35 / 3.5 + 16 = 26.
    EXPECT_FLOAT_EQ(noise.generator.scale, 26.0f);
    // -50 / 200 + 0.5 = 0.25.
    EXPECT_FLOAT_EQ(noise.generator.persistence, 0.25f);
    EXPECT_EQ(noise.generator.octaves, 6);

    lvx_submap_noise_c copy;
    // Copy_from rebuilds the copy's generator from the copied block, so it gets seed 7 and 6
    // octaves.
    copy.copy_from(noise);
    EXPECT_EQ(copy.generator.seed, hash_uint32(7));
    EXPECT_EQ(copy.generator.octaves, 6);
}

TEST_F(NoiseSubmap, TextureSpaceSumCentresOnTheTile) {
    perlin_c reference;
    reference.seed = hash_uint32(12345);
    // Persistence and octaves stay at perlin_c's defaults. The test relies on these matching the
    // block's 0.5 and 4, as the first test shows for the member.
    reference.scale = 16;
    const struct {
        double u, v;
    } points[] = {{0.5, 0.5}, {0.1, 0.9}, {3.7, -2.2}};
    for (const auto& p : points) {
        const float x = float((p.u - 0.5) * 16), y = float((p.v - 0.5) * 16);
        const float total = std::clamp(reference.fractal_2d(x, y), -1.0f, 1.0f);
        EXPECT_NEAR(t(p.u, p.v), 0.5f * total + 0.5f, 1e-6) << p.u << "," << p.v;
    }
    EXPECT_NEAR(t(0.5, 0.5), 0.5f * std::clamp(reference.fractal_2d(0, 0), -1.0f, 1.0f) + 0.5f, 1e-6)
        << "(0.5, 0.5) is the lattice origin";
}

TEST_F(NoiseSubmap, TypeAndStrengthShapeTheMix) {
    const double u = 0.37, v = 0.81;
    const float normal = t(u, v);
    // With Strength 0 the level is the clamped sum, recovered from the Normal mix as 2t - 1.
    const float level = 2 * normal - 1;
    params().set_int(NOISE_TYPE_VALUE, NOISE_WATER_LEVEL);
    EXPECT_NEAR(t(u, v), std::max(0.0f, level), 1e-6);
    params().set_int(NOISE_TYPE_VALUE, NOISE_TURBULENCE);
    EXPECT_NEAR(t(u, v), std::fabs(level), 1e-6);
    params().set_int(NOISE_STRENGTH, 100);
    // Strength 100 doubles the level, and the mix is capped at 1.
    EXPECT_NEAR(t(u, v), std::min(1.0f, 2 * std::fabs(level)), 1e-6);

    params().set_int(NOISE_STRENGTH, -100);
    // Strength -100 makes the level 0, so Turbulence and Water level give 0 and Normal gives 0.5.
    EXPECT_EQ(t(u, v), 0.0f);
    params().set_int(NOISE_TYPE_VALUE, NOISE_WATER_LEVEL);
    EXPECT_EQ(t(u, v), 0.0f);
    params().set_int(NOISE_TYPE_VALUE, NOISE_NORMAL);
    EXPECT_EQ(t(u, v), 0.5f);

    params().set_int(NOISE_STRENGTH, 0);
    colors().set_int(NOISE_SWAP, 1);
    // Swapping black and white turns t into 1 - t.
    EXPECT_NEAR(t(u, v), 1 - normal, 1e-6);
}

TEST_F(NoiseSubmap, EvaluationReadsTheBlockAsItIsWithoutWritingTheGenerator) {
    const float before = t(0.3, 0.3);
    params().set_int(NOISE_SEED, 999);  // no notification
    // The new seed was written without notify, yet evaluate already uses it, while the member
    // generator keeps the old seed.
    EXPECT_NE(t(0.3, 0.3), before);
    EXPECT_EQ(noise.generator.seed, hash_uint32(12345));

    lvx_submap_noise_c twin;
    set_plain_color(twin.blocks[3], NOISE_COLOR1, 0, 0, 0);
    set_plain_color(twin.blocks[3], NOISE_COLOR2, 1, 1, 1);
    twin.blocks[2].set_int(NOISE_SEED, 999);
    // A second submap given seed 999 matches point for point, so the output depends only on the
    // block values.
    for (double u = -1; u < 1; u += 0.093) EXPECT_EQ(evaluate_at(twin, u, u * 0.7)[0], t(u, u * 0.7)) << u;
}

TEST_F(NoiseSubmap, OctavesFromAFileAreKeptInRange) {
    params().set_int(NOISE_OCTAVES, 8);
    const float eight = t(0.2, 0.7);
    // Octaves from a file are limited to 2..8, so two billion evaluates exactly as 8.
    params().set_int(NOISE_OCTAVES, 2000000000);
    EXPECT_EQ(t(0.2, 0.7), eight);
    EXPECT_EQ(noise.current_noise().octaves, 8);
    params().set_int(NOISE_OCTAVES, -5);
    EXPECT_EQ(noise.current_noise().octaves, 2);
}

TEST_F(NoiseSubmap, SpatialNoiseFollowsTheHitPosition) {
    ray_hit_t hit;
    hit.position[0] = 1.5;
    hit.position[1] = -20.25;
    hit.position[2] = 7;
    const float planar = t(0.3, 0.6);
    // Spatial is off, so the hit is ignored and the planar value returns.
    EXPECT_EQ(t(0.3, 0.6, &hit), planar) << "Spatial off: the hit is not used";

    params().set_int(NOISE_SPATIAL, 1);
    params().set_float(NOISE_SPATIAL_SCALE, 2.5f);
    EXPECT_EQ(t(0.3, 0.6), planar) << "no hit: texture space";
    // Scale is 16 at the defaults, and 2.5 cm times units_per_cm is the Spatial scale in scene
    // units.
    const double k = 16.0 / (2.5f * float(units_per_cm));
    // The member generator can be used here because it still matches the block's defaults.
    const float total = noise.generator.fractal_3d(float(1.5 * k), float(-20.25 * k), float(7 * k));
    EXPECT_NEAR(t(0.9, 0.1, &hit), 0.5f * std::clamp(total, -1.0f, 1.0f) + 0.5f, 1e-6);

    // A spatial scale of 0 is limited to 0.001, so the divisor never reaches zero.
    params().set_float(NOISE_SPATIAL_SCALE, 0);
    const float zero_scale = t(0.9, 0.1, &hit);
    EXPECT_TRUE(zero_scale >= 0 && zero_scale <= 1) << "a zero scale from a file is kept in range";
}

}  // namespace
