/*
 * Checks the camera against hand-worked geometry: the starting axes, the axes for given angles,
 * pixels of chosen points in a 640 x 480 view, hit rays through the centre and edges, and a round
 * trip from hit ray back to pixel for random cameras. It also checks that lens shifts change
 * neither projection nor rays, the angles set_from_dir derives, that aiming by axes leaves them
 * alone, and set_from_spot's grid search with its fallback.
 */
#include "rt/scene/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr float radians_per_degree = std::numbers::pi_v<float> / 180;

void expect_camera_vec_near(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Clamps the cosine to [-1, 1] since rounding can push it just past, where acos would give NaN.
float angle_between(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b) {
    return std::acos(std::clamp(a * b / (a.length() * b.length()), -1.0f, 1.0f));
}

TEST(Camera, StartsLookingAlongWorldX) {
    const ozm_camera_c camera;
    expect_camera_vec_near(camera.O, {0, 0, 0}, 0, "O");
    expect_camera_vec_near(camera.X, {0, -1, 0}, 1e-7f, "X, screen right");
    expect_camera_vec_near(camera.Y, {0, 0, 1}, 1e-7f, "Y, screen up");
    expect_camera_vec_near(camera.Z, {1, 0, 0}, 1e-7f, "Z, the view");
    EXPECT_EQ(camera.hfov, 70);
    EXPECT_EQ(camera.znear, 1.6384f);
    EXPECT_EQ(camera.zfar, 163840);
    EXPECT_EQ(camera.pan, 0);
    EXPECT_EQ(camera.tilt, 0);
    EXPECT_EQ(camera.axis_flag, 1);
}

TEST(Camera, PanAndTiltTurnTheAxes) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct case_t {
        float pan, tilt;
        ozmsdk_vec3_c Z, Y;
    };
    // By update's formulas, tilt pi/4 at pan 0 gives Z = (cos, 0, sin) and Y = (-sin, 0, cos), all
    // sqrt(0.5); tilt -pi/2 looks down with Y along world +X.
    const case_t cases[] = {
        {pi / 2, 0, {0, 1, 0}, {0, 0, 1}},
        {pi, 0, {-1, 0, 0}, {0, 0, 1}},
        {0, pi / 4, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, {-std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {0, -pi / 2, {0, 0, -1}, {1, 0, 0}},
    };
    for (const case_t& c : cases) {
        ozm_camera_c camera;
        camera.pan = c.pan;
        camera.tilt = c.tilt;
        expect_camera_vec_near(camera.Z, {1, 0, 0}, 1e-7f, "before update");
        camera.update();
        expect_camera_vec_near(camera.Z, c.Z, 1e-6f, "Z");
        expect_camera_vec_near(camera.Y, c.Y, 1e-6f, "Y");
        expect_camera_vec_near(camera.X, c.Z ^ c.Y, 1e-6f, "X");
    }
}

TEST(Camera, ProjectsWorldPointsToPixels) {
    const ozm_camera_c camera;
    // The half-width seen at depth 10 with hfov 70, so it lands on pixel x 0 or 640.
    const float edge = 10 * std::tan(35 * radians_per_degree);
    enum { outside, inside, on_the_edge };
    struct case_t {
        ozmsdk_vec3_c p;
        int where;
        float x, y;
    };
    // With k = 320 / edge: X is world -Y, so (10, edge, 0) goes to x = 320 - 320 = 0; z = edge/2
    // rises 160 to y 80; (-edge/2, -edge/4) gives x 480 and y 320; (-2 edge, edge) gives x 960 and
    // y -80, outside.
    const case_t cases[] = {
        {{10, 0, 0}, inside, 320, 240},
        {{10, edge, 0}, on_the_edge, 0, 240},  // X points to world -Y
        {{10, 0, edge * 0.5f}, inside, 320, 80},
        {{10, -edge / 2, -edge * 0.25f}, inside, 480, 320},
        {{1e-6f, 0, 0}, inside, 320, 240},  // depth at the limit
        {{10, -2 * edge, edge}, outside, 960, -80},
    };
    for (const case_t& c : cases) {
        ozmsdk_vec2_c pixel(-7);
        const bool result = camera.project(c.p, pixel, 640, 480);
        // On the edge x is 0 only up to rounding, so the viewport verdict goes unchecked.
        if (c.where != on_the_edge) {
            EXPECT_EQ(result, c.where == inside) << c.x << ", " << c.y;
        }
        EXPECT_NEAR(pixel.x, c.x, 1e-3f);
        EXPECT_NEAR(pixel.y, c.y, 1e-3f);
    }
    // Depths -10 and 0.9e-6 fall below the limit, so project returns false and leaves the -7 in
    // place.
    for (const ozmsdk_vec3_c& behind : {ozmsdk_vec3_c(-10, 0, 0), ozmsdk_vec3_c(0.9e-6f, 5, 5)}) {
        ozmsdk_vec2_c pixel(-7);
        EXPECT_FALSE(camera.project(behind, pixel, 640, 480));
        EXPECT_EQ(pixel.x, -7);
        EXPECT_EQ(pixel.y, -7);
    }
}

TEST(Camera, HitRaysThroughTheCentreAndTheEdges) {
    ozm_camera_c camera;
    camera.pan = 1;
    camera.tilt = 0.3f;
    camera.update();
    camera.set_O({5, 6, 7});
    const int w = 640, h = 480;
    const float t = std::tan(35 * radians_per_degree);

    ozmsdk_vec3_c centre;
    camera.get_hit_ray(centre, {w / 2.0f, h / 2.0f}, w, h);
    expect_camera_vec_near(centre, camera.Z, 1e-6f, "centre");
    ozmsdk_ray3_c central, through_centre;
    camera.get_hit_ray(central);
    camera.get_hit_ray(through_centre, {w / 2.0f, h / 2.0f}, w, h);
    expect_camera_vec_near(central.origin, {5, 6, 7}, 0, "central ray origin");
    expect_camera_vec_near(central.direction, camera.Z, 0, "central ray");
    expect_camera_vec_near(through_centre.origin, {5, 6, 7}, 0, "ray origin");
    expect_camera_vec_near(through_centre.direction, central.direction, 1e-6f, "ray through the centre");

    ozmsdk_vec3_c right, top;
    // x = w is the right edge, 35° off Z, half of hfov; the top edge is atan(tan 35° * h / w) off
    // Z because pixels are square.
    camera.get_hit_ray(right, {float(w), h / 2.0f}, w, h);
    camera.get_hit_ray(top, {w / 2.0f, 0}, w, h);
    EXPECT_NEAR(right.length(), 1, 1e-6f);
    EXPECT_NEAR(angle_between(right, camera.Z), 35 * radians_per_degree, 1e-5f);
    EXPECT_NEAR(right * camera.Y, 0, 1e-6f);
    EXPECT_GT(right * camera.X, 0);
    EXPECT_NEAR(angle_between(top, camera.Z), std::atan(t * h / w), 1e-5f);
    EXPECT_NEAR(top * camera.X, 0, 1e-6f);
    EXPECT_GT(top * camera.Y, 0);
}

// Any point on the ray through a pixel projects back onto that pixel, for
// any placement, field of view and viewport.
TEST(Camera, ProjectInvertsHitRays) {
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 500; ++i) {
        ozm_camera_c camera;
        camera.pan = unit(random) * 2 * std::numbers::pi_v<float>;
        // Tilt stays within ±1.5 radians, short of straight up or down; hfov spans 20 to 160
        // degrees.
        camera.tilt = (unit(random) - 0.5f) * 3;
        camera.hfov = 20 + unit(random) * 140;
        camera.update();
        camera.set_O({unit(random) * 20 - 10, unit(random) * 20 - 10, unit(random) * 20 - 10});
        const int w = 16 + int(unit(random) * 1900), h = 16 + int(unit(random) * 1000);
        const ozmsdk_vec2_c pixel(unit(random) * w, unit(random) * h);
        ozmsdk_vec3_c direction;
        camera.get_hit_ray(direction, pixel, w, h);
        // 2 to 102 units along the ray keeps the point in front of the eye, beyond the depth
        // limit.
        const ozmsdk_vec3_c p = camera.O + direction * (2 + unit(random) * 100);
        ozmsdk_vec2_c back;
        const bool inside = camera.project(p, back, w, h);
        EXPECT_NEAR(back.x, pixel.x, 0.05f) << "case " << i;
        EXPECT_NEAR(back.y, pixel.y, 0.05f) << "case " << i;
        // Pixels within 0.05 of the border may project back just outside, so only interior ones
        // must report inside.
        if (pixel.x > 0.05f && pixel.y > 0.05f && pixel.x < w - 0.05f && pixel.y < h - 0.05f) {
            EXPECT_TRUE(inside) << "case " << i;
        }
    }
}

TEST(Camera, LensShiftsLeaveProjectionAndRaysAlone) {
    ozm_camera_c plain, shifted;
    shifted.xshift = 0.25f;
    shifted.yshift = -0.5f;
    ozmsdk_vec2_c a, b;
    // Both cameras have the default view, and (10,1,2) lies within a 320 x 200 viewport.
    EXPECT_TRUE(plain.project({10, 1, 2}, a, 320, 200));
    EXPECT_TRUE(shifted.project({10, 1, 2}, b, 320, 200));
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    ozmsdk_vec3_c ra, rb;
    plain.get_hit_ray(ra, {10, 20}, 320, 200);
    shifted.get_hit_ray(rb, {10, 20}, 320, 200);
    expect_camera_vec_near(ra, rb, 0, "ray");
}

TEST(Camera, PanAndTiltFromADirection) {
    constexpr float pi = std::numbers::pi_v<float>;
    // h is about sqrt(0.5): with x > 0, y < 0 and equal magnitudes, b = pi/2 - atan(1) and pan =
    // -pi/4.
    const float h = 0.7071f;
    struct case_t {
        ozmsdk_vec3_c d;
        float pan, tilt;
    };
    // Straight up has d.x = 0 and d.y = 0 >= 0, so pan is pi/2 and tilt asin(1).
    const case_t cases[] = {
        {{0, 0, 1}, pi / 2, pi / 2},
        {{-1, 0, 0}, pi, 0},
        {{h, -h, 0}, -pi / 4, 0},
        {{1, 0, 0}, 0, 0},
        {{0, -1, 0}, 3 * pi / 2, 0},
        {{-0.6f, -0.8f, 0}, pi + std::atan(0.8f / 0.6f), 0},
        {{-0.8f, 0.6f, 0}, pi - std::atan(0.6f / 0.8f), 0},
        {{0.48f, 0.64f, 0.6f}, std::atan(0.64f / 0.48f), std::asin(0.6f)},
    };
    for (const case_t& c : cases) {
        ozm_camera_c camera;
        camera.set_from_dir(c.d);
        EXPECT_NEAR(camera.pan, c.pan, 1e-6f) << c.d.x << ", " << c.d.y << ", " << c.d.z;
        EXPECT_NEAR(camera.tilt, c.tilt, 1e-6f) << c.d.x << ", " << c.d.y << ", " << c.d.z;
    }

    std::mt19937 random(29);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 500; ++i) {
        const ozmsdk_vec3_c d = ozmsdk_vec3_c(normal(random), normal(random), normal(random)).unit();
        ozm_camera_c camera;
        camera.set_from_dir(d);
        expect_camera_vec_near(camera.Z, d, 1e-5f, "looks along d");
        EXPECT_GT(camera.pan, -pi / 2);
        EXPECT_LE(camera.pan, 3 * pi / 2);
    }
}

TEST(Camera, AimingByAxesKeepsPanAndTilt) {
    ozm_camera_c camera;
    camera.pan = 0.5f;
    // r x d = (1,0,0) x (0,1,0) = (0,0,1) becomes Y, so X is r and the view runs along d; pan
    // keeps 0.5.
    camera.set_from_dir({0, 1, 0}, {1, 0, 0});
    expect_camera_vec_near(camera.Z, {0, 1, 0}, 1e-7f, "forward");
    expect_camera_vec_near(camera.X, {1, 0, 0}, 1e-7f, "strafe");
    expect_camera_vec_near(camera.Y, {0, 0, 1}, 1e-7f, "lift");
    EXPECT_EQ(camera.pan, 0.5f);

    // set_XY keeps its axes until update brings back those of pan and tilt.
    camera.pan = std::numbers::pi_v<float> / 2;
    // X (0,0,1) and Y (1,0,0) give Z = Y x X = (0,-1,0), unlike the view of pan pi/2.
    camera.set_XY({0, 0, 1}, {1, 0, 0});
    expect_camera_vec_near(camera.Z, {0, -1, 0}, 1e-7f, "set_XY axes");
    expect_camera_vec_near(camera.X, {0, 0, 1}, 1e-7f, "set_XY axes");
    // update rebuilds from pan pi/2 and tilt 0, looking along world +Y.
    camera.update();
    expect_camera_vec_near(camera.Z, {0, 1, 0}, 1e-6f, "pan pi/2");
    expect_camera_vec_near(camera.X, {1, 0, 0}, 1e-6f, "pan pi/2");
    expect_camera_vec_near(camera.Y, {0, 0, 1}, 1e-6f, "pan pi/2");
}

TEST(Camera, SpotSearchPutsAPointOnAPixel) {
    ozm_camera_c camera;
    camera.set_O({1, 2, 3});
    const ozmsdk_vec3_c p(-20, 35, 30);
    camera.set_from_spot(p, {100, 400}, 640, 480);
    ozmsdk_vec2_c pixel;
    EXPECT_TRUE(camera.project(p, pixel, 640, 480));
    // Steps of 0.005 in pan and 0.02 in tilt come within a few pixels.
    EXPECT_NEAR(pixel.x, 100, 7);
    EXPECT_NEAR(pixel.y, 400, 7);
    EXPECT_GE(camera.pan, 0);
    EXPECT_LT(camera.pan, 2 * std::numbers::pi_v<float>);
}

TEST(Camera, SpotSearchWithoutACandidateLooksAhead) {
    // Projections of a point 10 away stay within some 1e10 pixels; and a
    // point at the eye is behind the depth limit for every candidate.
    struct case_t {
        ozmsdk_vec3_c p;
        ozmsdk_vec2_c pixel;
    };
    // In both cases no candidate beats the starting error of 1e6, so the fallback of pan and tilt
    // 0 applies.
    const case_t cases[] = {
        {{10, 0, 0}, {-1e11f, -1e11f}},
        {{0, 0, 0}, {320, 240}},
    };
    for (const case_t& c : cases) {
        ozm_camera_c camera;
        // Starting from pan 1 and tilt 1 tells the fallback apart from the old angles.
        camera.pan = 1;
        camera.tilt = 1;
        camera.update();
        camera.set_from_spot(c.p, c.pixel, 640, 480);
        EXPECT_EQ(camera.pan, 0);
        EXPECT_EQ(camera.tilt, 0);
        expect_camera_vec_near(camera.Z, {1, 0, 0}, 1e-7f, "ahead");
    }
}

}  // namespace
