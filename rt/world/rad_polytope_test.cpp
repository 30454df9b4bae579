/*
 * Checks clip_to_texels on a one-triangle mesh whose second UVs each test sets: the fragments'
 * weights add up to the triangle's area in texels, a texel inside the triangle weighs one with its
 * centre as (s, t), and degenerate or off-map triangles give nothing.
 */
#include "rt/world/rad_polytope.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rt/world/entity_model.h"

namespace {

class RadPolytope : public ::testing::Test {
protected:
    void SetUp() override {
        model.create(1);
        model.meshes[0]->create(3, 1);
        model.meshes[0]->tris[0] = {{0, 1, 2}};
    }
    std::vector<rad_spot_c> clip(ozmsdk_vec2_c a, ozmsdk_vec2_c b, ozmsdk_vec2_c c, int32_t n) {
        ozm_entity_model_mesh_c& mesh = *model.meshes[0];
        mesh.verts[0].uv2 = a;
        mesh.verts[1].uv2 = b;
        mesh.verts[2].uv2 = c;
        rad_polytope_c whole;
        whole.count = 3;
        // With st zero-initialised these give the corners (0, 0), (1, 0) and (0, 1), the whole
        // triangle; spot.triangle stays 0.
        whole.st[1][0] = 1;
        whole.st[2][1] = 1;
        whole.spot.mesh = &mesh;
        std::vector<rad_spot_c> out;
        whole.clip_to_texels(out, n);
        return out;
    }
    ozm_entity_model_c model;
};

TEST_F(RadPolytope, WeightsSumToTheAreaInTexels) {
    const int32_t n = 16;
    const struct {
        ozmsdk_vec2_c a, b, c;
    } cases[] = {
        {{0.1f, 0.1f}, {0.9f, 0.2f}, {0.3f, 0.8f}},       // counter-clockwise: whole blocks
        {{0.1f, 0.1f}, {0.3f, 0.8f}, {0.9f, 0.2f}},       // clockwise: texel by texel
        {{0.031f, 0.5f}, {0.97f, 0.52f}, {0.5f, 0.55f}},  // a sliver
    };
    for (const auto& c : cases) {
        // Half the cross product's magnitude: 0.27 for the first case, 69.12 texels at n = 16.
        const float area = std::fabs((c.b - c.a) ^ (c.c - c.a)) / 2;
        double sum = 0;
        for (const rad_spot_c& f : clip(c.a, c.b, c.c, n)) {
            sum += f.weight;
            EXPECT_GE(f.texel, 0);
            EXPECT_LT(f.texel, n * n);
            // The fragment's centre lies in its texel.
            const ozmsdk_vec2_c uv = c.a + (c.b - c.a) * f.s + (c.c - c.a) * f.t;
            EXPECT_EQ(static_cast<int32_t>(uv.x * n) + n * static_cast<int32_t>(uv.y * n), f.texel);
        }
        EXPECT_NEAR(sum, area * n * n, 1e-3 * area * n * n);
    }
}

TEST_F(RadPolytope, InnerTexelWeighsOne) {
    // With corners at (0, 0), (1, 0) and (0, 1) the UV map is the identity, so texel (1, 1)'s mean
    // corner is (1.5 / 8, 1.5 / 8) in both UV and (s, t).
    const std::vector<rad_spot_c> out = clip({0, 0}, {1, 0}, {0, 1}, 8);
    // Texel (1, 1) lies wholly inside.
    int32_t found = 0;
    for (const rad_spot_c& f : out) {
        if (f.texel != 1 + 8 * 1) continue;
        ++found;
        EXPECT_NEAR(f.weight, 1, 1e-4f);
        EXPECT_NEAR(f.s, 1.5f / 8, 1e-5f);
        EXPECT_NEAR(f.t, 1.5f / 8, 1e-5f);
    }
    EXPECT_EQ(found, 1);
}

TEST_F(RadPolytope, DegenerateOrOutsideGivesNothing) {
    // All three corners lie on one line.
    EXPECT_TRUE(clip({0.1f, 0.1f}, {0.5f, 0.5f}, {0.9f, 0.9f}, 16).empty());
    // u from 1.5 to 2.5 clamps to the empty column range 16 to 16.
    EXPECT_TRUE(clip({1.5f, 0.1f}, {2.5f, 0.1f}, {1.5f, 0.9f}, 16).empty());
    // Half out: only the half inside counts.
    double sum = 0;
    // The part with u >= 0 is the triangle (0, 0), (0.5, 0), (0, 0.5): area 0.125, 32 texels at n
    // = 16.
    for (const rad_spot_c& f : clip({-0.5f, 0}, {0.5f, 0}, {-0.5f, 1}, 16)) sum += f.weight;
    EXPECT_NEAR(sum, 0.125 * 256, 0.05);
}

}  // namespace
