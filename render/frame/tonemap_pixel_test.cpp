/*
 * Checks map_pixel stage by stage against hand-derived numbers. The fixture owns one tonemap_c;
 * each test sets block values, calls prepare_set for the affected set and maps a pixel through
 * map. map's defaults pick the centre of a 100 × 100 image, where vignetting has no effect.
 * make_plain isolates later stages by replacing the default burn operator, gamma and vignetting.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "render/frame/tonemap.h"

namespace {

using rgb_t = std::array<float, 3>;

class tonemap_pixel : public ::testing::Test {
protected:
    // Linear operator, gamma 1 and no vignetting, so later steps show plainly.
    void make_plain(TONEMAP_SET s = TONEMAP_SET_MAIN) {
        tonemap.tone[s].set_int(TONE_OPERATOR, TONEMAP_LINEAR);
        tonemap.tone[s].set_int(TONE_GAMMA, 100);
        tonemap.lens[s].set_int(TONEMAP_LENS_USE_VIGNETTING, 0);
        tonemap.prepare_set(s);
    }
    rgb_t map(rgb_t c, int32_t x = 50, int32_t y = 50, int32_t w = 100, int32_t h = 100, bool apply = true,
              TONEMAP_SET s = TONEMAP_SET_MAIN) const {
        tonemap.map_pixel(c.data(), s, x, y, w, h, apply);
        return c;
    }
    static void expect_near(const rgb_t& got, const rgb_t& want, float tolerance = 1e-5f) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
    }

    tonemap_c tonemap;
};

TEST_F(tonemap_pixel, without_apply_every_operator_only_clamps) {
    for (int32_t op : {TONEMAP_FAUX_COLOR, TONEMAP_LINEAR, TONEMAP_BURN}) {
        tonemap.tone[0].set_int(TONE_OPERATOR, op);
        tonemap.prepare_set(TONEMAP_SET_MAIN);
        EXPECT_EQ(map({-0.5f, 0.25f, 3.0f}, 0, 0, 100, 100, false), (rgb_t{0.0f, 0.25f, 1.0f})) << op;
        // Not-a-number becomes 0, not 1, because unit_clamp tests v > 0 first.
        EXPECT_EQ(map({NAN, 1.0f, 0.0f}, 0, 0, 100, 100, false), (rgb_t{0.0f, 1.0f, 0.0f})) << op;
    }
}

// Grey inputs: their luminance is the grey value.
TEST_F(tonemap_pixel, faux_colours_run_from_blue_through_green_to_red) {
    tonemap.tone[0].set_int(TONE_OPERATOR, TONEMAP_FAUX_COLOR);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    // A grey l gives (2l-1, 1-2|l-0.5|, 1-2l) clamped: 0.25 gives (0, 0.5, 0.5), and 4 saturates
    // to red.
    const struct {
        float l;
        rgb_t want;
    } cases[] = {{0.0f, {0, 0, 1}}, {0.5f, {0, 1, 0}}, {1.0f, {1, 0, 0}}, {0.25f, {0, 0.5f, 0.5f}}, {4.0f, {1, 0, 0}}};
    for (const auto& c : cases) {
        // The corner pixel: vignetting (on by default) must not matter.
        expect_near(map({c.l, c.l, c.l}, 0, 0), c.want);
        expect_near(map({c.l, c.l, c.l}, 50, 50), c.want);
    }
    // ISO 200 doubles exposure, so grey 0.25 is read as 0.5 and maps to pure green.
    tonemap.tone[0].set_int(TONE_ISO_FILM, 200);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    expect_near(map({0.25f, 0.25f, 0.25f}), {0, 1, 0});
}

TEST_F(tonemap_pixel, vignetting_darkens_away_from_the_centre) {
    make_plain();
    tonemap.lens[0].set_int(TONEMAP_LENS_USE_VIGNETTING, 1);  // strength 54 degrees
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    const rgb_t grey{0.25f, 0.25f, 0.25f};
    EXPECT_EQ(map(grey, 50, 50, 100, 100), grey);
    // With odd sizes, integer halving puts the centre at (50, 25), so dx = dy = 0 and f = 1.
    EXPECT_EQ(map(grey, 50, 25, 101, 51), grey);  // floor(W / 2), floor(H / 2)
    // f = W^2 / (dx^2 k + W^2) with k = (2 tan 27 deg)^2, exposure times f^2.
    const float edge = 0.157566375f;
    // Here k ≈ 1.0385 and f = 10000 / (2500·1.0385 + 10000) ≈ 0.7939, so the output is 0.25·f² ≈
    // 0.1576.
    expect_near(map(grey, 0, 50, 100, 100), {edge, edge, edge});
    expect_near(map(grey, 50, 0, 100, 100), {edge, edge, edge});
    // The corner adds dy = 50 to dx = 50, so its fall-off is stronger than at either edge
    // midpoint.
    EXPECT_LT(map(grey, 0, 0, 100, 100)[0], edge);

    tonemap.lens[0].set_int(TONEMAP_LENS_USE_VIGNETTING, 0);
    // Even an extreme angle has no effect once the switch is off, because prepare_set zeroes
    // vignetting and the pixel stays unchanged.
    tonemap.lens[0].set_int(TONEMAP_LENS_VIGNETTING, 180);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    EXPECT_EQ(map(grey, 0, 0, 100, 100), grey);
}

TEST_F(tonemap_pixel, burn_100_equals_linear) {
    tonemap.tone[0].set_int(TONE_BURN, 100);
    // Set 1 uses the linear operator and set 0 burns at 100; both keep the default gamma and
    // vignetting, so only the operator could make them differ.
    tonemap.tone[1].set_int(TONE_OPERATOR, TONEMAP_LINEAR);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    tonemap.prepare_set(TONEMAP_SET_BLENDING);
    const rgb_t colours[] = {{0.1f, 0.2f, 0.3f}, {1.0f, 0.5f, 0.25f}, {3.0f, 2.0f, 0.1f}, {0, 0, 0}, {0.02f, 0, 0.9f}};
    for (const rgb_t& c : colours) {
        const rgb_t linear = map(c, 10, 20, 64, 48, true, TONEMAP_SET_BLENDING);
        expect_near(map(c, 10, 20, 64, 48), linear, 1e-6f);
    }
}

TEST_F(tonemap_pixel, burn_compresses_by_luminance_and_highlights_lose_colour) {
    make_plain();
    tonemap.tone[0].set_int(TONE_OPERATOR, TONEMAP_BURN);  // burn 75
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    // For grey 0.5, l = 0.5 and scale = (0.75·0.5 + 1)/1.5 ≈ 0.9167, giving 0.4583; a grey has no
    // highlight colour to lose.
    expect_near(map({0.5f, 0.5f, 0.5f}), {0.458333333f, 0.458333333f, 0.458333333f});
    expect_near(map({1.0f, 0.5f, 0.0f}), {0.905085827f, 0.454981593f, 0.004877359f});
    // Negative input is cut to 0 before the operator, so it stays black.
    expect_near(map({-1.0f, 0.0f, 0.0f}), {0, 0, 0});

    make_plain();
    // P = 1.25, q = 0.75, f = 1 - 0.025 * 2 * q^4; then clamped.
    expect_near(map({2.0f, 0.5f, 0.0f}), {1.0f, 0.511865234f, 0.019775391f});
    // The same channels permuted give the same values permuted, so the median pick does not depend
    // on channel order.
    expect_near(map({0.0f, 2.0f, 0.5f}), {0.019775391f, 1.0f, 0.511865234f});
}

TEST_F(tonemap_pixel, gamma_then_brightness_then_contrast) {
    make_plain();
    // Gamma 200 gives exponent 0.5, so 0.25 becomes 0.5.
    tonemap.tone[0].set_int(TONE_GAMMA, 200);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    expect_near(map({0.25f, 0.25f, 0.25f}), {0.5f, 0.5f, 0.5f});

    // Brightness 50 adds 50/255 ≈ 0.196. Contrast 50 stretches the -0.25 from 0.5 by (1 +
    // 50/127.5)² ≈ 1.938, reaching 0.0155. Contrast -50 uses the fourth root, ≈ 0.883, reaching
    // 0.279. With both, the offset is added first and then stretched, reaching 0.395.
    const struct {
        int32_t brightness, contrast;
        float want;
    } cases[] = {{50, 0, 0.446078431f}, {0, 50, 0.015474817f}, {0, -50, 0.279256518f}, {50, 50, 0.395494568f}};
    for (const auto& c : cases) {
        make_plain();
        tonemap.tone[0].set_int(TONE_BRIGHTNESS, c.brightness);
        tonemap.tone[0].set_int(TONE_CONTRAST, c.contrast);
        tonemap.prepare_set(TONEMAP_SET_MAIN);
        expect_near(map({0.25f, 0.25f, 0.25f}), {c.want, c.want, c.want});
    }
}

TEST_F(tonemap_pixel, colour_correction_runs_only_for_levels_saturation_or_temperature) {
    EXPECT_FALSE(tonemap.prepared[0].color_correction);  // density 25 does not count
    const struct {
        int32_t value, setting;
        bool on;
    } cases[] = {{POST_DENSITY, 0, false}, {POST_DENSITY, 100, false}, {POST_KELVIN, 6700, true},
                 {POST_RED, 1, true},      {POST_BLUE, -3, true},      {POST_SATURATION, -5, true}};
    for (const auto& c : cases) {
        // Each case uses a fresh tonemap, so only its one changed post value differs from the
        // defaults.
        tonemap_c fresh;
        fresh.post[1].set_int(c.value, c.setting);
        // Only set 1 is prepared, so set 0's constants must stay as constructed.
        fresh.prepare_set(TONEMAP_SET_BLENDING);
        EXPECT_EQ(fresh.prepared[1].color_correction, c.on) << c.value << " " << c.setting;
        EXPECT_FALSE(fresh.prepared[0].color_correction);
    }
}

TEST_F(tonemap_pixel, saturation_minus_100_greys_before_levels_and_temperature) {
    make_plain();
    const rgb_t c{0.8f, 0.3f, 0.1f};
    const rgb_t uncorrected = map(c);
    // d is taken from the uncorrected output, because colour correction keeps the luminance it
    // measured before its own steps.
    const float d = tonemap_luminance(uncorrected.data());
    const rgb_t grey{d, d, d};
    tonemap.post[0].set_int(POST_SATURATION, -100);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    expect_near(map(c), grey);

    // The grey, not the hue, meets the levels and the temperature.
    tonemap.post[0].set_int(POST_RED, 40);
    tonemap.post[0].set_int(POST_KELVIN, 3100);
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    const rgb_t tinted = map(c);
    // Saturation runs first, so the coloured input and its grey reach the levels and tint as the
    // same grey.
    expect_near(map(grey), tinted);
    // Red +40 together with the 3100 temperature setting leaves red above blue.
    EXPECT_GT(tinted[0], tinted[2]);
}

TEST_F(tonemap_pixel, levels_and_temperature_keep_the_luminance) {
    const struct {
        int32_t red, kelvin, density;
        rgb_t ratio;  // wanted output divided by its green
    } cases[] = {
        {50, 6500, 25, {std::pow(1.0f + 50 / 127.5f, 0.8f), 1, 1}},
        {-50, 6500, 25, {std::pow(1.0f - 50 / 127.5f, 0.5f), 1, 1}},
        {0, 2100, 100, {255.0f / 133, 1, 12.0f / 133}},
        {0, 2100, 0, {1, 1, 1}},
    };
    // make_plain runs first in each case. The ratios to green show the level or tint while
    // luminance stays at the input: red 50 scales red by (1 + 50/127.5)^0.8, red -50 by (1 -
    // 50/127.5)^0.5, and density 0 at 2100 leaves all channels equal.
    for (const auto& c : cases) {
        make_plain();
        tonemap.post[0].set_int(POST_RED, c.red);
        tonemap.post[0].set_int(POST_KELVIN, c.kelvin);
        tonemap.post[0].set_int(POST_DENSITY, c.density);
        tonemap.prepare_set(TONEMAP_SET_MAIN);
        const rgb_t out = map({0.4f, 0.4f, 0.4f});
        // The final d/l rescale holds luminance at the 0.4 input.
        EXPECT_NEAR(tonemap_luminance(out.data()), 0.4f, 1e-5f) << c.red << " " << c.kelvin;
        expect_near({out[0] / out[1], 1, out[2] / out[1]}, c.ratio);
    }
}

TEST_F(tonemap_pixel, sets_are_prepared_and_used_separately) {
    const rgb_t c{0.3f, 0.2f, 0.1f};
    const rgb_t before = map(c);
    tonemap.tone[1].set_int(TONE_OPERATOR, TONEMAP_FAUX_COLOR);
    tonemap.prepare_set(TONEMAP_SET_BLENDING);
    EXPECT_EQ(map(c), before);
    tonemap.tone[0].set_int(TONE_ISO_FILM, 800);
    EXPECT_EQ(map(c), before);  // not yet prepared
    tonemap.prepare_set(TONEMAP_SET_MAIN);
    // Once prepared, ISO 800 gives exposure 8, so red rises.
    EXPECT_GT(map(c)[0], before[0]);
}

}  // namespace
