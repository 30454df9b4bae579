#include "app/viewport/viewport_sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "render/scene/sky.h"

namespace {

const float* vertex(const std::vector<float>& v, int j, int k) { return v.data() + (j * 41 + k) * 6; }

}  // namespace

TEST(ViewportSky, TheStripPairsEachRowWithTheNextOverFortyColumns) {
    std::vector<uint16_t> indices(viewport_sky_strip_indices + 16, 0xFFFF);
    ASSERT_EQ(viewport_sky_strip(indices.data()), 3200);
    EXPECT_EQ(indices[3200], 0xFFFF);  // nothing written past the strip
    int32_t n = 0;
    for (int j = 0; j < 40; ++j) {
        for (int k = 0; k < 40; ++k) {
            EXPECT_EQ(indices[n++], j * 41 + k);
            EXPECT_EQ(indices[n++], (j + 1) * 41 + k);
        }
    }
    // Drawn with 57,600 floats: the draw's 9,600 vertices of 24 bytes
    // cover every index, and its 57,600 / 18 - 2 strip triangles are those
    // of 3,200 indices.
    EXPECT_EQ(viewport_sky_draw_floats / 18 - 2, 3198);
    EXPECT_EQ(viewport_sky_draw_floats / 18, viewport_sky_strip_indices);
    EXPECT_GT(viewport_sky_draw_floats / 6, 40 * 41 + 39);
}

TEST(ViewportSky, TheDomeIsASphereOfOneMetreAroundTheEye) {
    lvx_sky_c sky;
    std::vector<float> v(viewport_sky_vertices * 6 + 6, -7.0f);
    viewport_sky_dome(sky, v.data());
    EXPECT_EQ(v[viewport_sky_vertices * 6], -7.0f);
    for (int j = 0; j < 41; ++j) {
        for (int k = 0; k < 41; ++k) {
            const float* p = vertex(v, j, k);
            const double polar = j * std::numbers::pi / 40, azimuth = k * 2 * std::numbers::pi / 40;
            EXPECT_NEAR(p[0], 40.96 * std::cos(azimuth) * std::sin(polar), 1e-4);
            EXPECT_NEAR(p[1], 40.96 * std::sin(azimuth) * std::sin(polar), 1e-4);
            EXPECT_NEAR(p[2], 40.96 * std::cos(polar), 1e-4);
            for (int c = 3; c < 6; ++c) {
                EXPECT_GE(p[c], 0.0f);
                EXPECT_LE(p[c], 1.0f);
            }
        }
    }
    // Row 0 is the zenith, row 20 the horizon (azimuth 90 degrees at k = 10).
    EXPECT_NEAR(vertex(v, 20, 10)[1], 40.96, 1e-4);
}

// The sky below the horizon shows the horizon's radiance, so the lower
// half of the dome repeats the horizon row's colours; a day sky is not
// black.
TEST(ViewportSky, BelowTheHorizonTheDomeHasTheHorizonsColours) {
    lvx_sky_c sky;
    std::vector<float> v(viewport_sky_vertices * 6);
    viewport_sky_dome(sky, v.data());
    float brightest = 0;
    for (int k = 0; k < 41; ++k) {
        for (int j = 21; j < 41; ++j)
            for (int c = 3; c < 6; ++c) EXPECT_NEAR(vertex(v, j, k)[c], vertex(v, 20, k)[c], 1e-4) << j << "," << k;
        for (int j = 0; j <= 20; ++j) brightest = std::max(brightest, vertex(v, j, k)[4]);
    }
    EXPECT_GT(brightest, 0.05f);
}
