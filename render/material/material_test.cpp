/*
 * Tests material_c in memory: the five blocks it builds and their defaults, adding, retyping,
 * cloning and deleting layers, reset and copy_from, weighted layer picking, what prepare derives,
 * opacity and toon evaluation, and bitmap path gathering. The fixture is also an `evaluation_t`,
 * which provides the `worker`, `tree` and `hit` that every evaluating call takes. Picking and
 * flags depend on prepare, which builds each layer's brdf, sets `flags` and `emitter_layer`. Tests
 * call it before reading those fields, and the `pick` helper calls it every time.
 */
#include "render/material/material.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/material/brdf_basic.h"
#include "render/material/brdf_emitter.h"
#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/material_testing.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/custom_spectrum.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// Inheriting evaluation_t lets tests pass worker, tree and hit straight through without building
// them.
class Material : public ::testing::Test, public evaluation_t {
protected:
    // A material whose layers are given by type and blending weight.
    void stack(std::initializer_list<std::pair<int32_t, int32_t>> layers) {
        // Appends one layer per pair and sets its blending weight, so a stack can be described in
        // one line.
        for (auto [type, weight] : layers) {
            const int32_t i = material.add_layer(type);
            material.layer(i)->blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, weight);
        }
    }
    // As a render picks: after it has prepared the material.
    int32_t pick(double u, double* sum = nullptr) {
        // pick_layer relies on what prepare sets up, so it is rerun before every pick to cover
        // edits made since the last one.
        material.prepare();
        // Starting at -1 makes it visible if pick_layer does not write the sum.
        double s = -1;
        const layer_c* picked = material.pick_layer(worker, tree, hit, u, s);
        if (sum) *sum = s;
        // The picked pointer is turned back into an index; -1 means null, or a layer not in the
        // list.
        for (int32_t i = 0; i < material.layer_count(); ++i)
            if (material.layer(i) == picked) return i;
        return -1;
    }
    pblock_c& blending(int32_t i) { return material.layer(i)->blocks[LAYER_BLOCK_BLENDING]; }
    const char* alias(int32_t i) { return blending(i).text(BLENDING_ALIAS); }

    material_c material;
};

TEST_F(Material, BuildsItsFiveBlocks) {
    EXPECT_EQ(material.block_count(), 5);
    EXPECT_STREQ(material.type_name(0), "layered");
    EXPECT_STREQ(material.type_name(3), "layered");
    EXPECT_EQ(material.type_id(), 0);
    EXPECT_EQ(material.layer_count(), 0);
    EXPECT_EQ(material.flags, 0);
    EXPECT_EQ(material.emitter_layer, nullptr);
    EXPECT_EQ(material.editor, nullptr);

    struct {
        const char* name;
        const char* description;
        // A row can hold more than one value, which is why some blocks have more values than rows
        // (the quality row of preview ends at value 3 and holds two).
        int32_t values, rows;
    } const expected[] = {
        {"params", "Material properties", 4, 4},
        {"displacement", "Displacement properties", 8, 6},
        {"toon", "Toon properties", 6, 4},
        {"ozm", "OZM properties", 2, 2},
        {"preview", "Material preview", 4, 3},
    };
    for (int32_t b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        const pblock_c& block = material.blocks[b];
        EXPECT_STREQ(block.name, expected[b].name);
        EXPECT_STREQ(block.description, expected[b].description);
        EXPECT_EQ(block.value_count(), expected[b].values);
        EXPECT_EQ(block.row_count(), expected[b].rows);
        // The material's own blocks start with no listener on any value.
        for (int32_t i = 0; i < block.value_count(); ++i) EXPECT_EQ(block.value(i)->listener, nullptr);
    }

    const pblock_c& params = material.blocks[MATERIAL_BLOCK_PARAMS];
    EXPECT_STREQ(params.text(PARAMS_NAME), "Material");
    EXPECT_EQ(params.value(PARAMS_NAME)->ctrl, PBLOCK_CTRL_TEXT);
    EXPECT_STREQ(params.text(PARAMS_ALIAS), "Material");
    EXPECT_EQ(params.get_int(PARAMS_TWOSIDED), 1);
    EXPECT_EQ(static_cast<lvx_map_c*>(params.custom_data(PARAMS_OPACITY))->kind, MAP_KIND_SCALAR);

    const pblock_c& displacement = material.blocks[MATERIAL_BLOCK_DISPLACEMENT];
    EXPECT_STREQ(displacement.row(0)->label.c_str(), "Displace");
    EXPECT_EQ(displacement.row_end(0), 2);
    EXPECT_STREQ(displacement.row(3)->label.c_str(), "Waterlevel");
    EXPECT_EQ(displacement.value(DISPLACEMENT_MAP)->width, 120);
    EXPECT_EQ(displacement.get_int(DISPLACEMENT_REFINE), 256);
    EXPECT_FLOAT_EQ(displacement.get_float(DISPLACEMENT_HEIGHT), 20.0f);
    EXPECT_STREQ(displacement.value(DISPLACEMENT_HEIGHT)->units, "units");
    EXPECT_STREQ(displacement.value(DISPLACEMENT_SCALE)->list_texts[2], "1 unit = 1 meter");

    const pblock_c& toon = material.blocks[MATERIAL_BLOCK_TOON];
    EXPECT_STREQ(toon.row(1)->label.c_str(), "Diffuse");
    EXPECT_STREQ(toon.row(2)->label.c_str(), "Specular");
    EXPECT_FLOAT_EQ(toon.get_float(TOON_SHININESS), 50.0f);
    const auto* color0 = static_cast<const spectrum_value_t*>(toon.custom_data(TOON_COLOR0));
    EXPECT_EQ(color0->mode, SPECTRUM_MODE_PLAIN_RGB);
    EXPECT_EQ(static_cast<lvx_map_c*>(toon.custom_data(TOON_MAP1))->kind, MAP_KIND_COLOR);

    EXPECT_EQ(material.blocks[MATERIAL_BLOCK_OZM].get_int(OZM_RADMAP), 1);
    EXPECT_EQ(material.blocks[MATERIAL_BLOCK_OZM].get_int(OZM_ACCURACY), 25);

    const pblock_c& preview = material.blocks[MATERIAL_BLOCK_PREVIEW];
    EXPECT_EQ(preview.value(PREVIEW_ROOM)->combo_count(), 9);
    EXPECT_STREQ(preview.value(PREVIEW_ROOM)->list_texts[8], "-- Custom testroom #2");
    EXPECT_STREQ(preview.row(1)->label.c_str(), "Quality");
    EXPECT_EQ(preview.row_end(1), 3);  // "SS" and "Passes"
    EXPECT_EQ(preview.get_int(PREVIEW_PASSES), 5);
    EXPECT_EQ(preview.get_int(PREVIEW_THREADS), 2);
}

// The preview is 152 pixels square with 38-pixel squares, four per side. A pixel is 128 when (x/38
// + y/38) is even and 32 when it is odd: (38,0) gives 1+0 and so 32, while (151,151) gives 3+3 and
// so 128.
TEST_F(Material, PreviewIsACheckerboardOf38PixelSquares) {
    ASSERT_EQ(material.preview.w(), 152);
    ASSERT_EQ(material.preview.h(), 152);
    ASSERT_EQ(material.preview.format, OZMSDK_IMG_FORMAT_RGB8);
    const auto grey = [&](int32_t x, int32_t y) { return int32_t(material.preview.pixel_at(x, y)[0]); };
    EXPECT_EQ(grey(0, 0), 128);
    EXPECT_EQ(grey(37, 37), 128);
    EXPECT_EQ(grey(38, 0), 32);
    EXPECT_EQ(grey(0, 38), 32);
    EXPECT_EQ(grey(38, 38), 128);
    EXPECT_EQ(grey(151, 151), 128);
    // The third channel matches the first, so the squares are grey rather than a single colour.
    EXPECT_EQ(material.preview.pixel_at(40, 0)[2], 32);

    // Spoiling one pixel shows that reset redraws the checkerboard, not just the layers.
    material.preview.pixel_at(0, 0)[0] = 7;
    material.reset();
    EXPECT_EQ(grey(0, 0), 128);
}

TEST_F(Material, AddsLayersNamedByPosition) {
    EXPECT_EQ(material.add_layer(LAYER_BASIC), 0);
    EXPECT_EQ(material.add_layer(LAYER_BASIC), 1);
    EXPECT_EQ(material.add_layer(LAYER_BASIC), 2);
    // The alias counts from 1, so the layer at index 2 is "Layer #3".
    EXPECT_STREQ(alias(2), "Layer #3");
    EXPECT_EQ(material.add_layer(LAYER_GROUP), 3);
    EXPECT_EQ(material.add_layer(LAYER_EMITTER), 4);
    // An unknown type id still adds a layer, as basic, at the next index.
    EXPECT_EQ(material.add_layer(17), 5);
    const int32_t types[] = {LAYER_BASIC, LAYER_BASIC, LAYER_BASIC, LAYER_GROUP, LAYER_EMITTER, LAYER_BASIC};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(material.layer(i)->type_id(), types[i]) << i;
        EXPECT_EQ(material.layer(i)->brdf, nullptr);
        EXPECT_EQ(material.layer(i)->listener, nullptr);
    }
    // Out-of-range indexes, past the end or negative, return null rather than failing.
    EXPECT_EQ(material.layer(6), nullptr);
    EXPECT_EQ(material.layer(-1), nullptr);
}

TEST_F(Material, AddsLayersByName) {
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {{"emitter", LAYER_EMITTER}, {"EMITTER", LAYER_EMITTER}, {"Group", LAYER_GROUP},
                 {"basic", LAYER_BASIC},     {"glass", LAYER_BASIC},     {"", LAYER_BASIC},
                 {"emitters", LAYER_BASIC},  {nullptr, LAYER_BASIC}};
    // Names match case-insensitively and only as whole words. Empty, null, unknown and longer
    // names like "emitters" all give a basic layer.
    for (const auto& c : cases) {
        const int32_t i = material.add_layer_by_name(c.name);
        EXPECT_EQ(material.layer(i)->type_id(), c.type) << (c.name ? c.name : "(null)");
    }
}

TEST_F(Material, ChangesALayersTypeInPlace) {
    stack({{LAYER_BASIC, 30}, {LAYER_BASIC, 40}});
    const layer_c* second = material.layer(1);
    // The layer is replaced by a fresh one of the new type: alias "Layer" rather than "Layer #1",
    // weight 100, and the old values are not carried over.
    EXPECT_EQ(material.change_layer_type(0, LAYER_EMITTER), 1);
    ASSERT_EQ(material.layer_count(), 2);
    EXPECT_EQ(material.layer(0)->type_id(), LAYER_EMITTER);
    EXPECT_STREQ(alias(0), "Layer");
    EXPECT_EQ(blending(0).get_int(BLENDING_WEIGHT), 100);  // the old values are gone
    // Only the changed slot is touched; the other layer keeps its address.
    EXPECT_EQ(material.layer(1), second);

    // An index outside the list returns 0 and leaves the count alone.
    EXPECT_EQ(material.change_layer_type(2, LAYER_GROUP), 0);
    EXPECT_EQ(material.change_layer_type(-1, LAYER_GROUP), 0);
    EXPECT_EQ(material.layer_count(), 2);
}

TEST_F(Material, ClonesALayerWithItsValues) {
    stack({{LAYER_BASIC, 30}, {LAYER_EMITTER, 40}});
    pblock_c& emission = material.layer(1)->blocks[EMITTER_BLOCK_EMISSION];
    emission.set_float(EMISSION_INTENSITY, 250.0f);
    set_map(blending(1), BLENDING_MAP, 0.5f);

    // The clone is appended at the end, not put next to its source.
    material.clone_layer(1);
    ASSERT_EQ(material.layer_count(), 3);
    layer_c* copy = material.layer(2);
    EXPECT_EQ(copy->type_id(), LAYER_EMITTER);
    EXPECT_STREQ(alias(2), "Layer #2");  // the alias is a value like any other
    EXPECT_EQ(blending(2).get_int(BLENDING_WEIGHT), 40);
    EXPECT_FLOAT_EQ(copy->blocks[EMITTER_BLOCK_EMISSION].get_float(EMISSION_INTENSITY), 250.0f);
    auto* copied_map = static_cast<lvx_map_c*>(blending(2).custom_data(BLENDING_MAP));
    auto* source_map = static_cast<lvx_map_c*>(blending(1).custom_data(BLENDING_MAP));
    // The map is copied deeply: the copy is active like the source but is a separate object, so
    // editing one does not change the other.
    EXPECT_TRUE(copied_map->active());
    EXPECT_NE(copied_map, source_map);
    // The copy's rows are its own, and its listener is still the copy.
    EXPECT_EQ(blending(2).value(BLENDING_WEIGHT)->listener, static_cast<pnotifier_c*>(copy));

    // Cloning a missing index does nothing.
    material.clone_layer(5);
    EXPECT_EQ(material.layer_count(), 3);
}

TEST_F(Material, DeletesALayerAndMovesTheLaterOnesUp) {
    stack({{LAYER_BASIC, 10}, {LAYER_EMITTER, 20}, {LAYER_GROUP, 30}});
    material.delete_layer(0);
    ASSERT_EQ(material.layer_count(), 2);
    EXPECT_EQ(material.layer(0)->type_id(), LAYER_EMITTER);
    EXPECT_EQ(material.layer(1)->type_id(), LAYER_GROUP);
    // Deleting at an out-of-range index, either end, is ignored.
    material.delete_layer(2);
    material.delete_layer(-1);
    EXPECT_EQ(material.layer_count(), 2);
}

TEST_F(Material, DroppingTheEmitterLayerLeavesNoDanglingPointer) {
    stack({{LAYER_BASIC, 10}, {LAYER_EMITTER, 20}});
    material.prepare();
    ASSERT_EQ(material.emitter_layer, material.layer(1));
    material.delete_layer(1);
    EXPECT_EQ(material.emitter_layer, nullptr);

    // After the delete the basic layer remains at index 0, so this emitter lands at index 1, which
    // the retype below then targets.
    stack({{LAYER_EMITTER, 20}});
    material.prepare();
    material.change_layer_type(1, LAYER_BASIC);
    EXPECT_EQ(material.emitter_layer, nullptr);

    stack({{LAYER_EMITTER, 20}});
    material.prepare();
    // All three ways of dropping the prepared emitter (delete, retype and reset) must clear
    // emitter_layer.
    material.reset();
    EXPECT_EQ(material.emitter_layer, nullptr);
}

TEST_F(Material, ResetRemovesLayersAndKeepsTheBlocks) {
    material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Brass");
    material.blocks[MATERIAL_BLOCK_TOON].set_float(TOON_SHININESS, 12.0f);
    stack({{LAYER_BASIC, 10}, {LAYER_EMITTER, 20}});
    material.reset();
    EXPECT_EQ(material.layer_count(), 0);
    EXPECT_STREQ(material.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME), "Brass");
    EXPECT_FLOAT_EQ(material.blocks[MATERIAL_BLOCK_TOON].get_float(TOON_SHININESS), 12.0f);
}

TEST_F(Material, CopiesAnotherMaterial) {
    material_c source;
    source.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Copper");
    source.blocks[MATERIAL_BLOCK_DISPLACEMENT].set_int(DISPLACEMENT_REFINE, 512);
    source.add_layer(LAYER_GROUP);
    source.add_layer(LAYER_BASIC);
    source.layer(1)->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 12.5f);
    source.add_layer(LAYER_EMITTER);
    source.preview.pixel_at(5, 7)[1] = 99;

    // Layers are copied as new objects of the same types and values, along with the blocks and the
    // preview pixels.
    material.copy_from(source);
    EXPECT_STREQ(material.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME), "Copper");
    EXPECT_EQ(material.blocks[MATERIAL_BLOCK_DISPLACEMENT].get_int(DISPLACEMENT_REFINE), 512);
    ASSERT_EQ(material.layer_count(), 3);
    EXPECT_EQ(material.layer(0)->type_id(), LAYER_GROUP);
    EXPECT_EQ(material.layer(1)->type_id(), LAYER_BASIC);
    EXPECT_EQ(material.layer(2)->type_id(), LAYER_EMITTER);
    EXPECT_NE(material.layer(1), source.layer(1));
    EXPECT_FLOAT_EQ(material.layer(1)->blocks[BASIC_BLOCK_ROUGHNESS].get_float(ROUGHNESS_ROUGHNESS), 12.5f);
    EXPECT_STREQ(alias(2), "Layer #3");
    EXPECT_EQ(std::memcmp(material.preview.buf(), source.preview.buf(), 152 * 152 * 3), 0);

    // Copying onto itself must not clear the layers before reading them.
    material.copy_from(material);  // onto itself: nothing to do
    EXPECT_EQ(material.layer_count(), 3);
}

TEST_F(Material, PicksALayerInProportionToItsWeight) {
    stack({{LAYER_BASIC, 30}, {LAYER_BASIC, 70}});
    double sum = 0;
    EXPECT_EQ(pick(0.3, &sum), 1);  // t = 30 is not beyond the running sum 30
    EXPECT_DOUBLE_EQ(sum, 1.0);
    EXPECT_EQ(pick(0.29), 0);
    EXPECT_EQ(pick(0.0), 0);
    EXPECT_EQ(pick(0.999999), 1);
}

// With a single layer of weight 40 the sum is 0.4 and u is scaled to it, so every u in [0, 1)
// picks that layer.
TEST_F(Material, OneLayerIsPickedForEveryNumber) {
    stack({{LAYER_BASIC, 40}});
    for (double u : {0.0, 0.4, 0.5, 0.999999}) {
        double sum = 0;
        EXPECT_EQ(pick(u, &sum), 0) << u;
        EXPECT_DOUBLE_EQ(sum, 0.4);
    }
}

// Nine layers of weight 10, but only the first eight count: the sum is 0.8, and u close to 1 picks
// index 7, never index 8.
TEST_F(Material, OnlyTheFirstEightLayersTakePart) {
    for (int32_t i = 0; i < 9; ++i) stack({{LAYER_BASIC, 10}});
    double sum = 0;
    EXPECT_EQ(pick(0.999999, &sum), 7);
    EXPECT_DOUBLE_EQ(sum, 0.8);
    for (double u = 0; u < 1; u += 0.01) EXPECT_NE(pick(u), 8) << u;
}

// The blending map multiplies each weight to zero. The sum is then 0 and any u lands on index 7,
// the last of the eight layers that count.
TEST_F(Material, WithAllWeightsZeroTheLastConsideredLayerIsPicked) {
    for (int32_t i = 0; i < 9; ++i) {
        stack({{LAYER_BASIC, 100}});
        set_map(blending(i), BLENDING_MAP, 0.0f);
    }
    double sum = -1;
    EXPECT_EQ(pick(0.0, &sum), 7);
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(pick(0.7), 7);
}

// An emitter counts with the full weight of 1.0 whatever its weight row and map say, so with the
// basic layer at 100 the sum is 2.0. u 0.49 gives t 0.98, below 1, and so the emitter; u 0.5 gives
// t 1.0 and so the basic layer.
TEST_F(Material, AnEmitterWeighsAHundred) {
    stack({{LAYER_EMITTER, 1}, {LAYER_BASIC, 100}});
    set_map(blending(0), BLENDING_MAP, 0.0f);
    double sum = 0;
    EXPECT_EQ(pick(0.49, &sum), 0);
    EXPECT_EQ(pick(0.5), 1);
    EXPECT_DOUBLE_EQ(sum, 2.0);
}

// A map value of -1 is clamped to zero instead of subtracting, so only the second layer's 0.5 is
// counted and u 0 lands on it.
TEST_F(Material, WeightMapsBelowZeroCountAsZero) {
    stack({{LAYER_BASIC, 50}, {LAYER_BASIC, 50}});
    set_map(blending(0), BLENDING_MAP, -1.0f);
    double sum = 0;
    EXPECT_EQ(pick(0.0, &sum), 1);
    EXPECT_DOUBLE_EQ(sum, 0.5);
}

// Without layers the pick returns null and still sets the sum to 0.
TEST_F(Material, NothingIsPickedFromAMaterialWithoutLayers) {
    double sum = -1;
    EXPECT_EQ(material.pick_layer(worker, tree, hit, 0.5, sum), nullptr);
    EXPECT_EQ(sum, 0.0);
}

// Group layers add nothing to the sum (0.5 here, from the basic layer alone) and are skipped for
// every u.
TEST_F(Material, GroupLayersAreNeverPicked) {
    stack({{LAYER_GROUP, 50}, {LAYER_BASIC, 50}, {LAYER_GROUP, 100}});
    double sum = 0;
    for (double u : {0.0, 0.3, 0.6, 0.999999}) EXPECT_EQ(pick(u, &sum), 1) << u;
    EXPECT_DOUBLE_EQ(sum, 0.5);

    material.reset();
    stack({{LAYER_GROUP, 50}});
    // A material holding only a group layer behaves like one with no layers.
    EXPECT_EQ(material.pick_layer(worker, tree, hit, 0.5, sum), nullptr);
    EXPECT_EQ(sum, 0.0);
}

// Each case edits one row of a single basic layer and checks the flags prepare derives. Roughness
// only counts as not diffuse below a cutoff between 99.998 and 99.999, and a roughness map counts
// at any value. Ghost transmittance, any SSS mode and any coating mode also set their own flag.
TEST_F(Material, PrepareSetsFlagsByLayer) {
    enum { ROUGH, ROUGHMAP, TRANSMIT, SSS, COATING };
    const struct {
        const char* what;
        int32_t row;
        float value;
        int32_t flags;
    } cases[] = {
        {"default", ROUGH, 100.0f, 0},
        {"roughness 99.999", ROUGH, 99.999f, 0},
        {"roughness 99.998", ROUGH, 99.998f, MATERIAL_NOT_DIFFUSE},
        {"roughness 0", ROUGH, 0.0f, MATERIAL_NOT_DIFFUSE},
        {"roughness map", ROUGHMAP, 1.0f, MATERIAL_NOT_DIFFUSE},
        {"dielectric", TRANSMIT, 1, 0},
        {"ghost glass", TRANSMIT, 2, MATERIAL_NOT_DIFFUSE | MATERIAL_GHOST},
        {"isotropic sss", SSS, 1, MATERIAL_NOT_DIFFUSE | MATERIAL_SCATTERING},
        {"single sheet", SSS, 2, MATERIAL_NOT_DIFFUSE | MATERIAL_SCATTERING},
        {"plastic coating", COATING, 1, MATERIAL_NOT_DIFFUSE | MATERIAL_COATING},
        {"thin film", COATING, 2, MATERIAL_NOT_DIFFUSE | MATERIAL_COATING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        material.reset();
        layer_c* layer = material.layer(material.add_layer(LAYER_BASIC));
        switch (c.row) {
        case ROUGH: layer->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, c.value); break;
        case ROUGHMAP: set_map(layer->blocks[BASIC_BLOCK_ROUGHNESS], ROUGHNESS_MAP, c.value); break;
        case TRANSMIT: layer->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, int32_t(c.value)); break;
        case SSS: layer->blocks[BASIC_BLOCK_SSS].set_int(SSS_MODE, int32_t(c.value)); break;
        case COATING: layer->blocks[BASIC_BLOCK_COATING].set_int(COATING_MODE, int32_t(c.value)); break;
        }
        // Setting every bit first shows that prepare overwrites flags rather than OR-ing into
        // them.
        material.flags = -1;
        material.prepare();
        EXPECT_EQ(material.flags, c.flags);
        EXPECT_EQ(material.emitter_layer, nullptr);
        ASSERT_NE(layer->brdf, nullptr);
        EXPECT_NE(dynamic_cast<const brdf_basic_c*>(layer->brdf.get()), nullptr);
    }
}

TEST_F(Material, PrepareFindsTheLastEmitterAndBuildsEveryBrdf) {
    stack({{LAYER_EMITTER, 10}, {LAYER_GROUP, 10}, {LAYER_BASIC, 10}, {LAYER_EMITTER, 10}});
    material.prepare();
    // Only the emitter flag is set, even with a basic layer present, because this basic layer sits
    // at its defaults.
    EXPECT_EQ(material.flags, MATERIAL_EMITTER);
    // With two emitters, emitter_layer is the later one; group layers get no brdf.
    EXPECT_EQ(material.emitter_layer, material.layer(3));
    EXPECT_NE(dynamic_cast<const brdf_emitter_c*>(material.layer(0)->brdf.get()), nullptr);
    EXPECT_EQ(material.layer(1)->brdf, nullptr);
    EXPECT_NE(dynamic_cast<const brdf_basic_c*>(material.layer(2)->brdf.get()), nullptr);

    // update is prepare.
    material.delete_layer(3);
    material.delete_layer(0);
    // Calling update through the pblocky_c base reruns prepare, which clears the emitter state
    // once both emitters are gone.
    static_cast<pblocky_c&>(material).update();
    EXPECT_EQ(material.flags, 0);
    EXPECT_EQ(material.emitter_layer, nullptr);
}

TEST_F(Material, OpacityWithoutAMapIsOpaque) {
    const double uv[2] = {0.1, 0.2};
    double out = -5;
    // With no opacity map, get_opacity returns 0 and leaves out untouched, while the cut-out test
    // reports solid.
    EXPECT_EQ(material.get_opacity(worker, tree, hit, uv, out), 0);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(material.opacity_test(worker, tree, hit, uv), 1);
}

TEST_F(Material, OpacityComesFromTheMapAtTheGivenCoordinates) {
    // The test map returns u in the green channel, so the opacity read back can be traced to the u
    // given.
    test_submap_c& map = set_map(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY,
                                 [](double u, double, bool) { return color3_t{{0, float(u), 0}}; });
    const double uv[2] = {0.4, 0.9};
    double out = -5;
    EXPECT_EQ(material.get_opacity(worker, tree, hit, uv, out), 1);
    EXPECT_FLOAT_EQ(float(out), 0.4f);
    // The v coordinate reaches the map unchanged.
    EXPECT_EQ(map.last_uv[1], 0.9);

    // The cut-out test passes everywhere where the map is 1 and nowhere
    // where it is 0.
    const double clear[2] = {0.0, 0.5}, solid[2] = {1.0, 0.5};
    // Twenty v values from 0 to 0.95 at each u: with the map at 0 the test must fail at every one,
    // and at 1 it must pass at every one.
    for (int32_t i = 0; i < 20; ++i) {
        const double v = 0.05 * i;
        const double c[2] = {clear[0], v}, s[2] = {solid[0], v};
        EXPECT_EQ(material.opacity_test(worker, tree, hit, c), 0);
        EXPECT_EQ(material.opacity_test(worker, tree, hit, s), 1);
    }
}

TEST_F(Material, ToonColoursComeFromTheColourRowsOrTheMaps) {
    const double uv[2] = {0.3, 0.6};
    float out[3] = {};
    material.get_toon_diffuse(worker, tree, hit, uv, out);
    // Without maps both toon colours come from their colour rows, 240/255 in each channel by
    // default.
    for (float c : out) EXPECT_FLOAT_EQ(c, 240.0f / 255.0f);
    material.get_toon_specular(worker, tree, hit, uv, out);
    for (float c : out) EXPECT_FLOAT_EQ(c, 240.0f / 255.0f);

    bool asked_scalar = true;
    test_submap_c& map = set_map(material.blocks[MATERIAL_BLOCK_TOON], TOON_MAP1, [&](double u, double v, bool scalar) {
        asked_scalar = scalar;
        return color3_t{{float(u), float(v), 0.5f}};
    });
    material.get_toon_specular(worker, tree, hit, uv, out);
    // The specular map is asked for a colour, not a scalar, and is evaluated once per call.
    EXPECT_FALSE(asked_scalar);
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[1], 0.6f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_EQ(map.evaluations, 1);
    material.get_toon_diffuse(worker, tree, hit, uv, out);
    // Only the specular map was set, so diffuse still comes from its colour row.
    EXPECT_FLOAT_EQ(out[0], 240.0f / 255.0f);
}

// One active bitmap is placed in each kind of place, set in a different order from the expected
// list. The gathered order is material opacity, toon, then each layer in order: blending before
// reflectance before coating reflectance, and the emitter's colour map last.
TEST_F(Material, GathersAndRelocatesBitmapPathsInArchiveOrder) {
    stack({{LAYER_GROUP, 10}, {LAYER_BASIC, 10}, {LAYER_EMITTER, 10}});
    const auto bitmap = [](pblock_c& block, int32_t value, const char* path) {
        auto* map = static_cast<lvx_map_c*>(block.custom_data(value));
        map->factor_block.set_int(MAP_ACTIVE, 1);
        map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path);
    };
    bitmap(material.layer(2)->blocks[EMITTER_BLOCK_COLOR], EMITTER_MAP, "C:\\m\\glow.png");
    bitmap(material.layer(1)->blocks[BASIC_BLOCK_COA_REFLECTANCE], REFLECTANCE_MAP1, "C:\\m\\coat.png");
    bitmap(material.layer(1)->blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_MAP0, "C:\\m\\base.png");
    bitmap(blending(1), BLENDING_MAP, "C:\\m\\weight.png");
    bitmap(blending(0), BLENDING_MAP, "C:\\m\\group.png");
    bitmap(material.blocks[MATERIAL_BLOCK_TOON], TOON_MAP0, "C:\\m\\toon.png");
    bitmap(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY, "C:\\m\\cut.png");
    // Present but off: not gathered.
    auto* off = static_cast<lvx_map_c*>(material.blocks[MATERIAL_BLOCK_DISPLACEMENT].custom_data(DISPLACEMENT_MAP));
    off->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, "C:\\m\\off.png");

    std::vector<str_c> paths;
    material.gather_map_paths(paths);
    std::vector<std::string> got;
    for (const str_c& p : paths) got.emplace_back(p.c_str());
    const std::vector<std::string> expected = {"C:\\m\\cut.png",    "C:\\m\\toon.png", "C:\\m\\group.png",
                                               "C:\\m\\weight.png", "C:\\m\\base.png", "C:\\m\\coat.png",
                                               "C:\\m\\glow.png"};
    EXPECT_EQ(got, expected);

    int32_t position = 0;
    // Relocating walks the maps in the same order as gathering and advances position by one per
    // path, 7 here. With false the stored paths change; with true they return to the gathered
    // ones.
    material.relocate_map_paths(paths, position, false);
    EXPECT_EQ(position, 7);
    const pblock_c& glow = static_cast<lvx_map_c*>(material.layer(2)->blocks[EMITTER_BLOCK_COLOR].custom_data(EMITTER_MAP))
                               ->submap->blocks[SUBMAP_BLOCK_KIND];
    EXPECT_STRNE(glow.text(BITMAP_PATH), "C:\\m\\glow.png");
    position = 0;
    material.relocate_map_paths(paths, position, true);
    EXPECT_EQ(position, 7);
    EXPECT_STREQ(glow.text(BITMAP_PATH), "C:\\m\\glow.png");
}

// The editor is owned by the material, so destroying the material must destroy the editor too, as
// the flag shows.
TEST_F(Material, TheEditorGoesWithTheMaterial) {
    struct editor_c : pnotifier_c {
        explicit editor_c(bool& gone) : gone(gone) {}
        ~editor_c() override { gone = true; }
        void notify(pblock_c*, int32_t) override {}
        bool& gone;
    };
    bool gone = false;
    {
        material_c owner;
        owner.editor = std::make_unique<editor_c>(gone);
        owner.add_layer(LAYER_BASIC);
    }
    EXPECT_TRUE(gone);
}

}  // namespace
