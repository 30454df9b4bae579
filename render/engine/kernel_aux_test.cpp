#include "render/engine/kernel_aux.h"

#include <gtest/gtest.h>

#include "render/material/ray_query_testing.h"
#include "render/scene/object.h"

namespace {

constexpr double cm = 0.4096;  // scene units

TEST(KernelAux, DepthRunsFromNearToFar) {
    struct case_t {
        double distance_cm, near_cm, far_cm;
        float expected;
    } cases[] = {
        {10, 10, 110, 1.0f},  {60, 10, 110, 0.5f},  {110, 10, 110, 0.0f},
        {500, 10, 110, 0.0f}, {5, 10, 110, 1.0f},
        // a span under 1 cm divides by 1 cm
        {10.5, 10, 10.2, 0.5f}, {10.5, 10, 5, 0.5f},
    };
    for (const case_t& c : cases)
        EXPECT_NEAR(aux_depth(c.distance_cm * cm, c.near_cm, c.far_cm), c.expected, 1e-6)
            << c.distance_cm << " cm in " << c.near_cm << ".." << c.far_cm;
}

TEST(KernelAux, NormalIsUnitFloats) {
    ray_hit_t hit;
    hit.normal[0] = 0, hit.normal[1] = 3, hit.normal[2] = 4;
    float n[3];
    aux_normal(hit, n);
    EXPECT_FLOAT_EQ(n[0], 0.0f);
    EXPECT_FLOAT_EQ(n[1], 0.6f);
    EXPECT_FLOAT_EQ(n[2], 0.8f);
}

// A hit on the floor z = 0 looking up.
ray_hit_t floor_hit() {
    ray_hit_t hit;
    hit.hit = 1;
    hit.normal[2] = 1;
    return hit;
}

TEST(KernelAux, OcclusionScalesWithBlockerDistance) {
    brute_force_query_c open;
    const ray_hit_t hit = floor_hit();
    // the centre of the square maps to the normal itself
    EXPECT_EQ(aux_occlusion(open, nullptr, 0.5, 0.5, 100), 1.0f);
    EXPECT_EQ(aux_occlusion(open, &hit, 0.5, 0.5, 100), 1.0f);

    brute_force_query_c ceiling;
    ceiling.add_square_z(-1000, 1000, -1000, 1000, 25 * cm);
    EXPECT_NEAR(aux_occlusion(ceiling, &hit, 0.5, 0.5, 100), 0.25f, 1e-5);
    EXPECT_NEAR(ceiling.last_upper.load(), 100 * cm, 1e-9);
    // beyond the reach the probe sees nothing
    EXPECT_EQ(aux_occlusion(ceiling, &hit, 0.5, 0.5, 20), 1.0f);
    // a reach under 1 cm divides by 1 cm
    brute_force_query_c close;
    close.add_square_z(-1000, 1000, -1000, 1000, 0.25 * cm);
    EXPECT_NEAR(aux_occlusion(close, &hit, 0.5, 0.5, 0.5), 0.25f, 1e-5);
}

TEST(KernelAux, MatteCountsLitLights) {
    brute_force_query_c query;
    // a wall between the floor hit and the second light
    query.add_square_x(50, -1000, 1000, -1000, 1000);
    const ray_hit_t hit = floor_hit();
    const double lights[2][3] = {{0, 0, 100}, {100, 0, 10}};
    float value = -1;

    EXPECT_TRUE(aux_matte(query, nullptr, true, lights, 2, value));
    EXPECT_EQ(value, 1.0f);
    value = -1;
    EXPECT_TRUE(aux_matte(query, &hit, false, lights, 2, value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(aux_matte(query, &hit, true, lights, 2, value));
    EXPECT_EQ(value, 0.5f);
    value = -1;
    EXPECT_FALSE(aux_matte(query, &hit, true, lights + 1, 1, value));
    EXPECT_EQ(value, -1.0f);
    EXPECT_FALSE(aux_matte(query, &hit, true, lights, 0, value));
}

TEST(KernelAux, MatteShadowRayStopsShortOfTheLight) {
    // the light sits on a surface: that surface must not shadow it
    brute_force_query_c query;
    query.add_square_z(-1000, 1000, -1000, 1000, 100);
    const ray_hit_t hit = floor_hit();
    const double light[1][3] = {{0, 0, 100}};
    float value = -1;
    EXPECT_TRUE(aux_matte(query, &hit, true, light, 1, value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_NEAR(query.last_upper.load(), 100 - 4.096e-5, 1e-9);
}

TEST(KernelAux, VelocityFollowsThePivotIntoCameraAxes) {
    lvx_object_c now, next;
    now.O[0] = 10;
    // next frame: moved 1 cm along x and turned 90 degrees about z
    next.O[0] = 10 + 1 * cm;
    next.X[0] = 0, next.X[1] = 1;
    next.Y[0] = -1, next.Y[1] = 0;
    const double p[3] = {10 + 2 * cm, 0, 3 * cm};  // local (2 cm, 0, 3 cm)
    // camera looks down -y with x to the right and z up
    const double right[3] = {1, 0, 0}, up[3] = {0, 0, 1}, forward[3] = {0, -1, 0};
    float v[3];
    aux_velocity(p, now, next, 2, right, up, forward, v);
    // p moves to (10 + 1 cm, 2 cm, 3 cm): (-1 cm, +2 cm, 0) over 2 cm
    EXPECT_NEAR(v[0], -0.5f, 1e-5);
    EXPECT_NEAR(v[1], 0.0f, 1e-5);
    EXPECT_NEAR(v[2], -1.0f, 1e-5);
    // a reach under 1 cm divides by 1 cm
    aux_velocity(p, now, next, 0, right, up, forward, v);
    EXPECT_NEAR(v[0], -1.0f, 1e-5);
    EXPECT_NEAR(v[2], -2.0f, 1e-5);
    // a pivot that stays put gives no motion
    aux_velocity(p, now, now, 2, right, up, forward, v);
    for (float c : v) EXPECT_NEAR(c, 0.0f, 1e-6);
}

}  // namespace
