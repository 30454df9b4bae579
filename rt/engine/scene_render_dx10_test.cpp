// The whole post chain on a Direct3D 10 device: a scene whose colour pass
// is one known colour, rendered by the engine in four sub-frames through
// the downscale, bloom, adaptation and tonemap passes and averaged onto the
// back buffer, read back against the chain worked out here.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rt/engine/ozm_engine.h"
#include "rt/engine/post_ssao.h"
#include "rt/hal/hal_dx10_testing.h"
#include "rt/math/mat4.h"
#include "rt/math/mersenne.h"
#include "rt/hal/hal_wnd_dx10.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "testing/trace_lines.h"
#include "ui/wnd_testing.h"

namespace {

constexpr double scene_colour[3] = {0.5, 0.25, 0.1};

// The pre-pass clears to black at the depth; the colour pass fills the
// scene target with the colour. No helpers, and by default no effects: the
// tonemap of gain 1 (ISO 100) with the burn and gamma given.
class flat_scene_c : public ozm_scene_c {
public:
    flat_scene_c(int32_t burn, int32_t gamma) {
        vis_f.set_int(SCENE_SHOW_HELPERS, 0);
        tonemapping.set_int(SCENE_USE_ADAPTATION, 0);
        tonemapping.set_int(SCENE_ISO, 100);
        tonemapping.set_int(SCENE_BURN, burn);
        tonemapping.set_int(SCENE_GAMMA, gamma);
        lens.set_int(SCENE_USE_VIGNETTING, 0);
        lens.set_int(SCENE_USE_BLOOM, 0);
    }
    void render(ozm_engine_c* engine, int pass) override {
        const float black[4] = {0, 0, 0, 0};
        const float colour[4] = {float(scene_colour[0]), float(scene_colour[1]), float(scene_colour[2]), 1};
        engine->hal->clear(true, pass != 0, pass == 0 ? colour : black, depth);
    }
    float depth = 1;
};

double luminance(const double c[3]) { return 0.180857 * c[0] + 0.808946 * c[1] + 0.010197 * c[2]; }

// The screen's value of one channel: bloom adds each level's twice-blurred
// copy (nine taps weighted e^-|k| per direction) with factors S, 2S, ...;
// adaptation settles at once on gain / (Y + 0.01) of the 1 x 1 level (the
// colour itself); then Reinhard with burn and gamma.
std::vector<double> expected_screen(int32_t iso, int32_t burn, int32_t gamma, int32_t bloom, int32_t bloom_levels) {
    double w = 1;
    for (int k = 1; k <= 4; ++k) w += 2 * std::exp(-double(k));
    const double s = bloom ? (bloom / 3500.0) * (bloom / 3500.0) : 0;
    double bloomed[3];
    for (int k = 0; k < 3; ++k) bloomed[k] = scene_colour[k] * (1 + w * w * s * ((1 << bloom_levels) - 1));
    const double exposure = (iso / 250.0) / (luminance(scene_colour) + 0.01);
    const double f = iso / 100.0 * exposure;
    const double y = f * luminance(bloomed);
    std::vector<double> out;
    for (int k = 0; k < 3; ++k) {
        const double v = std::clamp(bloomed[k] * f * (1 + y * burn / 100.0) / (1 + y), 0.0, 1.0);
        out.push_back(255 * std::pow(v, 100.0 / gamma));
    }
    return out;
}

// An engine drawing through a window's back end with a default camera.
class SceneRenderDx10 : public ::testing::Test {
protected:
    bool start(int32_t w, int32_t h) {
        if (!test_window.create(w, h)) return false;
        engine.hal = window.hal;
        engine.params.hal = OZMSDK_HAL_DX10;
        engine.helper = new ozm_engine_helper_c(engine.hal, engine.mvp, &engine.res);
        engine.set_camera(ozm_camera_c{}, w, h);
        window.begin_frame();
        return true;
    }
    void TearDown() override {
        window.shutdown();
        engine.hal = nullptr;
    }

    dx10_test_window_t test_window;
    hal_wnd_dx10_c& window = test_window.window;
    ozm_engine_c engine;
};

TEST_F(SceneRenderDx10, AKnownColourComesThroughBloomAdaptationTonemapAndTheSubframeAverage) {
    ASSERT_TRUE(start(64, 48));
    engine.clock.frame_time = 1;  // adaptation 100 x 1 s / 10: the exposure settles in one sub-frame

    flat_scene_c scene(50, 220);
    scene.spfx.set_int(SCENE_USE_FSAA, 1);
    scene.spfx.set_int(SCENE_FSAA, 4);
    scene.tonemapping.set_int(SCENE_USE_ADAPTATION, 1);
    scene.tonemapping.set_int(SCENE_ADAPTATION, 100);
    scene.lens.set_int(SCENE_BLOOM, 100);

    for (bool bloom : {false, true}) {
        scene.lens.set_int(SCENE_USE_BLOOM, bloom);
        window.begin_frame();
        engine.render_scene(scene);
        ASSERT_GE(engine.post.targets.base, 0) << "the pipeline's shaders or targets were refused";
        ASSERT_EQ(engine.post.targets.last, 6);  // 64x48 down to 1x1: bloom on levels 2 to 5
        const std::vector<double> expected = expected_screen(100, 50, 220, bloom ? 100 : 0, 4);
        const std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
        ASSERT_EQ(pixels.size(), 64u * 48u);
        for (size_t at : {size_t(0), size_t(24 * 64 + 32), pixels.size() - 1}) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(pixels[at][k], expected[k], 1.5) << "bloom " << bloom << " channel " << k << " at " << at;
        }
        window.present();
    }
}

// Occlusion on the device: the pre-pass leaves every pixel at the far
// plane, which the occlusion pass counts as open (white), and the blur
// keeps white; so the colour is kept, and "Put SSAO" shows white instead.
TEST_F(SceneRenderDx10, OcclusionAtTheFarPlaneKeepsTheColourAndPutShowsWhite) {
    ASSERT_TRUE(start(64, 48));
    flat_scene_c scene(50, 220);
    scene.spfx.set_int(SCENE_USE_SSAO, 1);

    for (bool put : {false, true}) {
        scene.spfx.set_int(SCENE_PUT_SSAO, put);
        window.begin_frame();
        engine.render_scene(scene);
        ASSERT_GE(engine.post.targets.base, 0);
        ASSERT_GE(engine.post.ssao.shader_blur, 0) << "the occlusion shaders were refused by this compiler";
        // Without adaptation f = ISO / 100 = 1: Reinhard with burn on the
        // colour, or on white (Y = 1).
        const double white[3] = {1, 1, 1};
        const double* c = put ? white : scene_colour;
        const double y = luminance(c);
        const std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
        ASSERT_EQ(pixels.size(), 64u * 48u);
        for (int k = 0; k < 3; ++k) {
            const double v = std::clamp(c[k] * (1 + y * 0.5) / (1 + y), 0.0, 1.0);
            EXPECT_NEAR(pixels[24 * 64 + 32][k], 255 * std::pow(v, 1 / 2.2), 1.5) << "put " << put << " channel " << k;
        }
        window.present();
    }
}

// The occlusion of a flat depth (every pixel at 0.5) worked out here
// sample by sample: the tile's offset at the pixel, reflected on the
// directions, counted where it lands in front of the depth; then the blur
// across and down; shown alone ("Put SSAO") through a tonemap of gain 1,
// no burn and gamma 1: o / (1 + o).
TEST_F(SceneRenderDx10, OcclusionOfAFlatDepthMatchesTheSamplesWorkedOutHere) {
    constexpr int32_t w = 128, h = 96;
    ASSERT_TRUE(start(w, h));
    flat_scene_c scene(0, 100);
    scene.depth = 0.5f;
    scene.spfx.set_int(SCENE_USE_SSAO, 1);
    scene.spfx.set_int(SCENE_PUT_SSAO, 1);
    scene.spfx.set_int(SCENE_SSAO, 100);
    engine.render_scene(scene);
    ASSERT_GE(engine.post.ssao.shader_blur, 0) << "the occlusion shaders were refused by this compiler";
    const std::vector<rgba8_t> pixels = hal_dx10_read_back(window);
    ASSERT_EQ(pixels.size(), size_t(w * h));

    // The engine's generator was never drawn from before: the same tile.
    mersenne_c mt;
    uint8_t tile[16 * 16 * 3];
    ssao_build_tile(mt, tile);
    float refn[16][4];
    ssao_reflections(refn);
    ozmsdk_mat4_c mvp, imvp;
    std::copy_n(engine.mvp, 16, mvp.buf());
    imvp = mvp;
    ASSERT_TRUE(imvp.invert());
    const auto transform = [](const ozmsdk_mat4_c& m, const double in[4], double out[4]) {
        for (int r = 0; r < 4; ++r) out[r] = m.m(r, 0) * in[0] + m.m(r, 1) * in[1] + m.m(r, 2) * in[2] + m.m(r, 3) * in[3];
    };
    const double z0 = 0.5, rad = 0.4096;
    std::vector<double> raw(size_t(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double ndc[4] = {2 * (x + 0.5) / w - 1, 1 - 2 * (y + 0.5) / h, z0, 1};
            double p[4];
            transform(imvp, ndc, p);
            const uint8_t* t = tile + 3 * ((y % 16) * 16 + x % 16);
            double v[3];
            for (int a = 0; a < 3; ++a) v[a] = (t[a] / 255.0 * 2 - 1) * rad;
            int a = 0;
            for (int i = 0; i < 16; ++i) {
                const double moved[4] = {p[0] / p[3] + v[0], p[1] / p[3] + v[1], p[2] / p[3] + v[2], 1};
                double q[4];
                transform(mvp, moved, q);
                a += q[2] / q[3] < z0;
                const double d = v[0] * refn[i][0] + v[1] * refn[i][1] + v[2] * refn[i][2];
                for (int k = 0; k < 3; ++k) v[k] -= 2 * d * refn[i][k];
            }
            raw[size_t(y * w + x)] = std::pow(std::clamp(1.5 * a / 16, 0.0, 1.0), 2.2);
        }
    // Every tap of the blur counts: the pre-pass is the same everywhere.
    const auto blur = [&](const std::vector<double>& in, int dx, int dy) {
        std::vector<double> out(in.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                double sum = 0;
                for (int k = -8; k <= 8; ++k)
                    sum += in[size_t(std::clamp(y + k * dy, 0, h - 1) * w + std::clamp(x + k * dx, 0, w - 1))];
                out[size_t(y * w + x)] = sum / 17;
            }
        return out;
    };
    const std::vector<double> occlusion = blur(blur(raw, 1, 0), 0, 1);
    double lowest = 1, highest = 0;
    // Within 24 pixels of the border, samples that leave the screen read the
    // depth by the device's edge rule and the blur spreads them: the inside.
    for (int32_t y = 24; y < h - 24; y += 5)
        for (int32_t x = 24; x < w - 24; x += 7) {
            const double o = occlusion[size_t(y * w + x)];
            lowest = std::min(lowest, o);
            highest = std::max(highest, o);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(pixels[size_t(y * w + x)][k], 255 * o / (1 + o), 3.0) << x << "," << y << " channel " << k;
        }
    // Neither all open nor all closed: the samples decide.
    EXPECT_GT(lowest, 0.05);
    EXPECT_LT(highest, 0.95);
}

}  // namespace

#endif
