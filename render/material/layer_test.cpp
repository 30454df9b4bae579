/*
 * Tests what every layer kind shares: type names and ids, the blending block each kind starts
 * with, listener notification, the BRDF rebuild on update, and the colour blend by angle and
 * roughness in eval_color. It also covers the Fresnel reflectance, the blending weight, and the
 * text that save_inic writes and load_inic reads back. The Layer fixture gives a basic layer
 * distinct ramp colours at 0 and 90 degrees, so any blend between them is measurable. Text tests
 * compare whole captured outputs, so they pin down key names, number formats and which values are
 * left out.
 */
#include "render/material/layer.h"

#include <gtest/gtest.h>

#include <string>

#include "render/material/brdf.h"
#include "render/material/brdf_testing.h"
#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/layer_factory.h"
#include "render/material/layer_group.h"
#include "render/material/material_testing.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_spectrum.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// Writes straight into the row's custom data, so the change counts only after the next update.
void set_color(pblock_c& block, int32_t value, const spectrum_t& s) {
    static_cast<spectrum_value_t*>(block.custom_data(value))->spectrum = s;
}

// Captures what save_inic writes under the "layerDef" key with a tab indent.
std::string written(const layer_c& layer) {
    return captured_file_output([&](std::FILE* f) { layer.save_inic(f, "layerDef", "\t", true); });
}

class Layer : public ::testing::Test, public evaluation_t {
protected:
    Layer() {
        set_color(basic.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0, c0);
        set_color(basic.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR1, c90);
    }
    // As a render blends: after the layer's update.
    spectrum_t blend(float roughness, double cosine, bool coating = false) {
        // eval_color reads colours captured at update, so each blend updates first.
        basic.update();
        spectrum_t out;
        basic.eval_color(worker, tree, hit, out, roughness, cosine, coating);
        return out;
    }
    static void expect_spectrum(const spectrum_t& got, const spectrum_t& expected) {
        for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_DOUBLE_EQ(got[b], expected[b]) << "band " << b;
    }

    // The two ramps differ in every band, so any mix of them can be told apart.
    const spectrum_t c0 = ramp_spectrum(0.1, 0.4), c90 = ramp_spectrum(0.9, 0.6);
    layer_basic_c basic;
};

TEST(LayerTypes, NamesAndIds) {
    EXPECT_STREQ(layer_type_name(LAYER_BASIC), "basic");
    EXPECT_STREQ(layer_type_name(LAYER_EMITTER), "emitter");
    EXPECT_STREQ(layer_type_name(LAYER_GROUP), "group");
    // Unknown ids such as 3 and -1 also name "group".
    EXPECT_STREQ(layer_type_name(3), "group");
    EXPECT_STREQ(layer_type_name(-1), "group");
    // Name lookup ignores case. Unknown names and null give LAYER_BASIC.
    EXPECT_EQ(layer_type_from_name("Emitter"), LAYER_EMITTER);
    EXPECT_EQ(layer_type_from_name("GROUP"), LAYER_GROUP);
    EXPECT_EQ(layer_type_from_name("layer"), LAYER_BASIC);
    EXPECT_EQ(layer_type_from_name(nullptr), LAYER_BASIC);

    const struct {
        int32_t type, blocks, maps;
        const char* name;
    } kinds[] = {{LAYER_GROUP, 1, 0, "group"}, {LAYER_BASIC, 9, 11, "basic"}, {LAYER_EMITTER, 3, 1, "emitter"}};
    for (const auto& k : kinds) {
        std::unique_ptr<layer_c> layer = create_layer(k.type);
        EXPECT_EQ(layer->type_id(), k.type);
        EXPECT_EQ(layer->block_count(), k.blocks);
        EXPECT_EQ(layer->map_count(), k.maps);
        // type_name answers from the shared table for any id, whatever the object's kind.
        EXPECT_STREQ(layer->type_name(layer->type_id()), k.name);
        // Every kind answers with the shared table, whatever its own type.
        EXPECT_STREQ(layer->type_name(LAYER_EMITTER), "emitter");
    }
}

TEST(LayerBlending, EveryKindStartsWithTheBlendingBlock) {
    for (int32_t type : {LAYER_GROUP, LAYER_BASIC, LAYER_EMITTER}) {
        SCOPED_TRACE(type);
        std::unique_ptr<layer_c> layer = create_layer(type);
        const pblock_c& blending = layer->blocks[LAYER_BLOCK_BLENDING];
        EXPECT_STREQ(blending.name, "blending");
        EXPECT_STREQ(blending.description, "Layer weight");
        ASSERT_EQ(blending.value_count(), 4);
        ASSERT_EQ(blending.row_count(), 3);
        EXPECT_STREQ(blending.row(0)->label.c_str(), "Weight");
        EXPECT_EQ(blending.row_end(0), 2);

        const pnotifier_c* self = layer.get();
        const pvalue_c* weight = blending.value(BLENDING_WEIGHT);
        EXPECT_STREQ(weight->name, "Weight");
        EXPECT_STREQ(weight->description, "Blending weight");
        EXPECT_EQ(weight->ctrl, PBLOCK_CTRL_SPINNER);
        EXPECT_EQ(weight->companion, PBLOCK_CTRL_EDIT);
        EXPECT_EQ(weight->width, 64);
        // The weight is an integer percent from 1 to 100, defaulting to 100.
        EXPECT_EQ(blending.get_int(BLENDING_WEIGHT), 100);
        EXPECT_EQ(weight->min->get_int(), 1);
        EXPECT_EQ(weight->max->get_int(), 100);
        EXPECT_STREQ(weight->units, "%");
        EXPECT_EQ(weight->listener, self);

        const pvalue_c* map = blending.value(BLENDING_MAP);
        EXPECT_STREQ(map->description, "Blending weight map");
        EXPECT_EQ(static_cast<const lvx_map_c*>(map->custom_data)->kind, MAP_KIND_SCALAR);
        EXPECT_EQ(map->listener, self);

        // The alias defaults to "Layer" and has no listener. The parent defaults to -1.
        EXPECT_STREQ(blending.text(BLENDING_ALIAS), "Layer");
        EXPECT_EQ(blending.value(BLENDING_ALIAS)->listener, nullptr);
        EXPECT_EQ(blending.get_int(BLENDING_PARENT), -1);
        EXPECT_EQ(blending.value(BLENDING_PARENT)->ctrl, PBLOCK_CTRL_TEXT);
        // A new layer has no BRDF and no listener until update runs and an owner attaches one.
        EXPECT_EQ(layer->brdf, nullptr);
        EXPECT_EQ(layer->listener, nullptr);
    }
}

TEST(LayerNotify, ListenedRowsReachTheAttachedListener) {
    layer_basic_c layer;
    pblock_c& blending = layer.blocks[LAYER_BLOCK_BLENDING];
    // With no listener attached, the notification is dropped.
    blending.notify_changed(BLENDING_WEIGHT);  // nobody attached: nothing happens

    test_listener_c listener;
    layer.listener = &listener;
    blending.notify_changed(BLENDING_WEIGHT);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last_block, &blending);
    EXPECT_EQ(listener.last_id, BLENDING_WEIGHT);

    const struct {
        int32_t block, value;
    } listened[] = {{LAYER_BLOCK_BLENDING, BLENDING_MAP},
                    {BASIC_BLOCK_TRANSMITTANCE, TRANSMITTANCE_MODE},
                    {BASIC_BLOCK_SSS, SSS_MODE},
                    {BASIC_BLOCK_COATING, COATING_MODE}};
    for (const auto& row : listened) {
        layer.blocks[row.block].notify_changed(row.value);
        EXPECT_EQ(listener.last_block, &layer.blocks[row.block]);
        EXPECT_EQ(listener.last_id, row.value);
    }
    // One call for the weight plus four for the listened rows.
    EXPECT_EQ(listener.calls, 5);

    // Rows without the layer as listener stay quiet.
    blending.notify_changed(BLENDING_ALIAS);
    layer.blocks[BASIC_BLOCK_ROUGHNESS].notify_changed(ROUGHNESS_ROUGHNESS);
    layer.blocks[BASIC_BLOCK_TRANSMITTANCE].notify_changed(TRANSMITTANCE_ABSORPTION);
    EXPECT_EQ(listener.calls, 5);
}

TEST(LayerUpdate, RebuildsTheBrdf) {
    layer_emitter_c emitter;
    emitter.update();
    ASSERT_NE(emitter.brdf, nullptr);
    const brdf_c* first = emitter.brdf.get();
    EXPECT_EQ(first->layer, &emitter);
    // Calling update through the pblocky_c base also leaves a BRDF in place.
    static_cast<pblocky_c&>(emitter).update();
    EXPECT_NE(emitter.brdf, nullptr);

    layer_group_c group;
    group.update();
    // A group has no BRDF even after update, and no map.
    EXPECT_EQ(group.brdf, nullptr);
    EXPECT_EQ(group.get_map(0), nullptr);
}

TEST_F(Layer, ColourAtNormalIncidenceIsTheColourAt0Degrees) {
    expect_spectrum(blend(0, 1), c0);
    // A cosine of 1.5 is clamped to 1.
    expect_spectrum(blend(0, 1.5), c0);  // beyond 1 counts as 1
}

TEST_F(Layer, ColourAtGrazingIncidenceIsTheColourAt90Degrees) {
    expect_spectrum(blend(0, 0), c90);
}

TEST_F(Layer, FullRoughnessKeepsTheColourAt0Degrees) {
    // At roughness 100 the weight on the 90-degree colour drops to zero for every cosine.
    for (double cosine : {1.0, 0.5, 0.0, -0.5, -1.0}) expect_spectrum(blend(100, cosine), c0);
}

TEST_F(Layer, BlendFollowsTheAngleAndTheRoughness) {
    // 60 degrees: two thirds of the way, halved by roughness 50.
    const double w = double(std::acos(0.5f)) / 1.5707963705062866 * 0.5;
    const spectrum_t got = blend(50, 0.5);
    for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_NEAR(got[b], c0[b] * (1 - w) + c90[b] * w, 1e-12);
    // Cosines below -1 count as -1.
    expect_spectrum(blend(0, -3), blend(0, -1));
}

TEST_F(Layer, CoatingBlendsTheCoatingColours) {
    const spectrum_t k0 = ramp_spectrum(0.3, 0.3), k90 = ramp_spectrum(0.7, 0.2);
    set_color(basic.blocks[BASIC_BLOCK_COA_REFLECTANCE], REFLECTANCE_COLOR0, k0);
    set_color(basic.blocks[BASIC_BLOCK_COA_REFLECTANCE], REFLECTANCE_COLOR1, k90);
    // The coating flag switches the blend to the coating reflectance colours.
    expect_spectrum(blend(0, 1, true), k0);
    expect_spectrum(blend(0, 0, true), k90);
}

TEST_F(Layer, CustomFresnelCurveReplacesTheAngleAndIgnoresRoughness) {
    auto* nd = static_cast<lvx_nd_c*>(basic.blocks[BASIC_BLOCK_FRESNEL].custom_data(FRESNEL_ND));
    nd->mod_block.set_int(ND_CUSTOM, 1);
    nd->mod_block.set_float(ND_CUTOFF, 0);  // k = 1: weight (1 - c)^(1 / (0.1 bending))
    nd->mod_block.set_float(ND_BENDING, 10);
    for (float roughness : {0.0f, 100.0f}) {
        // With cutoff 0 and bending 10 the exponent is 1, so cosine 0.25 weights c90 by 0.75 at
        // either roughness.
        const spectrum_t got = blend(roughness, 0.25);
        for (int32_t b = 0; b < spectrum_bands; ++b) EXPECT_NEAR(got[b], c0[b] * 0.25 + c90[b] * 0.75, 1e-6);
    }
}

TEST_F(Layer, KindsWithoutAColourLeaveOutputsAlone) {
    layer_group_c group;
    spectrum_t s = ramp_spectrum(0.5, 0.5);
    // Group layers keep the base answers: outputs untouched, index 1, roughness 0, switches false.
    group.get_color(worker, tree, hit, s);
    group.get_transmittance_color(worker, tree, hit, s);
    double x = 7;
    group.get_sss_absorption(x);
    EXPECT_FALSE(group.get_absorption(x));
    EXPECT_FALSE(group.get_abbe(x));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(s[0], 0.5);
    EXPECT_EQ(group.get_ior(), 1.0);
    EXPECT_EQ(group.get_coating_ior(), 1.0);
    EXPECT_EQ(group.get_roughness(worker, tree, hit), 0);
    EXPECT_FALSE(group.is_single_sheet());
}

TEST_F(Layer, FresnelIsTheDielectricReflectance) {
    double r = 0;
    bool total = true;
    // At normal incidence, index 1.5 gives ((1.5 - 1) / (1.5 + 1))^2 = 0.04.
    basic.fresnel(r, false, 1.5, 1.0, total);
    EXPECT_NEAR(r, 0.04, 1e-6);
    EXPECT_FALSE(total);
    // With the flag set and cosine 0.7, the call reports total reflection with r = 1.
    basic.fresnel(r, true, 1.5, 0.7, total);
    EXPECT_EQ(r, 1.0);
    EXPECT_TRUE(total);
}

TEST_F(Layer, WeightIsTheRowTimesTheWeightMap) {
    pblock_c& blending = basic.blocks[LAYER_BLOCK_BLENDING];
    blending.set_int(BLENDING_WEIGHT, 40);
    basic.update();
    // Without a map, the weight equals the row.
    EXPECT_EQ(basic.get_weight(worker, tree, hit), 40);
    test_submap_c& map = set_map(blending, BLENDING_MAP, [](double u, double, bool) {
        return color3_t{{0, float(u) * 2, 0}};  // u = 0.25 gives 0.5
    });
    basic.update();
    // The map's 0.5 halves the row of 40 to 20, sampled at the hit's uv.
    EXPECT_DOUBLE_EQ(basic.get_weight(worker, tree, hit), 20);
    EXPECT_EQ(map.last_uv[1], hit.uv[1]);

    layer_emitter_c emitter;
    emitter.blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 1);
    set_map(emitter.blocks[LAYER_BLOCK_BLENDING], BLENDING_MAP, 0.0f);
    emitter.update();
    // An emitter reports 100 despite a row of 1 and a zero map.
    EXPECT_EQ(emitter.get_weight(worker, tree, hit), 100);
}

TEST(LayerText, EmitterLayerGroupHoldsItsChangedValues) {
    layer_emitter_c layer;
    pblock_c& blending = layer.blocks[LAYER_BLOCK_BLENDING];
    blending.set_int(BLENDING_WEIGHT, 40);
    blending.set_text(BLENDING_ALIAS, "Lamp \"A\"");
    layer.blocks[EMITTER_BLOCK_EMISSION].set_int(EMISSION_MULTIPLIER, 2);
    layer.blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 250.0f);
    // Each map sub-group is written in full even when the map is inactive.
    const std::string map =
        "\t\t\t{\n"
        "\t\t\t\tactive 0\n"
        "\t\t\t\tfactor 100.000000\n"
        "\t\t\t\tpath \"\"\n"
        "\n"
        "\t\t\t\tsubmapDef\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\ttype bitmap\n"
        "\n"
        "\t\t\t\t}\n"
        "\n"
        "\t\t\t}\n"
        "\n";
    // Only changed values appear: efficacy and units are left out at their defaults. Quotes in the
    // alias are written as underscores.
    const std::string expected =
        "\tlayerDef\n"
        "\t{\n"
        "\t\ttype emitter\n"
        "\n"
        "\t\tblendingDef\n"
        "\t\t{\n"
        "\t\t\tweight 40\n"
        "\t\t\tMap\n" + map +
        "\t\t\talias \"Lamp _A_\"\n"
        "\t\t}\n"
        "\n"
        "\t\tcolorDef\n"
        "\t\t{\n"
        "\t\t\tColor\n"
        "\t\t\t{\n"
        "\t\t\t\tmode rgbsl\n"
        "\t\t\t\trgb 16777215\n"
        "\t\t\t}\n"
        "\n"
        "\t\t\tMap\n" + map +
        "\t\t}\n"
        "\n"
        "\t\temissionDef\n"
        "\t\t{\n"
        "\t\t\tmultiplier 2\n"
        "\t\t\tintensity 250.00000\n"
        "\t\t}\n"
        "\t}\n"
        "\n";
    EXPECT_EQ(written(layer), expected);
}

TEST(LayerText, DefaultEmissionWritesNoGroup) {
    layer_emitter_c layer;
    const std::string text = written(layer);
    EXPECT_NE(text.find("\t\tcolorDef\n"), std::string::npos);
    // With every emission row at its default, no emissionDef group is written.
    EXPECT_EQ(text.find("emissionDef"), std::string::npos);
    layer_group_c group;
    const std::string group_text = written(group);
    // The group's text ends right after its blending group closes, the last 8 characters.
    EXPECT_EQ(group_text.rfind("\t\t}\n\t}\n\n"), group_text.size() - 8);
}

TEST(LayerText, BasicLayerKeysAndRoundTrip) {
    layer_basic_c layer;
    layer.blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 40.0f);
    pblock_c& transmittance = layer.blocks[BASIC_BLOCK_TRANSMITTANCE];
    transmittance.set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_DIELECTRIC);
    transmittance.set_int(TRANSMITTANCE_USE_ABSORPTION, 1);
    transmittance.set_float(TRANSMITTANCE_ABSORPTION, 12.5f);
    layer.blocks[BASIC_BLOCK_SSS].set_float(SSS_DENSITY, 7.25f);
    layer.blocks[BASIC_BLOCK_COATING].set_float(COATING_MAX, 650.0f);
    static_cast<lvx_nd_c*>(layer.blocks[BASIC_BLOCK_COA_FRESNEL].custom_data(FRESNEL_ND))
        ->ior_block.set_float(ND_INDEX, 2.25f);
    const std::string text = written(layer);

    for (const char* line : {"\t\troughnessDef\n\t\t{\n\t\t\troughness 40.00000\n\t\t\tRoughmap\n",
                             "\t\ttransmittanceDef\n\t\t{\n\t\t\tmode 1\n\t\t\tColor\n",
                             "\t\t\tuseabsorption 1\n\t\t\tabsorption 12.50000\n\t\t}\n",
                             "\t\t\tdensity 7.25000\n",
                             "\t\t\tmax 650.00000\n",
                             "\t\tcoa_fresnelDef\n\t\t{\n\t\t\tnd\n\t\t\t{\n\t\t\t\tindex 2.250000\n",
                             "\t\tfresnelDef\n\t\t{\n\t\t\tnd\n\t\t\t{\n\t\t\t\tindex 1.510000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // The written text is parsed, loaded into a fresh layer and written again, and it must match
    // byte for byte.
    parsed_text_c parsed(text);
    const inic_group_c* group = parsed.root.get_group("layerDef", 0);
    ASSERT_NE(group, nullptr);
    layer_basic_c loaded;
    ASSERT_TRUE(loaded.load_inic(group));
    EXPECT_EQ(written(loaded), text);
    EXPECT_DOUBLE_EQ(loaded.get_coating_ior(), 2.25);
}

}  // namespace
