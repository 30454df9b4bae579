/*
 * Tests for ozm_shader_c and the shader list of ozm_scene_c. A new shader has no material and
 * every texture handle at -1, and saving it writes nothing and reports failure. set_material keeps
 * its own copy of the material, replaces any earlier one whole, and leaves the texture handles
 * alone. A shader with a material saves as text that begins with "shaderDef". The scene numbers
 * added shaders from 0 in the order they come, and reset empties the list.
 */
#include "rt/world/shader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/material/layer.h"
#include "rt/world/scene.h"

namespace {

// Two layers, basic then emitter, so layer(1) is the emitter that the copy test looks for.
void make_brick(material_c& m) {
    m.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Brick");
    m.add_layer(LAYER_BASIC);
    m.add_layer(LAYER_EMITTER);
}

std::string name_of(const material_c& m) {
    // Dereferences the name row without a check, so it is only for materials that have that row.
    return m.blocks[MATERIAL_BLOCK_PARAMS].value(PARAMS_NAME)->value.get_text().c_str();
}

// Saves into a temporary file and reads it back. ftell before rewind gives the number of bytes
// written, and resizing to what fread returns trims any short read. ok carries save's own result.
std::string written(const ozm_shader_c& shader, bool& ok) {
    std::FILE* f = std::tmpfile();
    ok = shader.save(f);
    std::string text(size_t(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

}  // namespace

TEST(OzmShader, StartsWithoutMaterialAndEveryHandleUnbuilt) {
    const ozm_shader_c shader;
    EXPECT_EQ(shader.material, nullptr);
    EXPECT_EQ(shader.opacity_texture, -1);
    EXPECT_EQ(shader.displacement_texture, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shader.ref0_textures[i], -1);
        EXPECT_EQ(shader.ref1_textures[i], -1);
        EXPECT_EQ(shader.rough_textures[i], -1);
        EXPECT_EQ(shader.bump_textures[i], -1);
    }
    bool ok = true;
    // Without a material, save writes no bytes at all.
    EXPECT_EQ(written(shader, ok), "");
    EXPECT_FALSE(ok);
}

TEST(OzmShader, SetMaterialKeepsAnOwnCopyAndLeavesTheHandles) {
    material_c source;
    make_brick(source);
    ozm_shader_c shader;
    // A handle set before set_material shows that copying a material does not clear the handles.
    shader.ref0_textures[1] = 7;
    shader.set_material(source);
    // These edits come after the copy is taken, so the shader must still show "Brick" and two
    // layers.
    source.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Changed");
    source.add_layer(LAYER_GROUP);
    ASSERT_NE(shader.material, nullptr);
    EXPECT_EQ(name_of(*shader.material), "Brick");
    ASSERT_EQ(shader.material->layer_count(), 2);
    EXPECT_EQ(shader.material->layer(1)->type_id(), LAYER_EMITTER);
    EXPECT_EQ(shader.ref0_textures[1], 7);

    // A second material replaces the first whole, layers included.
    material_c plain;
    plain.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Plain");
    shader.set_material(plain);
    EXPECT_EQ(name_of(*shader.material), "Plain");
    EXPECT_EQ(shader.material->layer_count(), 0);
}

TEST(OzmShader, SavesTheMaterialAsAShaderDefGroup) {
    ozm_shader_c shader;
    material_c source;
    make_brick(source);
    shader.set_material(source);
    bool ok = false;
    const std::string text = written(shader, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text.rfind("shaderDef", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("Brick"), std::string::npos);
    EXPECT_NE(text.find("type emitter"), std::string::npos);
}

TEST(OzmShader, SceneAddsShadersInOrderAndResetEmptiesThem) {
    ozm_scene_c scene;
    EXPECT_TRUE(scene.shaders.empty());
    material_c first, second;
    make_brick(first);
    second.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Glass");
    EXPECT_EQ(scene.add_shader(first), 0);
    EXPECT_EQ(scene.add_shader(second), 1);
    ASSERT_EQ(scene.shaders.size(), 2u);
    EXPECT_EQ(name_of(*scene.shaders[0]->material), "Brick");
    EXPECT_EQ(name_of(*scene.shaders[1]->material), "Glass");
    // The scene's shader holds its own material object, not the caller's.
    EXPECT_NE(scene.shaders[0]->material.get(), &first);
    scene.reset();
    EXPECT_TRUE(scene.shaders.empty());
}
