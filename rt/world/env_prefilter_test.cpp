/*
 * Tests the prefilter. It checks face directions against the Direct3D axes, and where roughness 0
 * reads, using half-lit panoramas. It checks that a flat panorama stays flat at every roughness
 * and size, and compares a single lit texel with a brute-force lobe model whose reach must widen.
 * It also checks the level list from env_levels.
 */
#include "rt/world/env_prefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "foundation/image/img.h"

namespace {

// A panorama of 4 n0 x 2 n0 texels, each the value of f at its cell centre
// (theta from +Z, phi from +X toward +Y).
img_c panorama_of(int32_t n0, const std::function<float(double theta, double phi)>& f) {
    img_c image(4 * n0, 2 * n0, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    float* p = reinterpret_cast<float*>(image.buf());
    for (int32_t r = 0; r < image.h(); ++r) {
        for (int32_t c = 0; c < image.w(); ++c, p += 3) {
            // The channels are v, 2v and 0.25, so a swapped or mixed channel shows up.
            const float v = f((r + 0.5) * std::numbers::pi / image.h(), (c + 0.5) * 2 * std::numbers::pi / image.w());
            p[0] = v;
            p[1] = 2 * v;
            p[2] = 0.25f;
        }
    }
    return image;
}

std::vector<float> level_of(const img_c& panorama, int32_t n, int32_t roughness) {
    // 6 faces x n n texels x 3 floats.
    std::vector<float> level(size_t(18 * n * n));
    env_prefilter_level(panorama, n, roughness, level.data());
    return level;
}

TEST(EnvPrefilter, FaceCentresLookAlongTheirAxes) {
    const double axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32_t f = 0; f < 6; ++f) {
        double d[3];
        // With n = 1 and the centre sample, u = t = 0, so the direction is exactly face_axes'
        // centre.
        env_face_direction(f, 1, 0, 0, 0.5, 0.5, d);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d[k], axes[f][k]) << f;
    }
    // Face 0 (+X): rows run toward -Y, columns toward -Z (Direct3D).
    double d[3];
    env_face_direction(0, 2, 0, 1, 0.5, 0.5, d);
    // n = 2, row 0, column 1: u = -0.5 and t = 0.5 give (1, 0.5, -0.5) before normalising, whose
    // length is sqrt(1.5).
    const double s = 1 / std::sqrt(1.5);
    EXPECT_NEAR(d[0], s, 1e-12);
    EXPECT_NEAR(d[1], 0.5 * s, 1e-12);
    EXPECT_NEAR(d[2], -0.5 * s, 1e-12);
}

TEST(EnvPrefilter, SharpLevelReadsThePanoramaCellUnderEachTexel) {
    // 1 above the horizon, 0 below; and 1 on the +Y half of the azimuth.
    const img_c upper = panorama_of(4, [](double theta, double) { return theta < std::numbers::pi / 2 ? 1.0f : 0.0f; });
    const img_c north = panorama_of(4, [](double, double phi) { return phi < std::numbers::pi ? 1.0f : 0.0f; });
    const std::vector<float> u = level_of(upper, 2, 0), n = level_of(north, 2, 0);
    // Index of the red float for n = 2: ((face x 2 + row) x 2 + column) x 3.
    auto red = [](const std::vector<float>& level, int face, int row, int column) {
        return level[size_t(((face * 2 + row) * 2 + column) * 3)];
    };
    // On face 0, column 0 has t = -0.5 along (0,0,-1), so it leans toward +Z. Row 0 has u = -0.5
    // along (0,-1,0), so it leans toward +Y.
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(red(u, 0, row, 0), 1.0f);  // face 0 column 0 looks up (+Z)
        EXPECT_EQ(red(u, 0, row, 1), 0.0f);
        EXPECT_EQ(red(n, 0, 0, row), 1.0f);  // its row 0 looks toward +Y
        EXPECT_EQ(red(n, 0, 1, row), 0.0f);
        for (int column = 0; column < 2; ++column) {
            // Faces 4 and 5 (+Z and -Z) lie wholly above or below the horizon, and faces 2 and 3
            // (+Y and -Y) wholly on either side of the azimuth split.
            EXPECT_EQ(red(u, 4, row, column), 1.0f);
            EXPECT_EQ(red(u, 5, row, column), 0.0f);
            EXPECT_EQ(red(n, 2, row, column), 1.0f);
            EXPECT_EQ(red(n, 3, row, column), 0.0f);
        }
    }
}

TEST(EnvPrefilter, AConstantPanoramaStaysConstantAtEveryRoughness) {
    // A flat input checks that the 4 x 4 mean and the lobe weights both come back to the input
    // value.
    const img_c flat = panorama_of(2, [](double, double) { return 0.75f; });
    for (int32_t roughness : {0, 20, 40, 60, 80, 100}) {
        // n = 3 adds an odd size, whose texel centres do not fall on the face's centre lines.
        for (int32_t n : {1, 3, 4}) {
            const std::vector<float> level = level_of(flat, n, roughness);
            for (size_t t = 0; t < level.size(); t += 3) {
                ASSERT_NEAR(level[t], 0.75f, 1e-5f) << roughness << " " << n << " " << t;
                ASSERT_NEAR(level[t + 1], 1.5f, 1e-5f) << roughness << " " << n << " " << t;
                ASSERT_NEAR(level[t + 2], 0.25f, 1e-5f) << roughness << " " << n << " " << t;
            }
        }
    }
}

TEST(EnvPrefilter, ABrightTexelSpreadsIntoAWideningLobe) {
    // One lit texel of an 8 x 4 panorama: row 1, column 2.
    const int32_t n0 = 2, lit_row = 1, lit_column = 2;
    img_c panorama(4 * n0, 2 * n0, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    reinterpret_cast<float*>(panorama.buf())[(lit_row * panorama.w() + lit_column) * 3] = 1;
    auto centre = [&](int r, int c, double e[3]) {
        const double theta = (r + 0.5) * std::numbers::pi / panorama.h();
        const double phi = (c + 0.5) * 2 * std::numbers::pi / panorama.w();
        e[0] = std::sin(theta) * std::cos(phi);
        e[1] = std::sin(theta) * std::sin(phi);
        e[2] = std::cos(theta);
    };
    double lit[3];
    // lit is the centre of row 1, column 2: polar angle 3 pi / 8, azimuth 5 pi / 8.
    centre(lit_row, lit_column, lit);

    const int32_t n = 4;
    int previous_reach = 0;
    // Every share is at most 1, so 2 lets the first roughness pass the peak check.
    double previous_peak = 2;
    for (int32_t roughness : {20, 60, 100}) {
        // The test's model of the lobe exponent: (100 / roughness)^3, so 125 at 20, about 4.63 at
        // 60, and the plain cosine at 100.
        const double exponent = roughness == 100 ? 1 : std::pow(100.0 / roughness, 3);
        const std::vector<float> level = level_of(panorama, n, roughness);
        int reach = 0;
        double peak = 0;
        for (int f = 0; f < 6; ++f) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    double d[3];
                    env_face_direction(f, n, i, j, 0.5, 0.5, d);
                    // The lobe-weighted share of the lit texel, over every texel facing d.
                    double own = 0, all = 0;
                    for (int r = 0; r < panorama.h(); ++r) {
                        for (int c = 0; c < panorama.w(); ++c) {
                            double e[3];
                            centre(r, c, e);
                            const double cosine = d[0] * e[0] + d[1] * e[1] + d[2] * e[2];
                            if (cosine <= 0) continue;
                            const double w = std::pow(cosine, exponent);
                            all += w;
                            if (r == lit_row && c == lit_column) own = w;
                        }
                    }
                    // The lit texel's share of the lobe weight. With only its red set to 1, this
                    // is what integrate should give for red.
                    const double expected = all > 0 ? own / all : 0;
                    const float got = level[size_t(((f * n + i) * n + j) * 3)];
                    ASSERT_NEAR(got, expected, 1e-5 + 1e-5 * expected) << roughness << " face " << f << " " << i << "," << j;
                    // reach counts texels where the lit cell's share is above 1e-3.
                    if (got > 1e-3) ++reach;
                    peak = std::max(peak, double(got));
                }
            }
        }
        // A wider lobe reaches more texels and spreads the same light thinner, so reach must grow
        // while the peak falls.
        EXPECT_GT(reach, previous_reach) << roughness;
        EXPECT_LT(peak, previous_peak) << roughness;
        previous_reach = reach;
        previous_peak = peak;
    }
}

TEST(EnvPrefilter, LevelPlanHalvesDownToOneWithRoughnessCappedAt100) {
    const std::vector<env_level_t> levels = env_levels(256);
    ASSERT_EQ(levels.size(), 9u);
    const int32_t sizes[9] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
    // 20 more per level, held at 100 from the sixth level on.
    const int32_t roughness[9] = {0, 20, 40, 60, 80, 100, 100, 100, 100};
    int64_t texels = 0;
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(levels[k].size, sizes[k]) << k;
        EXPECT_EQ(levels[k].roughness, roughness[k]) << k;
        texels += int64_t(levels[k].size) * levels[k].size;
    }
    EXPECT_EQ(texels, 87381);  // 256^2 + 128^2 + ... + 1 = (4^9 - 1) / 3
    EXPECT_EQ(env_levels(1).size(), 1u);
    // 3 >> 1 is 1, and 1 >> 1 is 0, so the list stops after two levels.
    EXPECT_EQ(env_levels(3).size(), 2u);  // 3, 1
    EXPECT_TRUE(env_levels(0).empty());
}

}  // namespace
