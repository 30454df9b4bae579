/*
 * Tests layer_basic_c through its getters: the nine blocks its constructor builds, the defaults
 * and ranges of its plain rows, and how each getter combines a row with its map. The fixture mixes
 * gtest with evaluation_t, which supplies worker, tree and hit, and its helpers edit block custom
 * data directly. Colour, roughness, anisotropy, thickness and bump getters return values captured
 * at the last update, so those tests call layer.update() after each edit. Index, Fresnel curve,
 * absorption, Abbe and single-sheet getters see row edits without an update.
 */
#include "render/material/layer_basic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/material/brdf_basic.h"
#include "render/material/material_testing.h"
#include "render/material/rgb_spectrum.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_spectrum.h"

namespace {

// Gives each test a fresh layer_basic_c beside the evaluation_t hit data.
class BasicLayer : public ::testing::Test, public evaluation_t {
protected:
    // Index 0 is the blending block and the BASIC_BLOCK values index the rest.
    pblock_c& block(int32_t b) { return layer.blocks[b]; }
    // Only valid for spectrum rows such as the reflectance colours, TRANSMITTANCE_COLOR and
    // SSS_COLOR, since the cast is unchecked.
    spectrum_value_t& color(int32_t b, int32_t v) { return *static_cast<spectrum_value_t*>(block(b).custom_data(v)); }
    // Only valid for BASIC_BLOCK_FRESNEL and BASIC_BLOCK_COA_FRESNEL, the blocks whose FRESNEL_ND
    // value holds an lvx_nd_c.
    lvx_nd_c& nd(int32_t b) { return *static_cast<lvx_nd_c*>(block(b).custom_data(FRESNEL_ND)); }
    // Reflects the roughness rows as of the last update, not as of the last set_float.
    float roughness() { return layer.get_roughness(worker, tree, hit); }

    layer_basic_c layer;
};

// Checks the name, description, value count and row count of each block in index order.
TEST_F(BasicLayer, BuildsNineBlocksInOrder) {
    const struct {
        const char* name;
        const char* description;
        int32_t values, rows;
    } expected[] = {
        {"blending", "Layer weight", 4, 3},
        {"reflectance", "Reflectance", 4, 2},
        {"fresnel", "Fresnel", 1, 1},
        {"roughness", "Roughness", 7, 4},
        {"transmittance", "Transmittance", 7, 4},
        {"sss", "Sub-surface scattering", 5, 4},
        {"coating", "Thin-film interference", 5, 3},
        {"coa_reflectance", "Reflectance", 4, 2},
        {"coa_fresnel", "Fresnel", 1, 1},
    };
    for (int32_t b = 0; b < 9; ++b) {
        SCOPED_TRACE(b);
        EXPECT_STREQ(block(b).name, expected[b].name);
        EXPECT_STREQ(block(b).description, expected[b].description);
        EXPECT_EQ(block(b).value_count(), expected[b].values);
        EXPECT_EQ(block(b).row_count(), expected[b].rows);
    }
    // Both reflectance blocks share one layout, with grey 0x808080 at 0 degrees and white 0xffffff
    // in RGBSL mode at 90.
    for (int32_t b : {BASIC_BLOCK_REFLECTANCE, BASIC_BLOCK_COA_REFLECTANCE}) {
        EXPECT_STREQ(block(b).row(0)->label.c_str(), "Ref 0\xBA");
        EXPECT_STREQ(block(b).row(1)->label.c_str(), "Ref 90\xBA");
        EXPECT_STREQ(block(b).value(REFLECTANCE_COLOR0)->description, "Reflectance color at 0\xBA");
        EXPECT_STREQ(block(b).value(REFLECTANCE_COLOR1)->description, "Reflectance color at 90\xBA");
        EXPECT_EQ(block(b).value(REFLECTANCE_COLOR0)->width, 70);
        EXPECT_EQ(color(b, REFLECTANCE_COLOR0).rgb, 0x808080u);
        EXPECT_EQ(color(b, REFLECTANCE_COLOR1).rgb, 0xffffffu);
        EXPECT_EQ(color(b, REFLECTANCE_COLOR1).mode, SPECTRUM_MODE_RGBSL);
    }
    EXPECT_STREQ(block(BASIC_BLOCK_FRESNEL).value(FRESNEL_ND)->description, "Index of Refraction at 589.2 nm");
    // The bump row has an empty label.
    EXPECT_STREQ(block(BASIC_BLOCK_ROUGHNESS).row(3)->label.c_str(), "");  // "Bump" alone, named by itself
    EXPECT_STREQ(block(BASIC_BLOCK_ROUGHNESS).value(ROUGHNESS_BUMP)->name, "Bump");
    EXPECT_EQ(static_cast<lvx_map_c*>(block(BASIC_BLOCK_ROUGHNESS).custom_data(ROUGHNESS_BUMP))->kind, MAP_KIND_BUMP);
    EXPECT_STREQ(block(BASIC_BLOCK_SSS).value(SSS_MODE)->list_texts[2], "Single-sheet scattering (S5)");
    EXPECT_STREQ(block(BASIC_BLOCK_SSS).value(SSS_DENSITY)->units, "1/cm");
    EXPECT_STREQ(block(BASIC_BLOCK_COATING).row(2)->label.c_str(), "Map bounds");
    EXPECT_STREQ(block(BASIC_BLOCK_TRANSMITTANCE).value(TRANSMITTANCE_ABBE)->units, "Abbe");

    // Only the three mode rows (and the blending weight rows) tell the layer.
    const pnotifier_c* self = &layer;
    // Starts at 1 because the blending block's weight and map rows do listen, which layer_test
    // checks.
    for (int32_t b = 1; b < 9; ++b)
        for (int32_t i = 0; i < block(b).value_count(); ++i) {
            // The mode is value 0 of the transmittance, SSS and coating blocks, and only those
            // values have the layer as listener.
            const bool mode = (b == BASIC_BLOCK_TRANSMITTANCE || b == BASIC_BLOCK_SSS || b == BASIC_BLOCK_COATING) && i == 0;
            EXPECT_EQ(block(b).value(i)->listener, mode ? self : nullptr) << b << " " << i;
        }
}

TEST_F(BasicLayer, PlainRowsStartAtTheirDefaults) {
    const struct {
        int32_t block, value;
        float value_default, min, max;
    } rows[] = {
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ROUGHNESS, 100, 0, 100},
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ANISOTROPY, 0, 0, 100},
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ROTATION, 0, 0, 360},
        {BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_ABSORPTION, 25, 0.01f, 10000},
        {BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_ABBE, 63.5f, 1, 1000},
        {BASIC_BLOCK_SSS, SSS_ABSORPTION, 2.5f, 0.001f, 10000},
        {BASIC_BLOCK_SSS, SSS_DENSITY, 2.5f, 0.001f, 10000},
        {BASIC_BLOCK_COATING, COATING_THICKNESS, 400, 10, 10000},
        {BASIC_BLOCK_COATING, COATING_MIN, 100, 10, 10000},
        {BASIC_BLOCK_COATING, COATING_MAX, 500, 10, 10000},
    };
    for (const auto& r : rows) {
        const pvalue_c* v = block(r.block).value(r.value);
        SCOPED_TRACE(v->name);
        EXPECT_FLOAT_EQ(v->value.get_float(), r.value_default);
        EXPECT_FLOAT_EQ(v->min->get_float(), r.min);
        EXPECT_FLOAT_EQ(v->max->get_float(), r.max);
    }
    // All three mode rows start at 0, the NONE setting.
    for (int32_t b : {BASIC_BLOCK_TRANSMITTANCE, BASIC_BLOCK_SSS, BASIC_BLOCK_COATING}) EXPECT_EQ(block(b).get_int(0), 0);
}

TEST_F(BasicLayer, ColoursComeFromTheRowsOrTheirMaps) {
    spectrum_t out;
    // Already matches the colour-0 row without any update call.
    layer.get_color(worker, tree, hit, out);
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_EQ(out[b], color(BASIC_BLOCK_REFLECTANCE, 0).spectrum[b]);

    // Only the coating's 90-degree map is set. Its RGB is expected to pass through rgb_to_spectrum
    // with false, where the transmittance colour below uses true.
    set_map(block(BASIC_BLOCK_COA_REFLECTANCE), REFLECTANCE_MAP1, test_submap_c::constant(0.2f, 0.4f, 0.6f));
    layer.update();
    layer.get_coating_color90(worker, tree, hit, out);
    spectrum_t expected;
    color3_t rgb{{0.2f, 0.4f, 0.6f}};
    rgb_to_spectrum(expected, rgb, false);
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_DOUBLE_EQ(out[b], expected[b]);
    // The other three colours are untouched by that map.
    layer.get_coating_color(worker, tree, hit, out);
    // Band 3 serves as a sample band.
    EXPECT_EQ(out[3], color(BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_COLOR0).spectrum[3]);
    layer.get_color90(worker, tree, hit, out);
    EXPECT_EQ(out[3], color(BASIC_BLOCK_REFLECTANCE, REFLECTANCE_COLOR1).spectrum[3]);
}

// The packed rgb field decides the colour even when the row's mode and spectrum say otherwise.
TEST_F(BasicLayer, TransmittanceColourIsThePackedRgbInAnyMode) {
    spectrum_value_t& row = color(BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_COLOR);
    // Blackbody mode and all bands at 5 would give a different spectrum if the getter read them.
    row.mode = SPECTRUM_MODE_BLACKBODY;
    // The byte order is blue, green, red from high to low, so the expected colour below is (0xcc,
    // 0x66, 0x33) / 255.
    row.rgb = 0x3366ccu;  // red 0xcc in the low byte
    for (double& band : row.spectrum.v) band = 5;
    layer.update();
    spectrum_t out, expected;
    color3_t rgb{{0xcc / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f}};
    rgb_to_spectrum(expected, rgb, true);
    layer.get_transmittance_color(worker, tree, hit, out);
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_DOUBLE_EQ(out[b], expected[b]);

    // The SSS colour row follows the same packing, so the same expected spectrum applies.
    color(BASIC_BLOCK_SSS, SSS_COLOR).rgb = 0x3366ccu;
    layer.update();
    layer.get_sss_color(worker, tree, hit, out);
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_DOUBLE_EQ(out[b], expected[b]);

    // A constant scalar map of 1.0 replaces the packed colour, and band 8 is checked near 1.
    set_map(block(BASIC_BLOCK_SSS), SSS_MAP, 1.0f);
    layer.update();
    layer.get_sss_color(worker, tree, hit, out);
    EXPECT_NEAR(out[8], 1.0, 1e-3);
}

TEST_F(BasicLayer, IndicesAndTheFresnelCurveComeFromTheIndexRows) {
    // The default index is 1.51 as a float, widened to double.
    EXPECT_DOUBLE_EQ(layer.get_ior(), double(1.51f));
    EXPECT_DOUBLE_EQ(layer.get_coating_ior(), double(1.51f));
    // No update is needed, because the index is read from the nd row on each call.
    nd(BASIC_BLOCK_COA_FRESNEL).ior_block.set_float(ND_INDEX, 1.8f);
    EXPECT_DOUBLE_EQ(layer.get_coating_ior(), double(1.8f));
    // A zero index falls back to 1.0.
    nd(BASIC_BLOCK_FRESNEL).ior_block.set_float(ND_INDEX, 0);  // from a file: never divides by 0
    EXPECT_DOUBLE_EQ(layer.get_ior(), 1.0);

    // The -1 sentinels show that the outputs are left untouched while the custom curve is off.
    float cutoff = -1, bending = -1;
    EXPECT_FALSE(layer.get_fresnel_curve(cutoff, bending));
    EXPECT_EQ(cutoff, -1);
    // Turning ND_CUSTOM on exposes the defaults, cutoff 46.5 and bending 16.
    nd(BASIC_BLOCK_FRESNEL).mod_block.set_int(ND_CUSTOM, 1);
    EXPECT_TRUE(layer.get_fresnel_curve(cutoff, bending));
    EXPECT_FLOAT_EQ(cutoff, 46.5f);
    EXPECT_FLOAT_EQ(bending, 16.0f);
}

TEST_F(BasicLayer, RoughnessFromTheRowOrTheMapUpTo99) {
    // The row default of 100 passes through unchanged, while values from a map are capped at 99.
    EXPECT_EQ(roughness(), 100);
    block(BASIC_BLOCK_ROUGHNESS).set_float(ROUGHNESS_ROUGHNESS, 37.5f);
    // Editing the row alone has no effect until update() reads it again.
    EXPECT_EQ(roughness(), 100);  // rows are read when the BRDF is rebuilt
    layer.update();
    EXPECT_EQ(roughness(), 37.5f);
    // A negative row value clamps to 0.
    block(BASIC_BLOCK_ROUGHNESS).set_float(ROUGHNESS_ROUGHNESS, -20.0f);  // from a file
    layer.update();
    EXPECT_EQ(roughness(), 0);

    const struct {
        float map, roughness;
    } cases[] = {{1.0f, 99}, {0.5f, 49.5f}, {1.7f, 99}, {-0.5f, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        set_map(block(BASIC_BLOCK_ROUGHNESS), ROUGHNESS_MAP, c.map);
        layer.update();
        EXPECT_FLOAT_EQ(roughness(), c.roughness) << c.map;
    }
}

TEST_F(BasicLayer, ThicknessMapRunsFromMaxToMin) {
    // Without a map the thickness row's default of 400 is returned.
    EXPECT_EQ(layer.get_coating_thickness(worker, tree, hit), 400);
    const struct {
        float map, thickness;
    } cases[] = {{0, 500}, {1, 100}, {0.25f, 400}};
    for (const auto& c : cases) {
        set_map(block(BASIC_BLOCK_COATING), COATING_THICKMAP, c.map);
        layer.update();
        EXPECT_FLOAT_EQ(layer.get_coating_thickness(worker, tree, hit), c.thickness) << c.map;
    }
}

TEST_F(BasicLayer, AnisotropyMapIsUnscaledAndRotationMapIsAFullTurn) {
    block(BASIC_BLOCK_ROUGHNESS).set_float(ROUGHNESS_ANISOTROPY, 30);
    block(BASIC_BLOCK_ROUGHNESS).set_float(ROUGHNESS_ROTATION, 45);
    layer.update();
    // The row value of 30 is divided by 100, giving 0.3.
    EXPECT_FLOAT_EQ(layer.get_anisotropy(worker, tree, hit), 0.3f);
    EXPECT_FLOAT_EQ(layer.get_anisotropy_rotation(worker, tree, hit), 45);
    set_map(block(BASIC_BLOCK_ROUGHNESS), ROUGHNESS_ANISOMAP, 0.3f);
    set_map(block(BASIC_BLOCK_ROUGHNESS), ROUGHNESS_ROTMAP, 0.25f);
    layer.update();
    // The map value of 0.3 is returned unscaled, and the rotation map 0.25 x 360 gives 90 degrees.
    EXPECT_FLOAT_EQ(layer.get_anisotropy(worker, tree, hit), 0.3f);
    EXPECT_FLOAT_EQ(layer.get_anisotropy_rotation(worker, tree, hit), 90);
}

TEST_F(BasicLayer, AbsorptionDistancesInSceneUnits) {
    double d = -1;
    // With the use-absorption switch off, the call returns false and leaves d untouched.
    EXPECT_FALSE(layer.get_absorption(d));
    EXPECT_EQ(d, -1);
    block(BASIC_BLOCK_TRANSMITTANCE).set_int(TRANSMITTANCE_USE_ABSORPTION, 1);
    EXPECT_TRUE(layer.get_absorption(d));
    // The 25 cm default is expected as 10.24 in scene units.
    EXPECT_DOUBLE_EQ(d, 10.24);  // 25 cm
    // The SSS distance is returned with no switch and no return value: its 2.5 cm default gives
    // 1.024.
    layer.get_sss_absorption(d);
    EXPECT_DOUBLE_EQ(d, 1.024);  // 2.5 cm, whatever the switch
    // A zero loaded from a file still yields a positive distance.
    block(BASIC_BLOCK_SSS).set_float(SSS_ABSORPTION, 0);  // from a file: the walk divides by it
    layer.get_sss_absorption(d);
    EXPECT_GT(d, 0);

    double abbe = -1;
    EXPECT_FALSE(layer.get_abbe(abbe));
    EXPECT_EQ(abbe, -1);
    block(BASIC_BLOCK_TRANSMITTANCE).set_int(TRANSMITTANCE_USE_ABBE, 1);
    EXPECT_TRUE(layer.get_abbe(abbe));
    EXPECT_DOUBLE_EQ(abbe, 63.5);
}

TEST_F(BasicLayer, SingleSheetIsScatteringMode2) {
    // Mode 3, outside the list, does not count as single-sheet. The mode is read live, without an
    // update.
    for (int32_t mode : {0, 1, 2, 3}) {
        block(BASIC_BLOCK_SSS).set_int(SSS_MODE, mode);
        EXPECT_EQ(layer.is_single_sheet(), mode == 2) << mode;
    }
}

TEST_F(BasicLayer, MapSlotsInOrderWithOutsideIndicesOnTheLast) {
    const struct {
        int32_t block, value;
    } slots[] = {
        {BASIC_BLOCK_REFLECTANCE, REFLECTANCE_MAP0},    {BASIC_BLOCK_REFLECTANCE, REFLECTANCE_MAP1},
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_MAP},         {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ANISOMAP},
        {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_ROTMAP},      {BASIC_BLOCK_ROUGHNESS, ROUGHNESS_BUMP},
        {BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_MAP}, {BASIC_BLOCK_SSS, SSS_MAP},
        {BASIC_BLOCK_COATING, COATING_THICKMAP},        {BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_MAP0},
        {BASIC_BLOCK_COA_REFLECTANCE, REFLECTANCE_MAP1},
    };
    // The eleven slots run in block order, reflectance maps first and the coating's reflectance
    // maps last.
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(layer.get_map(i), block(slots[i].block).custom_data(slots[i].value)) << i;
    // Indices 11, -1 and 1000 all give slot 10, the coating's 90-degree map.
    for (int32_t i : {11, -1, 1000}) EXPECT_EQ(layer.get_map(i), layer.get_map(10)) << i;
}

TEST_F(BasicLayer, BumpTiltsTheNormalInTheTangentFrame) {
    // Tangents of length 2 and 3 along x and y, against the fixture's normal, which the test
    // expects to have z = 1.
    const double tu[3] = {2, 0, 0}, tv[3] = {0, 3, 0};
    std::copy(tu, tu + 3, hit.tangent_u);
    std::copy(tv, tv + 3, hit.tangent_v);
    layer.apply_bump(worker, tree, hit);  // no bump map: nothing changes
    EXPECT_EQ(hit.tangent_u[0], 2);
    EXPECT_EQ(hit.normal[2], 1);

    // A normal map of (0.75, 0.5, 1) is the tangent-space vector (0.5, 0, 1).
    test_submap_c& map = set_map(block(BASIC_BLOCK_ROUGHNESS), ROUGHNESS_BUMP, test_submap_c::constant(0.75f, 0.5f, 1.0f));
    layer.update();
    // The flag is set on the same map object after update and still takes effect, so apply_bump
    // reads it at call time.
    map.normal_map = true;
    layer.apply_bump(worker, tree, hit);
    // Both tangents come out at unit length: 2 becomes 1 and 3 becomes 1.
    EXPECT_DOUBLE_EQ(hit.tangent_u[0], 1);
    EXPECT_DOUBLE_EQ(hit.tangent_v[1], 1);
    // The normal is (0.5, 0, 1) divided by its length, sqrt(0.25 + 1) = sqrt(1.25).
    EXPECT_DOUBLE_EQ(hit.normal[0], 0.5 / std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(hit.normal[1], 0);
    EXPECT_DOUBLE_EQ(hit.normal[2], 1 / std::sqrt(1.25));

    // A zero first tangent leaves the whole frame alone.
    ray_hit_t flat = evaluation_t().hit;
    flat.tangent_v[1] = 3;
    layer.apply_bump(worker, tree, flat);
    EXPECT_EQ(flat.tangent_v[1], 3);
    EXPECT_EQ(flat.normal[2], 1);

    // A tilt that cancels the normal keeps it.
    ray_hit_t back = evaluation_t().hit;
    back.tangent_u[0] = 1, back.tangent_v[1] = 1;
    // The map now holds (0.5, 0.5, 0.5), the zero vector in tangent space.
    map.field = test_submap_c::constant(0.5f, 0.5f, 0.5f);  // (0, 0, 0)
    layer.apply_bump(worker, tree, back);
    EXPECT_EQ(back.normal[2], 1);
}

// The BRDF built by update() takes its switches from the mode rows and SSS density.
TEST_F(BasicLayer, BrdfTakesTheSwitchesOfTheModeRows) {
    const struct {
        int32_t transmittance, sss, coating;
        float density;
        bool transmission, ghost, isotropic, single_sheet;
        double expected_density;
    } cases[] = {
        {0, 0, 0, 2.5f, false, false, false, false, 2.5},
        {1, 1, 1, 7.0f, true, false, true, false, 7.0},
        {2, 2, 2, 2.5f, true, true, false, true, 2.5},
        {5, 3, 0, 0.0f, true, false, true, false, double(0.001f)},  // out of range, from a file
    };
    for (const auto& c : cases) {
        block(BASIC_BLOCK_TRANSMITTANCE).set_int(TRANSMITTANCE_MODE, c.transmittance);
        block(BASIC_BLOCK_SSS).set_int(SSS_MODE, c.sss);
        block(BASIC_BLOCK_SSS).set_float(SSS_DENSITY, c.density);
        block(BASIC_BLOCK_COATING).set_int(COATING_MODE, c.coating);
        // The Abbe switch follows the coating value, so the dispersion flag is expected whenever
        // the coating is non-zero.
        block(BASIC_BLOCK_TRANSMITTANCE).set_int(TRANSMITTANCE_USE_ABBE, c.coating);
        layer.update();
        const auto* brdf = dynamic_cast<const brdf_basic_c*>(layer.brdf.get());
        ASSERT_NE(brdf, nullptr);
        SCOPED_TRACE(c.transmittance);
        EXPECT_EQ(brdf->layer, &layer);
        EXPECT_EQ(brdf->transmission, c.transmission);
        EXPECT_EQ(brdf->ghost_glass, c.ghost);
        EXPECT_EQ(brdf->isotropic_scattering, c.isotropic);
        EXPECT_EQ(brdf->single_sheet, c.single_sheet);
        EXPECT_EQ(brdf->coating, c.coating);
        EXPECT_DOUBLE_EQ(brdf->density, c.expected_density);
        EXPECT_EQ(brdf->dispersion, c.coating != 0);
    }
}

}  // namespace
