/*
 * Checks the tile and directions against a Halton reference written out by hand. It then drives
 * engine_ssao_t through a recording HAL and a subclass that refuses chosen requests, pinning down
 * which HAL calls each fit makes.
 */
#include "rt/engine/post_ssao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "rt/math/mersenne.h"
#include "testing/hal_recording.h"

namespace {

// Mirrors the base-b digits of i after the point. For example, i = 6 in base 5 has digits 1, 1 and
// gives 0.2 + 0.04 = 0.24.
double radical_inverse(uint32_t i, uint32_t b) {
    double value = 0, scale = 1.0 / b;
    for (; i; i /= b, scale /= b) value += (i % b) * scale;
    return value;
}

using rgb_t = std::array<int, 3>;

TEST(PostSsao, TheTileHoldsTheFirst256HaltonPointsInsideTheBallOnePerPixel) {
    mersenne_c mt;
    uint8_t tile[16 * 16 * 3];
    ssao_build_tile(mt, tile);
    // The points by hand: bases 5, 7 and 11, rejected outside the unit ball.
    std::vector<rgb_t> expected;
    // Starts at index 0 like the builder. There every base gives 0, and the point (-1, -1, -1)
    // lies outside the ball and is rejected.
    for (uint32_t i = 0; expected.size() < 256; ++i) {
        double p[3] = {2 * radical_inverse(i, 5) - 1, 2 * radical_inverse(i, 7) - 1, 2 * radical_inverse(i, 11) - 1};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1) continue;
        rgb_t stored;
        for (int a = 0; a < 3; ++a) stored[a] = int((p[a] + 1) * 127.5);
        expected.push_back(stored);
    }
    std::vector<rgb_t> placed;
    for (int k = 0; k < 256; ++k) placed.push_back({tile[3 * k], tile[3 * k + 1], tile[3 * k + 2]});
    // With 256 points and 256 pixels, a tile with no black pixel means each point landed in its
    // own pixel.
    EXPECT_EQ(std::count(placed.begin(), placed.end(), rgb_t{0, 0, 0}), 0) << "every pixel filled";
    // Placed by the random numbers, so compared as sets.
    std::sort(expected.begin(), expected.end());
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, expected);

    // Another generator state places them elsewhere.
    uint8_t other[16 * 16 * 3];
    // mt has advanced past the first build's draws, so the same points land in other pixels.
    ssao_build_tile(mt, other);
    EXPECT_FALSE(std::equal(tile, tile + sizeof tile, other));
}

TEST(PostSsao, ReflectionsAreUnitDirectionsFromTheHaltonAnglesAndHeights) {
    float refn[16][4];
    ssao_reflections(refn);
    for (int j = 0; j < 16; ++j) {
        // The reference takes the height from base 7 and the angle from base 5, on a circle of
        // radius sqrt(1 - z²) at that height.
        const double z = 2 * radical_inverse(j, 7) - 1, phi = 2 * 3.14159265358979323846 * radical_inverse(j, 5);
        const double r = std::sqrt(1 - z * z);
        EXPECT_NEAR(refn[j][0], r * std::cos(phi), 1e-6) << j;
        EXPECT_NEAR(refn[j][1], r * std::sin(phi), 1e-6) << j;
        EXPECT_NEAR(refn[j][2], z, 1e-6) << j;
        EXPECT_EQ(refn[j][3], 0);
    }
    // At j = 0 both inverses are 0, so z = -1, r = 0 and the direction is (0, 0, -1).
    EXPECT_NEAR(refn[0][2], -1, 1e-7);
    EXPECT_FLOAT_EQ(ssao_radius(100), 0.4096f);
    EXPECT_FLOAT_EQ(ssao_radius(2000), 8.192f);
}

TEST(PostSsao, ResourcesAreBuiltOnceRefittedToANewSizeAndWhatIsRefusedIsNotAskedAgain) {
    hal_recording_c hal;
    mersenne_c mt;
    engine_ssao_t ssao;
    // The first fit makes everything in builder order: the tile texture, both targets, then the
    // occlusion shader before the blur.
    ASSERT_TRUE(ssao.fit(hal, mt, 320, 200));
    const std::vector<std::string> made = {
        "create_texture 0 16x16 format 3 mips 1 flags 0",
        "add_render_target 1 320x200 format 4 samples 1 flags 0",
        "add_render_target 2 320x200 format 4 samples 1 flags 0",
        "add_shader 0 ozm_ssao1 header vertex fragment",
        "add_shader 1 ozm_ssao2 header vertex fragment",
    };
    EXPECT_EQ(hal.calls, made);
    hal.calls.clear();
    ASSERT_TRUE(ssao.fit(hal, mt, 320, 200));
    EXPECT_TRUE(hal.calls.empty());
    // A new size remakes only the targets. The old handles 1 and 2 are deleted before 3 and 4 are
    // made, and the tile and shaders are left alone.
    ASSERT_TRUE(ssao.fit(hal, mt, 100, 50));
    const std::vector<std::string> refitted = {"del_texture 1", "del_texture 2",
                                               "add_render_target 3 100x50 format 4 samples 1 flags 0",
                                               "add_render_target 4 100x50 format 4 samples 1 flags 0"};
    EXPECT_EQ(hal.calls, refitted);

    // What the HAL refuses is not asked for again every sub-frame: a shader
    // until the device is new, targets until the window has another size.
    struct refusing_c : hal_recording_c {
        int32_t add_shader(const char* name, const char* v, const char* g, const char* f, const char* h) override {
            return std::string(name) == "ozm_ssao2" && refuse ? -1 : hal_recording_c::add_shader(name, v, g, f, h);
        }
        int32_t add_render_target(int32_t w, int32_t h, int32_t format, int32_t samples, int32_t flags) override {
            return w == refused_width ? -1 : hal_recording_c::add_render_target(w, h, format, samples, flags);
        }
        bool refuse = true;
        int32_t refused_width = 0;
    } refusing;
    engine_ssao_t second;
    // The tile, targets and occlusion shader succeed, but the blur is refused, so fit fails.
    EXPECT_FALSE(second.fit(refusing, mt, 64, 64));
    refusing.refuse = false;
    refusing.calls.clear();
    // shaders_tried is already set, so even a willing HAL is not asked. Only forget clears it, and
    // the next fit then builds the tile, targets and shaders anew.
    EXPECT_FALSE(second.fit(refusing, mt, 64, 64));
    EXPECT_TRUE(refusing.calls.empty());
    second.forget();
    EXPECT_TRUE(second.fit(refusing, mt, 64, 64));

    refusing.refused_width = 48;
    refusing.calls.clear();
    // Width 48 is refused at ssao_a, so ssao_b is never requested. The 64 x 64 targets were
    // deleted beforehand.
    EXPECT_FALSE(second.fit(refusing, mt, 48, 32));
    EXPECT_EQ(second.ssao_a, -1) << "no target of the old size is kept";
    const size_t asked = refusing.calls.size();
    // The refused size matches, so fit returns false without a single HAL call.
    EXPECT_FALSE(second.fit(refusing, mt, 48, 32));
    EXPECT_EQ(refusing.calls.size(), asked);
    // Another width is asked for again and accepted.
    EXPECT_TRUE(second.fit(refusing, mt, 50, 32));
}

}  // namespace
