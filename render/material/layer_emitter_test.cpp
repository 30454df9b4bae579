/*
 * Tests layer_emitter_c: the layout and defaults of its colour and power blocks, the power formula
 * with its clamped multiplier, the BRDF that update builds from power and units, and the colour
 * taken from the row or its map. The fixture holds one layer and a reference to its emission
 * block, which the tests edit directly. Power is read live from the rows, while the colour and
 * BRDF come from the last update. The last test checks that the base answers for scattering stay
 * in place.
 */
#include "render/material/layer_emitter.h"

#include <gtest/gtest.h>

#include "render/material/brdf_emitter.h"
#include "render/material/material_testing.h"
#include "render/scene/custom_spectrum.h"

namespace {

class EmitterLayer : public ::testing::Test, public evaluation_t {
protected:
    layer_emitter_c layer;
    // Bound after layer is built, which the member order guarantees.
    pblock_c& emission = layer.blocks[EMITTER_BLOCK_EMISSION];
};

TEST_F(EmitterLayer, BuildsColourAndPowerBlocks) {
    const pblock_c& color = layer.blocks[EMITTER_BLOCK_COLOR];
    EXPECT_STREQ(color.name, "color");
    EXPECT_STREQ(color.description, "Color");
    ASSERT_EQ(color.value_count(), 2);
    EXPECT_STREQ(color.row(0)->label.c_str(), "Color");
    // Both colour values sit in one row ending at value 2.
    EXPECT_EQ(color.row_end(0), 2);
    EXPECT_EQ(static_cast<const spectrum_value_t*>(color.custom_data(EMITTER_COLOR))->rgb, 0xffffffu);
    EXPECT_EQ(static_cast<const lvx_map_c*>(color.custom_data(EMITTER_MAP))->kind, MAP_KIND_COLOR);

    EXPECT_STREQ(emission.name, "emission");
    EXPECT_STREQ(emission.description, "Power");
    ASSERT_EQ(emission.value_count(), 4);
    EXPECT_STREQ(emission.row(0)->label.c_str(), "Units");
    EXPECT_EQ(emission.row_end(0), 2);
    // The units default is 1, the "Watt" entry.
    EXPECT_EQ(emission.get_int(EMISSION_UNITS), 1);
    EXPECT_STREQ(emission.value(EMISSION_UNITS)->list_texts[0], "Watt / m^2");
    EXPECT_EQ(emission.value(EMISSION_MULTIPLIER)->combo_count(), 4);
    EXPECT_STREQ(emission.value(EMISSION_MULTIPLIER)->list_texts[3], "x1000");
    EXPECT_FLOAT_EQ(emission.get_float(EMISSION_INTENSITY), 100);
    EXPECT_FLOAT_EQ(emission.value(EMISSION_INTENSITY)->min->get_float(), 0.1f);
    EXPECT_FLOAT_EQ(emission.value(EMISSION_INTENSITY)->max->get_float(), 1000000);
    EXPECT_FLOAT_EQ(emission.get_float(EMISSION_EFFICACY), 100);
    EXPECT_FLOAT_EQ(emission.value(EMISSION_EFFICACY)->max->get_float(), 683);
    // No value in either block has a listener.
    for (int32_t k : {EMITTER_BLOCK_COLOR, EMITTER_BLOCK_EMISSION})
        for (int32_t i = 0; i < layer.blocks[k].value_count(); ++i)
            EXPECT_EQ(layer.blocks[k].value(i)->listener, nullptr);
}

TEST_F(EmitterLayer, PowerIsIntensityTimesMultiplierTimesEfficacy) {
    const struct {
        float intensity;
        int32_t multiplier;
        float efficacy;
        double power;
    } cases[] = {
        {100, 0, 100, 40},
        {100, 1, 100, 400},
        {100, 7, 100, 40000},  // beyond the list: x1000
        {100, -2, 100, 40},     // below it: x1
        {2.5f, 2, 50, 50},
    };
    for (const auto& c : cases) {
        emission.set_float(EMISSION_INTENSITY, c.intensity);
        emission.set_int(EMISSION_MULTIPLIER, c.multiplier);
        emission.set_float(EMISSION_EFFICACY, c.efficacy);
        // No update is needed, because power() reads the rows on every call.
        EXPECT_DOUBLE_EQ(layer.power(), c.power) << c.multiplier;
    }
}

TEST_F(EmitterLayer, BrdfCarriesPowerAndUnits) {
    // With the multiplier at x10 and the other defaults, the power is 400 in both unit settings.
    emission.set_int(EMISSION_MULTIPLIER, 1);
    for (int32_t units : {0, 1}) {
        emission.set_int(EMISSION_UNITS, units);
        layer.update();
        const auto* brdf = dynamic_cast<const brdf_emitter_c*>(layer.brdf.get());
        ASSERT_NE(brdf, nullptr);
        EXPECT_EQ(brdf->layer, &layer);
        EXPECT_DOUBLE_EQ(brdf->power, 400);
        EXPECT_EQ(brdf->units, units);
    }
}

TEST_F(EmitterLayer, ColourFromTheRowOrTheMapWhichIsEverySlot) {
    spectrum_t out;
    // Before any update, the output already equals the colour row's spectrum.
    layer.get_color(worker, tree, hit, out);
    const auto* row = static_cast<const spectrum_value_t*>(layer.blocks[EMITTER_BLOCK_COLOR].custom_data(EMITTER_COLOR));
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_EQ(out[b], row->spectrum[b]);

    // A constant 0 map gives a zero spectrum, and last_uv shows that it was sampled at the hit's
    // uv.
    test_submap_c& map = set_map(layer.blocks[EMITTER_BLOCK_COLOR], EMITTER_MAP, 0.0f);
    layer.update();
    layer.get_color(worker, tree, hit, out);
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_NEAR(out[b], 0, 1e-9);
    EXPECT_EQ(map.last_uv[0], hit.uv[0]);

    // Every index, even an out-of-range one, names the same colour map.
    for (int32_t i : {0, 1, -1, 11}) EXPECT_EQ(layer.get_map(i), layer.blocks[EMITTER_BLOCK_COLOR].custom_data(EMITTER_MAP));
}

TEST_F(EmitterLayer, KeepsTheBaseAnswersOfASurfaceWithoutScattering) {
    spectrum_t out;
    // The 0.25 sentinel shows that the base colour-90 and transmittance getters leave the output
    // alone.
    out[0] = 0.25;
    layer.get_color90(worker, tree, hit, out);
    layer.get_transmittance_color(worker, tree, hit, out);
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(layer.get_ior(), 1.0);
    EXPECT_EQ(layer.get_roughness(worker, tree, hit), 0);
    EXPECT_EQ(layer.get_anisotropy(worker, tree, hit), 0);
    EXPECT_FALSE(layer.is_single_sheet());
}

}  // namespace
