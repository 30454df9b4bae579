// A mesh drawn through ozm_engine_c::draw_mesh on a back end that records
// what reaches it: which shaders draw, with which textures, constants and
// states, and how often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "rt/engine/engine_shaders.h"
#include "rt/engine/ozm_engine.h"
#include "rt/world/entity_light.h"
#include "rt/world/entity_model.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"
#include "testing/hal_recording.h"

namespace {

// These are arbitrary handles that the recording back end echoes in its calls, so a test can tell
// the uv grid, both samplers and the environment cube apart.
constexpr int32_t uvgrid = 900, wrap = 901, clamp = 902, env_cube = 903;

// This scales x and y by 2, and draws expect it as "constant mvp 2 0 0 0 …". In the model test a
// model at x = 10 shows up as translation 20.
const float mvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float mvm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The 5 sits in the fourth element, and the ambient test expects the matrix to reach the shader
// unchanged as "constant ilcs".
const float ilcs[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float white[4] = {1, 1, 1, 1};

// Each test gets a recording back end with default states, the engine's shader set and a model of
// one single-triangle mesh built on that back end. The fixture clears the calls afterwards, so
// tests see only the calls of their own draws.
class MaterialDraw : public ::testing::Test {
protected:
    void SetUp() override {
        hal.create_default_states();
        engine.hal = &hal;
        ASSERT_TRUE(engine_build_shader_set(hal, engine.shaders));
        engine.res.tex_uvgrid = uvgrid;
        engine.res.smp_wrap = wrap;
        engine.res.smp_clamp = clamp;
        // The engine's own texts: the back end refuses a draw whose mesh
        // vertex lacks one of the program's inputs.
        engine.res.shd_color =
            hal.add_shader("ozm_color", engine_color_vertex, nullptr, engine_color_fragment, nullptr);
        // This is the plain pre-pass program; the variant below differs only by OPACMAP in its
        // header, and the tests expect it once the material's opacity map is active.
        engine.res.shd_zpass[0] =
            hal.add_shader("ozm_zpass0", engine_zpass_vertex, nullptr, engine_zpass_fragment, engine_zpass_header);
        const std::string opacity_header = std::string("#define OPACMAP\n") + engine_zpass_header;
        engine.res.shd_zpass[1] =
            hal.add_shader("ozm_zpass1", engine_zpass_vertex, nullptr, engine_zpass_fragment, opacity_header.c_str());
        engine.scene = &scene;
        engine.helper = new ozm_engine_helper_c(&hal, engine.mvp, &engine.res);
        // This gives environment passes a cube to bind; one test sets it to -1 to show that the
        // environment pass then drops out.
        scene.skybox->env_texture = env_cube;
        model.create(1);
        // The mesh has three vertices and one triangle, which is why draws are expected as "count
        // 3 vertices 0+3".
        mesh().create(3, 1);
        mesh().tris[0] = {{0, 1, 2}};
        // The build must succeed before any draw; clearing the calls afterwards keeps the build's
        // calls out of the tests.
        ASSERT_TRUE(model.build_meshes(hal));
        hal.calls.clear();
    }
    ozm_entity_model_mesh_c& mesh() { return *model.meshes[0]; }
    // A shader of n basic layers of the roughness, given to the mesh.
    material_c& give_material(int32_t layers, float roughness = 30) {
        material_c m;
        for (int32_t i = 0; i < layers; ++i) {
            m.add_layer(LAYER_BASIC);
            m.layer(i)->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, roughness);
        }
        // add_shader returns the index that the mesh then refers to.
        mesh().shader = scene.add_shader(m);
        // The returned reference is the scene's stored material, not the local m, so later edits
        // in a test change what draw_mesh reads.
        return *scene.shaders.back()->material;
    }
    void set_mode(int32_t mode, bool env, bool lights) {
        scene.shd.set_int(SCENE_SHD_MODE, mode);
        scene.shd.set_int(SCENE_SHD_ENV, env);
        scene.shd.set_int(SCENE_SHD_LIGHTS, lights);
        // Sky-box use is always switched on here, so a test that wants it off must set it after
        // calling set_mode.
        scene.skybox->env.set_int(SKYBOX_USE, 1);
    }
    // Draws on a back end that has forgotten what is bound, so every bind
    // shows; the calls are kept, the names of the shaders of the indexed
    // draws returned.
    std::vector<std::string> run(int32_t type, const float* colour = white) {
        hal.reset_device_state();
        hal.calls.clear();
        // The first argument picks the view: 0 draws the depth pre-pass, 1 the colour views chosen
        // by scene mode, 2 matte and 3 the coloured wire-frame.
        engine.draw_mesh(type, mesh(), mvp, mvm, ilcs, colour);
        calls = hal.calls;
        std::vector<std::string> names;
        // Until the first "shader" call, a draw is named after handle -1.
        int32_t current = -1;
        for (const std::string& call : calls) {
            // rfind with position 0 is a prefix test; the shader handle starts at character 7,
            // just after "shader ".
            if (call.rfind("shader ", 0) == 0) current = std::stoi(call.substr(7));
            if (call.rfind("draw_indexed", 0) == 0) names.emplace_back(hal.shader_name(current));
        }
        return names;
    }
    bool has(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
    int count(const std::string& prefix) const {
        int n = 0;
        // This counts calls that start with the prefix, so count("draw") also counts
        // draw_from_memory calls.
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // This builds the "kind handle" text in the same form the recorder uses for state binds.
    std::string state(const char* kind, int32_t handle) const { return std::string(kind) + " " + std::to_string(handle); }

    hal_recording_c hal;
    ozm_engine_c engine;
    ozm_scene_c scene;
    ozm_entity_model_c model;
    std::vector<std::string> calls;
};

using names_t = std::vector<std::string>;

TEST_F(MaterialDraw, ViewsByModeWithModeFiveAndOtherValuesOnTheUvGrid) {
    struct row_t {
        int32_t mode;
        const char* shader;
        int32_t grid;
    };
    // No shader needed for these views; the radiance map is missing (-1).
    const row_t rows[] = {{2, "ozm_uvgrid", uvgrid}, {5, "ozm_uvgrid", uvgrid}, {-1, "ozm_uvgrid", uvgrid},
                          {3, "ozm_stretch", uvgrid}, {4, "ozm_radmap", -1}};
    for (const row_t& row : rows) {
        set_mode(row.mode, false, false);
        EXPECT_EQ(run(1), names_t{row.shader}) << row.mode;
        EXPECT_TRUE(has("texture grid " + std::to_string(row.grid) + " " + std::to_string(wrap))) << row.mode;
        EXPECT_TRUE(has("constant mvp 2 0 0 0 0 2 0 0 0 0 1 0 0 0 0 1"));
        EXPECT_EQ(count("constant mvm"), 1);
        EXPECT_EQ(count("constant tcm 1 0 0 0"), 1) << "the mesh's own frame";
        // Each view issues exactly one indexed draw of the whole triangle.
        EXPECT_EQ(count("draw_indexed 0 first 0 count 3 vertices 0+3"), 1);
    }
}

TEST_F(MaterialDraw, FullShadingWithEnvAndLightsOffDrawsNothing) {
    give_material(1);
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", {0, 0, 10});
    scene.entity(OZMSDK_ENTITY_LIGHT, 0)->blocks[LIGHT_BLOCK_MAIN].set_int(LIGHT_MODE, LIGHT_DYNAMIC_ONLY);
    set_mode(0, false, false);
    EXPECT_TRUE(run(1).empty());
    EXPECT_EQ(count("draw"), 0);
    // Env on, but the sky box does not light the scene.
    set_mode(0, true, false);
    // This is set after set_mode, because set_mode switches sky-box use back on.
    scene.skybox->env.set_int(SKYBOX_USE, 0);
    EXPECT_TRUE(run(1).empty());
    set_mode(0, true, true);
    // The environment pass uses the brdfD program and each dynamic light adds one brdfI pass; one
    // lamp gives one of each.
    EXPECT_EQ(run(1), (names_t{"ozm_brdfD_100000", "ozm_brdfI_100000"}));
    // The sky box lights the scene but has no cube yet (none made, or no
    // picture): no environment pass, the lights alone.
    scene.skybox->env_texture = -1;
    // Without a cube the environment pass is dropped but the light pass stays.
    EXPECT_EQ(run(1), (names_t{"ozm_brdfI_100000"}));
    EXPECT_EQ(count("texture env"), 0);
}

TEST_F(MaterialDraw, StaticOnlyLightsAreSkippedAndPowerScalesTheColour) {
    give_material(1);
    struct light_row_t {
        int32_t mode;
        float power, r, g, b, z;
    };
    const light_row_t lights[] = {{LIGHT_STATIC_ONLY, 100, 1, 1, 1, 1},
                                  {LIGHT_DYNAMIC_ONLY, 50, 1, 0.5f, 0.25f, 2},
                                  {LIGHT_STATIC_AND_DYNAMIC, 100, 0, 1, 0, 3}};
    for (const light_row_t& l : lights) {
        const int32_t i = scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", {0, 0, l.z});
        ozm_entity_c* light = scene.entity(OZMSDK_ENTITY_LIGHT, i);
        light->blocks[LIGHT_BLOCK_MAIN].set_int(LIGHT_MODE, l.mode);
        light->blocks[LIGHT_BLOCK_MAIN].set_float(LIGHT_POWER, l.power);
        const float rgb[3] = {l.r, l.g, l.b};
        // The entity colour is three raw floats written straight into block 0's custom data.
        std::memcpy(light->blocks[0].custom_data(ENTITY_COLOR), rgb, sizeof rgb);
    }
    set_mode(0, false, true);
    EXPECT_EQ(run(1), (names_t{"ozm_brdfI_100000", "ozm_brdfI_100000"}));
    EXPECT_FALSE(has("constant lpos 0 0 1"));
    EXPECT_TRUE(has("constant lpos 0 0 2"));
    EXPECT_TRUE(has("constant lcol 0.5 0.25 0.125 1")) << "half the entity colour at power 50";
    EXPECT_TRUE(has("constant lpos 0 0 3"));
    EXPECT_TRUE(has("constant lcol 0 1 0 1"));
    // Both light passes together record a single blend_state call, and it is the additive one.
    EXPECT_EQ(count("blend_state"), 1);
    EXPECT_TRUE(has(state("blend_state", hal.defaults.bnd_add)));
}

TEST_F(MaterialDraw, AmbientPassPicksThePermutationAndSetsItsConstants) {
    give_material(1, 30);
    scene.skybox->env.set_int(SKYBOX_POWER, 250);
    set_mode(0, true, false);
    EXPECT_EQ(run(1), names_t{"ozm_brdfD_100000"});
    const ozm_shader_c& shader = *scene.shaders[0];
    // Roughness 30 reaches the shader as 0.3 and sky-box power 250 as factor 2.5, both divided by
    // 100. A single layer carries weight 1.
    EXPECT_TRUE(has("constant roug 0.3"));
    EXPECT_TRUE(has("constant factor 2.5"));
    EXPECT_TRUE(has("constant weig 1"));
    EXPECT_TRUE(has("constant bump 100"));
    EXPECT_TRUE(has("constant ilcs 1 0 0 5 0 1 0 0 0 0 1 0 0 0 0 1"));
    EXPECT_EQ(count("constant camp"), 1);
    EXPECT_EQ(count("constant nd"), 1);
    // The environment cube is bound with the clamping sampler, while the layer's reflectance
    // textures use the wrapping one.
    EXPECT_TRUE(has("texture env " + std::to_string(env_cube) + " " + std::to_string(clamp)));
    EXPECT_TRUE(has("texture ref0 " + std::to_string(shader.ref0_textures[0]) + " " + std::to_string(wrap)));
    EXPECT_TRUE(has("texture ref1 " + std::to_string(shader.ref1_textures[0]) + " " + std::to_string(wrap)));
    EXPECT_EQ(count("texture rad"), 0);
    EXPECT_EQ(count("texture rmap") + count("texture norm") + count("texture disp"), 0);
    EXPECT_TRUE(has(state("depth_state", hal.defaults.dep_no_write)));
    // The ambient pass reads depth without writing it and culls front faces.
    EXPECT_TRUE(has(state("rasterizer_state", hal.defaults.ras_cull_front)));
}

TEST_F(MaterialDraw, ARadianceMapMultipliesWhenTheSceneAndTheMaterialAskForIt) {
    material_c& m = give_material(1, 100);
    m.blocks[MATERIAL_BLOCK_OZM].set_int(OZM_RADMAP, 1);
    mesh().model_radmap_tex = 77;
    set_mode(0, true, false);
    scene.shd.set_int(SCENE_SHD_RADMAPS, 0);
    // With roughness 100 the name starts with 3 where roughness 30 gave 1. The radiance map counts
    // only when both the scene and the material turn it on, and it then sets the last digit to 1.
    EXPECT_EQ(run(1), names_t{"ozm_brdfD_300000"}) << "radiance maps are off in the scene";
    scene.shd.set_int(SCENE_SHD_RADMAPS, 1);
    EXPECT_EQ(run(1), names_t{"ozm_brdfD_300001"});
    // The radiance map is bound with the linear clamping sampler, not the wrapping one.
    EXPECT_TRUE(has("texture rad 77 " + std::to_string(hal.defaults.smp_linear_c)));
    m.blocks[MATERIAL_BLOCK_OZM].set_int(OZM_RADMAP, 0);
    EXPECT_EQ(run(1), names_t{"ozm_brdfD_300000"});
}

TEST_F(MaterialDraw, FiveLayersDrawTheFirstFourInEveryView) {
    material_c& m = give_material(5);
    set_mode(0, true, true);
    const int32_t lamp = scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", {0, 0, 10});
    scene.entity(OZMSDK_ENTITY_LIGHT, lamp)->blocks[LIGHT_BLOCK_MAIN].set_int(LIGHT_MODE, LIGHT_DYNAMIC_ONLY);
    const names_t four_env(4, "ozm_brdfD_100000"), four_light(4, "ozm_brdfI_100000");
    names_t both = four_env;
    both.insert(both.end(), four_light.begin(), four_light.end());
    // Only the first four layers draw, so there are four environment passes followed by four light
    // passes.
    EXPECT_EQ(run(1), both);
    EXPECT_EQ(count("draw_indexed"), 8) << "(1 + lights) x 4 layers";
    set_mode(1, false, false);
    EXPECT_EQ(run(1), names_t{"ozm_decal"});
    // The fifth layer still keeps the mesh out of the depth pre-pass.
    EXPECT_EQ(run(0), names_t{"ozm_zpass0"});
    m.layer(4)->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_DIELECTRIC);
    // A dielectric transmittance on the unseen fifth layer is still enough to drop the mesh from
    // the pre-pass.
    EXPECT_TRUE(run(0).empty());
    m.layer(4)->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_NONE);
    m.layer(4)->blocks[BASIC_BLOCK_SSS].set_int(SSS_MODE, SSS_ISOTROPIC);
    // Subsurface scattering on that fifth layer has the same effect.
    EXPECT_TRUE(run(0).empty());
}

TEST_F(MaterialDraw, DecalShowsTheFirstDrawableLayersReflectance) {
    material_c& m = give_material(0);
    m.add_layer(LAYER_GROUP);
    m.add_layer(LAYER_BASIC);
    set_mode(1, false, false);
    EXPECT_EQ(run(1), names_t{"ozm_decal"});
    // The group sits at layer 0, so the decal view's base texture is layer 1's reflectance
    // texture.
    const int32_t base = scene.shaders[0]->ref0_textures[1];
    ASSERT_GE(base, 0);
    EXPECT_TRUE(has("texture base " + std::to_string(base) + " " + std::to_string(wrap)));
    // The decal view replaces the target colour rather than blending with it.
    EXPECT_TRUE(has(state("blend_state", hal.defaults.bnd_put)));
    // Only a group: nothing to show.
    m.delete_layer(1);
    // After the delete only the group remains, which gives the decal view nothing to draw.
    EXPECT_TRUE(run(1).empty());
}

TEST_F(MaterialDraw, DepthPrePassWithTheViewMatrixAndTheOpacityMap) {
    material_c& m = give_material(1);
    engine.camera.set_O({0, 0, 4});
    EXPECT_EQ(run(0), names_t{"ozm_zpass0"});
    // mv = the camera's world-to-camera matrix times ilcs.
    const ozmsdk_mat4_c mv = engine.camera.lcs * ozmsdk_mat4_c(ilcs);
    std::string expected = "constant mv";
    char number[32];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(number, sizeof number, " %g", mv.buf()[i]);
        expected += number;
    }
    EXPECT_TRUE(has(expected)) << expected;
    EXPECT_EQ(count("depth_state"), 0) << "the back end's own depth state";
    // Without an active opacity map the pre-pass binds no texture at all.
    EXPECT_EQ(count("texture"), 0);

    auto* opacity = static_cast<lvx_map_c*>(m.blocks[MATERIAL_BLOCK_PARAMS].custom_data(PARAMS_OPACITY));
    opacity->factor_block.set_int(MAP_ACTIVE, 1);
    // Activating the opacity map switches the pre-pass to the OPACMAP program and binds the map
    // with the wrapping sampler.
    EXPECT_EQ(run(0), names_t{"ozm_zpass1"});
    EXPECT_TRUE(has("texture omap " + std::to_string(scene.shaders[0]->opacity_texture) + " " + std::to_string(wrap)));
}

TEST_F(MaterialDraw, MatteAndWireFrameNeedNoShader) {
    EXPECT_EQ(run(2), names_t{"ozm_matte"});
    // The matte view binds "grid" with a handle of -1 and multiplies into the target.
    EXPECT_TRUE(has("texture grid -1 " + std::to_string(wrap)));
    EXPECT_TRUE(has(state("blend_state", hal.defaults.bnd_mul)));
    const float colour[4] = {1, 0.5f, 0, 1};
    EXPECT_EQ(run(3, colour), names_t{"ozm_color"});
    EXPECT_TRUE(has("constant col 1 0.5 0 1"));
    // The wire-frame view sends neither mvm nor tcm, matching mesh_pass_begin's early return when
    // it gets no mvm.
    EXPECT_EQ(count("constant mvm") + count("constant tcm"), 0);
    EXPECT_TRUE(has(state("rasterizer_state", engine.shaders.ras_wire)));
}

TEST_F(MaterialDraw, AMeshWithoutAShaderDrawsOnlyTheViewsThatNeedNone) {
    // The scene has no shaders yet, so both -1 and 7 point at no shader.
    for (int32_t index : {-1, 7}) {
        mesh().shader = index;
        set_mode(0, true, true);
        EXPECT_TRUE(run(1).empty()) << index;
        EXPECT_TRUE(run(0).empty());
        set_mode(1, true, true);
        EXPECT_TRUE(run(1).empty());
        set_mode(2, true, true);
        // Only the mode-2 grid view draws without a shader.
        EXPECT_EQ(run(1), names_t{"ozm_uvgrid"});
    }
    engine.scene = nullptr;
    EXPECT_TRUE(run(1).empty()) << "no scene, nothing to draw";
}

TEST_F(MaterialDraw, DisplacementTakesOverFromTheBumpMap) {
    material_c& m = give_material(1, 30);
    auto* bump = static_cast<lvx_map_c*>(m.layer(0)->blocks[BASIC_BLOCK_ROUGHNESS].custom_data(ROUGHNESS_BUMP));
    bump->factor_block.set_int(MAP_ACTIVE, 1);
    set_mode(0, true, false);
    // An active bump map changes the permutation to …100 and binds a normal texture.
    EXPECT_EQ(run(1), names_t{"ozm_brdfD_100100"});
    EXPECT_EQ(count("texture norm"), 1);
    auto* displace = static_cast<lvx_map_c*>(m.blocks[MATERIAL_BLOCK_DISPLACEMENT].custom_data(DISPLACEMENT_MAP));
    displace->factor_block.set_int(MAP_ACTIVE, 1);
    m.blocks[MATERIAL_BLOCK_DISPLACEMENT].set_float(DISPLACEMENT_HEIGHT, 40);
    // Once the displacement map is active it replaces the bump map: the name becomes …010 and no
    // normal texture is bound.
    EXPECT_EQ(run(1), names_t{"ozm_brdfD_100010"});
    EXPECT_EQ(count("texture norm"), 0);
    EXPECT_TRUE(has("texture disp " + std::to_string(scene.shaders[0]->displacement_texture) + " " +
                    std::to_string(wrap)));
    // hdisp is 100 divided by the height, so 100 / 40 = 2.5.
    EXPECT_TRUE(has("constant hdisp 2.5"));
    // A height of 0 from a file counts as the least the row allows, 0.01.
    m.blocks[MATERIAL_BLOCK_DISPLACEMENT].set_float(DISPLACEMENT_HEIGHT, 0);
    run(1);
    // A height of 0 is raised to 0.01, which gives 100 / 0.01 = 10000.
    EXPECT_TRUE(has("constant hdisp 10000")) << count("constant hdisp");
}

// The model's passes: mvp is the engine's view-projection times the model's
// frame; the overlays follow the colour pass.
TEST_F(MaterialDraw, AModelDrawsItsMeshesInEachPassAndItsOverlays) {
    give_material(1);
    set_mode(2, false, false);
    std::copy(mvp, mvp + 16, engine.mvp);
    const float biased[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5f, 0, 0, 0, 1};
    std::copy(biased, biased + 16, engine.mvpb);
    model.set_O({10, 0, 0});
    // This works like run, but goes through model.render, so the model's own matrices and overlays
    // take part.
    auto render = [&](int pass) {
        hal.reset_device_state();
        hal.calls.clear();
        model.render(&engine, pass);
        calls = hal.calls;
    };
    render(1);
    EXPECT_EQ(count("shader " + std::to_string(engine.res.shd_zpass[0])), 1);
    // The engine's x scale of 2 applied to the model at x = 10 gives the translation 20.
    EXPECT_TRUE(has("constant mvp 2 0 0 20 0 2 0 0 0 0 1 0 0 0 0 1"));
    render(0);
    EXPECT_EQ(count("shader " + std::to_string(engine.shaders.uvgrid)), 1);
    EXPECT_EQ(count("draw_from_memory"), 0) << "no overlays asked for";

    pblock_c& debug = model.blocks[MODEL_BLOCK_DEBUG];
    debug.set_int(MODEL_TRIANGULATION, 1);
    debug.set_int(MODEL_VIEW_NORMALS, 1);
    debug.set_int(MODEL_VIEW_PIVOT, 1);
    render(0);
    // The triangulation overlay adds a second indexed draw using the engine's colour program.
    EXPECT_EQ(count("draw_indexed"), 2);
    EXPECT_EQ(count("shader " + std::to_string(engine.res.shd_color)), 1);
    // The biased matrix has no scale, so the same model position shows up as 10, together with the
    // -0.5 depth bias.
    EXPECT_TRUE(has("constant mvp 1 0 0 10 0 1 0 0 0 0 1 -0.5 0 0 0 1")) << "the biased matrix for the wire-frame";
    // Tangents, bitangents and normals: three line batches through the
    // model's matrix, then the pivot's arrows.
    EXPECT_EQ(count("draw_from_memory 4 count 6"), 3);
    EXPECT_GT(count("draw_from_memory"), 3);

    model.blocks[MODEL_BLOCK_MAIN].set_int(MODEL_MATTE, 1);
    debug.set_int(MODEL_TRIANGULATION, 0);
    debug.set_int(MODEL_VIEW_NORMALS, 0);
    debug.set_int(MODEL_VIEW_PIVOT, 0);
    render(1);
    // Pass 1 is the depth pass, and a matte model issues no indexed draw in it.
    EXPECT_EQ(count("draw_indexed"), 0) << "a matte model writes no depth";
    render(0);
    EXPECT_EQ(count("shader " + std::to_string(engine.shaders.matte)), 1);
}

}  // namespace
