/*
 * Tests viewport_color on materials built in place. set_flat_colour fills a layer's colour row
 * with one value in every band, and expect_rgb compares the three channels within a tolerance. The
 * first test checks that basic and emitter layers come out gamma-encoded. The second checks that a
 * group layer, an out-of-range index and a null material give white, resetting rgb to zero before
 * each call so that the white must come from the call itself.
 */
#include "app/viewport/viewport_color.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/custom_spectrum.h"

namespace {

// The layer's colour row made a flat spectrum of that value in every band.
void set_flat_colour(material_c& material, int32_t layer, double value) {
    auto* colour = static_cast<spectrum_value_t*>(material.layer(layer)->blocks[1].custom_data(0));
    // An ASSERT in a void helper returns from the helper only; the test goes on, and the failure
    // is still recorded.
    ASSERT_NE(colour, nullptr);
    for (double& band : colour->spectrum.v) band = value;
}

void expect_rgb(const float rgb[3], float r, float g, float b, float tolerance) {
    EXPECT_NEAR(rgb[0], r, tolerance);
    EXPECT_NEAR(rgb[1], g, tolerance);
    EXPECT_NEAR(rgb[2], b, tolerance);
}

}  // namespace

// A flat spectrum is the renderer's white: a reflectance of 1 shows as
// display white, one of 0.25 as 0.25 ^ (1 / 2.2).
TEST(ViewportColor, BasicAndEmitterLayersShowTheirColourRowWithTheDisplayGamma) {
    // 0.25 raised to 1/2.2 is about 0.533, which is the expected grey for layer 1.
    const float quarter = std::pow(0.25f, 1 / 2.2f);
    for (int32_t type : {LAYER_BASIC, LAYER_EMITTER}) {
        material_c material;
        material.add_layer(type);
        material.add_layer(type);
        set_flat_colour(material, 0, 1.0);
        set_flat_colour(material, 1, 0.25);
        float rgb[3];
        viewport_color(&material, rgb, 0);
        expect_rgb(rgb, 1, 1, 1, 0.02f);
        viewport_color(&material, rgb, 1);
        expect_rgb(rgb, quarter, quarter, quarter, 0.02f);
        set_flat_colour(material, 0, 0.0);
        viewport_color(&material, rgb, 0);
        // A much tighter tolerance: black must come out as black, not merely near it.
        expect_rgb(rgb, 0, 0, 0, 1e-6f);
    }
}

TEST(ViewportColor, AGroupLayerAMissingLayerAndNoMaterialAreWhite) {
    material_c material;
    float rgb[3] = {0, 0, 0};
    viewport_color(&material, rgb, 0);  // no layers at all
    expect_rgb(rgb, 1, 1, 1, 0);
    material.add_layer(LAYER_GROUP);
    rgb[0] = rgb[1] = rgb[2] = 0;
    viewport_color(&material, rgb, 0);
    expect_rgb(rgb, 1, 1, 1, 0);
    material.add_layer(LAYER_BASIC);
    // The basic layer is made black, so the white returned for index 5 cannot be its colour
    // reached another way.
    set_flat_colour(material, 1, 0.0);
    rgb[0] = rgb[1] = rgb[2] = 0;
    viewport_color(&material, rgb, 5);
    expect_rgb(rgb, 1, 1, 1, 0);
    rgb[0] = rgb[1] = rgb[2] = 0;
    viewport_color(nullptr, rgb, 0);
    expect_rgb(rgb, 1, 1, 1, 0);
}
