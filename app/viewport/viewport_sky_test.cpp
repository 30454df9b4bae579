#include "app/viewport/viewport_sky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "render/material/color.h"
#include "render/material/spectrum.h"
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

// A vertex's colour is the sky's radiance in its direction divided by 450,
// then made a display colour: / 106.8, clamped to [0, 1], ^ (1 / 2.2). Many
// of the default day sky's colours lie inside (0, 1), where the scale shows.
TEST(ViewportSky, TheColoursAreTheRadianceOver450InDisplayColour) {
    lvx_sky_c sky;
    std::vector<float> v(viewport_sky_vertices * 6);
    viewport_sky_dome(sky, v.data());
    int32_t between = 0;
    for (int j = 0; j < 41; ++j) {
        for (int k = 0; k < 41; ++k) {
            const double polar = j * std::numbers::pi / 40, azimuth = k * 2 * std::numbers::pi / 40;
            const double direction[3] = {std::cos(azimuth) * std::sin(polar), std::sin(azimuth) * std::sin(polar),
                                         std::cos(polar)};
            spectrum_t radiance;
            sky.radiance(direction, radiance);
            color3_t rgb;
            spectrum_to_rgb(radiance, rgb);
            for (int c = 0; c < 3; ++c) {
                const double expected = std::pow(std::clamp(rgb[c] / 450.0 / 106.8, 0.0, 1.0), 1 / 2.2);
                EXPECT_NEAR(vertex(v, j, k)[3 + c], expected, 2e-3) << j << "," << k << "," << c;
                between += expected > 0.05 && expected < 0.95;
            }
        }
    }
    EXPECT_GT(between, 300);
}
