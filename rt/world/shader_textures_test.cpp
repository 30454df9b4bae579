// What a shader makes of its material for the real-time passes: the layer
// numbers and the textures, counted on a back end that records them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/custom_spectrum.h"
#include "rt/world/shader.h"
#include "testing/hal_recording.h"

namespace {

// Keeps the size and format of every texture made; refuses them all while
// refuse is set.
struct texture_hal_c : hal_recording_c {
    // One record for each texture accepted: its size, format, mip count and up to three leading
    // bytes.
    struct made_t {
        int32_t w, h, format, mips;
        uint8_t first[3];
    };
    // A refused texture returns -1 and is neither recorded nor passed to the base, so the base's
    // handles count only accepted textures. Accepted ones are recorded first, then passed on for a
    // handle.
    int32_t create_texture(img_c* image, int32_t flags) override {
        if (refuse) return -1;
        made_t m{image->w(), image->h(), image->format, image->mip_count, {}};
        // Copies at most three bytes, and fewer for narrower formats such as R8.
        for (int k = 0; k < 3 && k < image->bytes_per_pixel(); ++k) m.first[k] = image->buf()[k];
        made.push_back(m);
        return hal_recording_c::create_texture(image, flags);
    }
    bool refuse = false;
    std::vector<made_t> made;
};

// Assumes the row holds a map. The cast is unchecked.
lvx_map_c& map_row(pblock_c& block, int32_t value) { return *static_cast<lvx_map_c*>(block.custom_data(value)); }

// Sets only the active flag. The submap and the factor are left as they are.
void activate(lvx_map_c& map) { map.factor_block.set_int(MAP_ACTIVE, 1); }

// An active map whose bitmap holds a w x h RGB8 image.
void bitmap_map(lvx_map_c& map, int32_t w, int32_t h) {
    activate(map);
    auto& bitmap = static_cast<lvx_submap_bitmap_c&>(*map.submap);
    ASSERT_EQ(bitmap.type_id(), SUBMAP_BITMAP);
    bitmap.set_image(img_c(w, h, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr), 1.0f, false);
}

// Writes the same level into every band of the spectrum.
void set_spectrum(pblock_c& block, int32_t value, double level) {
    auto* colour = static_cast<spectrum_value_t*>(block.custom_data(value));
    for (double& band : colour->spectrum.v) band = level;
}

class ShaderTextures : public ::testing::Test {
protected:
    // The material is placed directly without set_material, so tests edit the same object the
    // shader reads.
    void SetUp() override { shader.material = std::make_unique<material_c>(); }
    layer_c& add(int32_t type) {
        const int32_t i = shader.material->add_layer(type);
        return *shader.material->layer(i);
    }
    // Checks the return against expected but hands back the numbers either way.
    shader_layer_params_t params(int32_t i, bool expected = true) {
        shader_layer_params_t p;
        EXPECT_EQ(shader.layer_params(hal, i, p), expected) << "layer " << i;
        return p;
    }

    texture_hal_c hal;
    ozm_shader_c shader;
};

TEST_F(ShaderTextures, RoughnessPicksTheKindFromMirrorToDiffuse) {
    struct row_t {
        float roughness;
        int32_t kind;
    };
    // The expected kinds are 0 below 0.001, 1 from 0.001 up to just under 100, and 3 at 100. The
    // roughness passes through unchanged, for example 0.0009 stays 0.0009.
    const row_t rows[] = {{0, 0}, {0.0009f, 0}, {0.001f, 1}, {50, 1}, {99.999f, 1}, {100, 3}};
    for (const row_t& row : rows) {
        // Clearing the material keeps the new layer at index 0 for each row.
        shader.material->reset();
        layer_c& layer = add(LAYER_BASIC);
        layer.blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, row.roughness);
        layer.blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 40);
        const shader_layer_params_t p = params(0);
        EXPECT_EQ(p.kind, row.kind) << row.roughness;
        EXPECT_FLOAT_EQ(p.roughness, row.roughness);
        // No map rows are set, so every map flag is 0 and bump keeps its default of 100.
        EXPECT_EQ(p.rough_map + p.bump_map + p.weight_map, 0);
        EXPECT_FLOAT_EQ(p.bump, 100);
        EXPECT_FLOAT_EQ(p.weight, 0.4f);
        EXPECT_FLOAT_EQ(p.nd, float(layer.get_ior()));
    }
}

// The row's roughness of 0 is ignored once a map is active: the kind is 1 and the roughness 50.
// The 300 x 200 bitmap is baked to 512 x 512 with 10 mips, one per halving from 512 down to 1.
TEST_F(ShaderTextures, ARoughnessMapGivesGlossyAtFiftyAndBakes300By200To512Square) {
    layer_c& layer = add(LAYER_BASIC);
    layer.blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 0);
    bitmap_map(map_row(layer.blocks[BASIC_BLOCK_ROUGHNESS], ROUGHNESS_MAP), 300, 200);
    const shader_layer_params_t p = params(0);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.rough_map, 1);
    EXPECT_FLOAT_EQ(p.roughness, 50);
    ASSERT_GE(shader.rough_textures[0], 0);
    // Roughness map, then the two flat reflectance colours.
    ASSERT_EQ(hal.made.size(), 3u);
    EXPECT_EQ(hal.made[0].w, 512);
    EXPECT_EQ(hal.made[0].h, 512);
    EXPECT_EQ(hal.made[0].mips, 10) << "the full chain";
    for (int i : {1, 2}) {
        EXPECT_EQ(hal.made[size_t(i)].w, 16);
        EXPECT_EQ(hal.made[size_t(i)].mips, 1);
    }
    EXPECT_EQ(shader.ref0_textures[0], 1);
    EXPECT_EQ(shader.ref1_textures[0], 2);
    EXPECT_EQ(shader.bump_textures[0], -1);
}

TEST_F(ShaderTextures, FlatColoursBecomeTheirBytesAndAreMadeOnce) {
    layer_c& layer = add(LAYER_BASIC);
    // Level 0 must give bytes of 0 and level 10 bytes of 255 in the first pixel.
    set_spectrum(layer.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0, 0);
    set_spectrum(layer.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR1, 10);
    params(0);
    ASSERT_EQ(hal.made.size(), 2u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(hal.made[0].first[k], 0);
        EXPECT_EQ(hal.made[1].first[k], 255);
    }
    // Later edits of the material do not rebuild them.
    set_spectrum(layer.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0, 10);
    params(0);
    EXPECT_EQ(hal.made.size(), 2u);
}

TEST_F(ShaderTextures, AGroupLayerIsNotDrawnAndLaterLayersStillAre) {
    add(LAYER_GROUP);
    add(LAYER_BASIC);
    // A group layer returns false and makes no texture, yet the basic layer after it at index 1 is
    // still built.
    params(0, false);
    EXPECT_TRUE(hal.made.empty());
    params(1, true);
    EXPECT_GE(shader.ref0_textures[1], 0);
    // Only four layers have handles.
    add(LAYER_BASIC);
    add(LAYER_BASIC);
    add(LAYER_BASIC);
    // Index 4 is past the drawn layers, so it returns false even though the layer exists.
    params(4, false);
}

TEST_F(ShaderTextures, AnEmitterIsDiffuseWithOnlyItsColour) {
    layer_c& emitter = add(LAYER_EMITTER);
    emitter.blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 100);
    const shader_layer_params_t p = params(0);
    // With only its kind set, the emitter shows kind 3 and roughness 100, the same as a basic
    // layer at roughness 100. A weight of 100 becomes 1.
    EXPECT_EQ(p.kind, 3);
    EXPECT_FLOAT_EQ(p.roughness, 100);
    EXPECT_FLOAT_EQ(p.weight, 1);
    EXPECT_EQ(hal.made.size(), 1u);
    EXPECT_GE(shader.ref0_textures[0], 0);
    EXPECT_EQ(shader.ref1_textures[0], -1);
    EXPECT_EQ(shader.rough_textures[0], -1);
    EXPECT_EQ(shader.bump_textures[0], -1);
}

TEST_F(ShaderTextures, ABumpMapGivesItsFactorAndANormalMap) {
    layer_c& layer = add(LAYER_BASIC);
    lvx_map_c& bump = map_row(layer.blocks[BASIC_BLOCK_ROUGHNESS], ROUGHNESS_BUMP);
    bitmap_map(bump, 64, 64);
    // The factor set here, 30, must reach p.bump unchanged.
    bump.factor_block.set_float(MAP_FACTOR, 30);
    const shader_layer_params_t p = params(0);
    EXPECT_EQ(p.bump_map, 1);
    EXPECT_FLOAT_EQ(p.bump, 30);
    // There is no roughness map, so ref0 and ref1 come first and the bump texture is the third,
    // RGB8 and still 64 wide.
    ASSERT_EQ(hal.made.size(), 3u);
    EXPECT_EQ(hal.made[2].format, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_EQ(hal.made[2].w, 64);
    EXPECT_GE(shader.bump_textures[0], 0);
}

TEST_F(ShaderTextures, SharedMapsAreFlaggedWhenActiveAndMadeOnce) {
    // Starting at -5 shows that both outputs are written even when nothing is active.
    int32_t opacity = -5, displacement = -5;
    EXPECT_TRUE(shader.prepare_shared(hal, opacity, displacement));
    EXPECT_EQ(opacity, 0);
    EXPECT_EQ(displacement, 0);
    EXPECT_TRUE(hal.made.empty());

    bitmap_map(map_row(shader.material->blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), 8, 8);
    bitmap_map(map_row(shader.material->blocks[MATERIAL_BLOCK_DISPLACEMENT], DISPLACEMENT_MAP), 8, 8);
    EXPECT_TRUE(shader.prepare_shared(hal, opacity, displacement));
    EXPECT_EQ(opacity, 1);
    EXPECT_EQ(displacement, 1);
    ASSERT_EQ(hal.made.size(), 2u);
    // Opacity is baked to one channel and displacement to four.
    EXPECT_EQ(hal.made[0].format, OZMSDK_IMG_FORMAT_R8);
    EXPECT_EQ(hal.made[1].format, OZMSDK_IMG_FORMAT_RGBA8);
    EXPECT_EQ(shader.opacity_texture, 0);
    EXPECT_EQ(shader.displacement_texture, 1);
    // Both handles are already built, so a third call makes nothing.
    shader.prepare_shared(hal, opacity, displacement);
    EXPECT_EQ(hal.made.size(), 2u);
}

TEST_F(ShaderTextures, ARefusedTextureStaysUnbuiltAndIsTriedAgain) {
    add(LAYER_BASIC);
    // Refused textures leave ref0 and ref1 at -1. Nothing reached the base, so after refuse is
    // cleared the retry gets handles 0 and 1.
    hal.refuse = true;
    params(0);
    EXPECT_EQ(shader.ref0_textures[0], -1);
    EXPECT_EQ(shader.ref1_textures[0], -1);
    hal.refuse = false;
    params(0);
    EXPECT_EQ(shader.ref0_textures[0], 0);
    EXPECT_EQ(shader.ref1_textures[0], 1);
}

}  // namespace
