#include <gtest/gtest.h>

#include <cmath>

#include "render/material/brdf_basic.h"
#include "render/material/brdf_testing.h"
#include "render/material/scene_units.h"

namespace {


class SubsurfaceWalk : public ::testing::Test {
protected:
    SubsurfaceWalk() {
        hit.mesh = &mesh;
        hit.position[0] = 3;
        hit.normal[2] = 1;
        hit.geometric_normal[2] = 1;
        layer.roughness = 100, layer.scattering = true;
        layer.color = flat_spectrum(0.6);
        layer.sss_color = ramp_spectrum(0.2, 0.9);
        layer.sss_absorption = 2;
    }

    struct walk_t {
        int32_t code;
        ray_hit_t exit;
        spectrum_t weight;
        double wo[3];
    };
    walk_t walk(const ray_query_c& scene, double u1 = 0.3, double u2 = 0.7) {
        walk_t w{};
        w.exit = hit;
        w.weight = flat_spectrum(1);
        const double wi[3] = {0, 0.6, -0.8};
        double u0 = 0.5, scale = 1;
        w.code = layer.basic().sample(worker, scene, w.exit, true, 2, w.weight, wi, w.wo, u0, u1, u2, scale);
        return w;
    }

    lvx_mesh_c mesh;
    test_layer_c layer;
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 9, nullptr};
    ray_hit_t hit;
};

TEST_F(SubsurfaceWalk, WithoutScatteringThePathCrossesTheBody) {
    // A density of 0.001 per cm gives free flights of about 400 units: the
    // walk runs straight to the far side of a slab 1 unit thick.
    layer.density = 0.001f;
    const slab_query_c slab(&mesh, 1);
    const walk_t w = walk(slab);
    EXPECT_EQ(w.code, 0);
    ASSERT_EQ(w.exit.hit, 1);
    EXPECT_NEAR(w.exit.position[2], -1, 1e-12);
    // Leaving through the underside: normals turned outward, downward.
    EXPECT_EQ(w.exit.back_face, 0);
    EXPECT_EQ(w.exit.normal[2], -1);
    EXPECT_EQ(w.exit.geometric_normal[2], -1);
    EXPECT_LT(w.wo[2], 0);

    // Entered 0.1 cm below the hit, which counts as travelled.
    const double start[3] = {3, 0, -0.1 * units_per_cm};
    const double d[3] = {w.exit.position[0] - start[0], w.exit.position[1] - start[1], w.exit.position[2] - start[2]};
    const double travelled = 0.1 * units_per_cm + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int band = 0; band < spectrum_bands; ++band)
        EXPECT_NEAR(w.weight[band], 0.6 * std::pow(layer.sss_color[band], travelled / 2), 1e-12);
}

TEST_F(SubsurfaceWalk, ADenseBodyScattersJustBelowTheSurface) {
    layer.density = 1000;  // 0.0004 units between scatterings
    const slab_query_c half_space(&mesh, 0, true);
    int out = 0;
    for (int i = 0; i < 200; ++i) {
        const walk_t w = walk(half_space, (i + 0.5) / 200, 0.4);
        EXPECT_EQ(w.code, 0);
        if (w.weight[15] == 0) {
            EXPECT_EQ(w.weight[0], 0);  // scattered downward: no way out
            continue;
        }
        ++out;
        EXPECT_NEAR(w.exit.position[2], 0, 1e-12);
        EXPECT_EQ(w.exit.normal[2], 1);
        EXPECT_GT(w.wo[2], 0);
        // The path: 0.1 cm in, a flight far shorter than 0.01 units, the
        // way out from there.
        const double depth = 0.1 * units_per_cm;
        const double dx = w.exit.position[0] - 3, dy = w.exit.position[1];
        const double shortest = depth + std::sqrt(dx * dx + dy * dy + depth * depth) - 0.01;
        EXPECT_LE(w.weight[15], 0.6 * std::pow(0.9, shortest / 2));
        EXPECT_GE(w.weight[15], 0.6 * std::pow(0.9, (shortest + 0.03) / 2));
    }
    EXPECT_GT(out, 60);
    EXPECT_LT(out, 140);
}

TEST_F(SubsurfaceWalk, NoWayOutGivesNoContinuation) {
    const empty_query_c nothing;
    walk_t w = walk(nothing);
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(w.weight[5], 0);
    EXPECT_EQ(w.exit.position[0], 3);  // the hit stays where it was

    // A body that never scatters (density 0 from a file) and has no far side.
    layer.density = 0;
    const slab_query_c half_space(&mesh, 0, true);
    w = walk(half_space);
    EXPECT_EQ(w.weight[5], 0);
    EXPECT_FALSE(std::isnan(w.wo[2]));

    // Starting on a back face.
    layer.density = 2.5f;
    hit.back_face = 1;
    const slab_query_c slab(&mesh, 1);
    w = walk(slab);
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(w.weight[0], 0);
    EXPECT_EQ(w.exit.position[0], 3);
}

TEST_F(SubsurfaceWalk, AWhiteBodyLosesNothing) {
    layer.color = flat_spectrum(1), layer.sss_color = flat_spectrum(1);
    const slab_query_c slab(&mesh, 0.5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(walk(slab, 0.01 * i, 0.37).weight[7], 1);
}

}  // namespace
