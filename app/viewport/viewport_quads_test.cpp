#include "app/viewport/viewport_quads.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float pi = 3.14159265358979f;

void expect_vertex(const float* quad, int n, float x, float y, float z, float u, float v) {
    const float* p = quad + 5 * n;
    EXPECT_NEAR(p[0], x, 1e-5) << "vertex " << n;
    EXPECT_NEAR(p[1], y, 1e-5) << "vertex " << n;
    EXPECT_NEAR(p[2], z, 1e-5) << "vertex " << n;
    EXPECT_EQ(p[3], u) << "vertex " << n;
    EXPECT_EQ(p[4], v) << "vertex " << n;
}

}  // namespace

TEST(ViewportQuads, TheHeadingIsTheCamerasPan) {
    const struct {
        ozmsdk_vec3_c d;
        float heading;
    } cases[] = {
        {{1, 0, 0}, 0},
        {{0, 1, 0}, pi / 2},
        {{-1, 0, 0}, pi},
        {{0, -1, 0}, 3 * pi / 2},
        {{0.7071068f, -0.7071068f, 0}, -pi / 4},
        {{-0.5f, -0.8660254f, 0}, pi + pi / 3},
        {{0.6f, 0, 0.8f}, 0},  // looking up does not turn the heading
    };
    for (const auto& c : cases)
        EXPECT_NEAR(viewport_heading(c.d), c.heading, 1e-5) << c.d.x << "," << c.d.y << "," << c.d.z;
    EXPECT_NEAR(viewport_compass_rotation(ozmsdk_vec3_c(1, 0, 0)), -pi, 1e-6);
}

// Corner (i, j) lies at (4.4, 0, -2.2) + 1.2 R(a) (i, j) with a = -(pi +
// heading): looking along +X the rose is turned half round, along +Y by
// -3 pi / 2.
TEST(ViewportQuads, TheCompassRoseTurnsAgainstTheHeading) {
    const struct {
        ozmsdk_vec3_c forward;
        float c, s;  // cos and sin of the turn
    } cases[] = {{{1, 0, 0}, -1, 0}, {{0, 1, 0}, 0, 1}, {{-1, 0, 0}, 1, 0}, {{0, -1, 0}, 0, -1}};
    const float local[6][4] = {{1, -1, 0, 0}, {1, 1, 0, 1}, {-1, 1, 1, 1}, {1, -1, 0, 0}, {-1, 1, 1, 1}, {-1, -1, 1, 0}};
    for (const auto& c : cases) {
        float quad[viewport_quad_floats];
        viewport_compass_quad(c.forward, quad);
        for (int n = 0; n < 6; ++n) {
            const float i = local[n][0], j = local[n][1];
            expect_vertex(quad, n, 4.4f + 1.2f * (c.c * i - c.s * j), 1.2f * (c.s * i + c.c * j), -2.2f, local[n][2],
                          local[n][3]);
        }
    }
    // Along +X the first corner, local (1, -1), comes to (3.2, 1.2).
    float quad[viewport_quad_floats];
    viewport_compass_quad(ozmsdk_vec3_c(1, 0, 0), quad);
    expect_vertex(quad, 0, 3.2f, 1.2f, -2.2f, 0, 0);
}

TEST(ViewportQuads, TheFocusPlaneFacesTheCameraAtTheTargetDistance) {
    const ozmsdk_vec3_c p(1, 2, 3), fwd(1, 0, 0), strf(0, -1, 0), lift(0, 0, 1);
    float quad[viewport_quad_floats];
    viewport_focus_quad(p, fwd, strf, lift, 2, quad);
    // Two units ahead, four wide and high, the texture ten times each way.
    expect_vertex(quad, 0, 3, 0, 5, 10, 0);
    expect_vertex(quad, 1, 3, 0, 1, 10, 10);
    expect_vertex(quad, 2, 3, 4, 1, 0, 10);
    expect_vertex(quad, 3, 3, 0, 5, 10, 0);
    expect_vertex(quad, 4, 3, 4, 1, 0, 10);
    expect_vertex(quad, 5, 3, 4, 5, 0, 0);
    // A larger target moves the plane away and grows it with the distance.
    viewport_focus_quad(p, fwd, strf, lift, 140.96f, quad);
    expect_vertex(quad, 2, 141.96f, 142.96f, 3 - 140.96f, 0, 10);
}
