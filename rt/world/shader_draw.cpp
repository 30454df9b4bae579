// The material passes of a mesh: decal, environment and per-light BRDF
// passes over the first four layers, and the depth pre-pass.
#include <algorithm>

#include "render/material/layer_basic.h"
#include "rt/engine/mesh_pass.h"
#include "rt/engine/ozm_engine.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "rt/world/shader.h"
#include "rt/world/skybox.h"

namespace {

// 64 bytes, the size sent for the ilcs and mv matrix constants.
constexpr int32_t matrix_bytes = 16 * int32_t(sizeof(float));

// A layer that transmits or scatters under the surface lets what is behind
// it show, so the mesh writes no depth.
bool lets_light_through(const layer_c& layer) {
    // Only basic layers are inspected, so any other layer type counts as letting no light through.
    // A mode above 0 in either block is enough.
    return layer.type_id() == LAYER_BASIC && (layer.blocks[BASIC_BLOCK_TRANSMITTANCE].get_int(TRANSMITTANCE_MODE) > 0 ||
                                              layer.blocks[BASIC_BLOCK_SSS].get_int(SSS_MODE) > 0);
}

// The shared textures made, then draw(index, parameters, displacement
// flag) for each drawable layer among the first four, until it returns
// false.
template <class draw_t>
void each_drawn_layer(ozm_shader_c& shader, hal_c& hal, draw_t&& draw) {
    // Without a material, prepare_shared is not called and nothing is drawn.
    if (!shader.material) return;
    int32_t opacity, displacement;
    shader.prepare_shared(hal, opacity, displacement);
    // A material with 6 layers offers layers 0..3; one with 2 layers offers 0..1.
    const int32_t layers = std::min(shader.material->layer_count(), shader_drawn_layers);
    for (int32_t i = 0; i < layers; ++i) {
        shader_layer_params_t p;
        // A group layer is skipped without ending the loop, and only a false return from draw
        // stops it. The index keeps the layer's position: if layer 0 is a group, the first draw
        // uses ref0_textures[1].
        if (shader.layer_params(hal, i, p) && !draw(i, p, displacement)) return;
    }
}

}  // namespace

void ozm_shader_c::draw_decal(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16],
                              const float mvm[16]) {
    hal_c& hal = *engine.hal;
    // Returning false after the first drawable layer means the decal draws only that layer. It is
    // drawn with bnd_put, no depth write and front-face culling.
    each_drawn_layer(*this, hal, [&](int32_t i, const shader_layer_params_t&, int32_t) {
        mesh_pass_begin(engine, engine.shaders.decal, mesh, mvp, mvm);
        mesh_pass_texture(engine, "base", ref0_textures[i]);
        mesh_pass_draw(hal, mesh, hal.defaults.bnd_put, hal.defaults.dep_no_write, hal.defaults.ras_cull_front);
        return false;
    });
}

void ozm_shader_c::draw_ambient(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16],
                                const float mvm[16], const float ilcs[16], const ozm_camera_c& camera, bool radmaps) {
    draw_brdf(engine, mesh, mvp, mvm, ilcs, camera, radmaps, nullptr);
}

void ozm_shader_c::draw_light(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16],
                              const float mvm[16], const float ilcs[16], const ozm_camera_c& camera, bool radmaps,
                              const float light_position[3], const float light_colour[3]) {
    // The struct borrows the caller's two arrays and lives only until this call returns.
    const light_t light = {light_position, light_colour};
    draw_brdf(engine, mesh, mvp, mvm, ilcs, camera, radmaps, &light);
}

void ozm_shader_c::draw_brdf(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16],
                             const float mvm[16], const float ilcs[16], const ozm_camera_c& camera, bool radmaps,
                             const light_t* light) {
    // The environment pass reads the scene's sky box.
    if (!material || (!light && !engine.scene)) return;
    hal_c& hal = *engine.hal;
    // Worked out once for all layers. It is 1 only when the caller allows radiance maps, the mesh
    // has a radiance texture and the material's OZM_RADMAP flag is set.
    const int32_t radmap =
        radmaps && mesh.radmap_tex() >= 0 && material->blocks[MATERIAL_BLOCK_OZM].get_int(OZM_RADMAP) != 0;
    each_drawn_layer(*this, hal, [&](int32_t i, const shader_layer_params_t& p, int32_t displacement) {
        // Displacement brings its own normals.
        const int32_t bump = displacement ? 0 : p.bump_map;
        // The same six flags index both brdf_light and brdf_env, so one variant index serves the
        // light pass and the environment pass.
        const int32_t index = brdf_index({p.kind, p.weight_map, p.rough_map, bump, displacement, radmap});
        mesh_pass_begin(engine, light ? engine.shaders.brdf_light[index] : engine.shaders.brdf_env[index], mesh, mvp,
                        mvm);
        // Constants are set after each mesh_pass_begin, because each layer may begin a different
        // shader variant.
        hal.set_shader_constant("ilcs", ilcs, matrix_bytes);
        hal.set_shader_constant("camp", camera.O.buf(), 3 * int32_t(sizeof(float)));
        // Roughness 50 is sent as 0.5.
        mesh_pass_constant(hal, "roug", p.roughness / 100);
        mesh_pass_constant(hal, "bump", p.bump);
        mesh_pass_constant(hal, "weig", p.weight);
        mesh_pass_constant(hal, "nd", p.nd);
        if (radmap) hal.set_texture("rad", mesh.radmap_tex(), hal.defaults.smp_linear_c);
        if (displacement) {
            mesh_pass_texture(engine, "disp", displacement_texture);
            // Sends 100 over the limited displacement height: a height of 25 gives 4.
            mesh_pass_constant(hal, "hdisp",
                               100 / material->blocks[MATERIAL_BLOCK_DISPLACEMENT].limited_float(DISPLACEMENT_HEIGHT));
        }
        // bump is 0 when displacement is active, so norm is bound only without it.
        if (bump) mesh_pass_texture(engine, "norm", bump_textures[i]);
        if (p.rough_map) mesh_pass_texture(engine, "rmap", rough_textures[i]);
        mesh_pass_texture(engine, "ref0", ref0_textures[i]);
        mesh_pass_texture(engine, "ref1", ref1_textures[i]);
        if (light) {
            // Padded to four floats with 1 as the last, while lpos sends three.
            const float colour[4] = {light->colour[0], light->colour[1], light->colour[2], 1};
            hal.set_shader_constant("lpos", light->position, 3 * int32_t(sizeof(float)));
            hal.set_shader_constant("lcol", colour, int32_t(sizeof colour));
        } else {
            // engine.scene was checked at the top for this branch, when there is no light.
            const ozm_skybox_c& sky = *engine.scene->skybox;
            mesh_pass_constant(hal, "factor", sky.env_factor());
            hal.set_texture("env", sky.env_texture, engine.res.smp_clamp);
        }
        // Drawn with bnd_add, so each layer's and each light's contribution sums onto what is
        // already there.
        mesh_pass_draw(hal, mesh, hal.defaults.bnd_add, hal.defaults.dep_no_write, hal.defaults.ras_cull_front);
        return true;
    });
}

void ozm_shader_c::draw_zpass(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16],
                              const float mvm[16], const float ilcs[16], const ozm_camera_c& camera) {
    if (!material) return;
    // Every layer is checked here, not only the first four, and one such layer skips the whole
    // pre-pass.
    for (const auto& layer : material->layers)
        if (lets_light_through(*layer)) return;
    hal_c& hal = *engine.hal;
    int32_t opacity, displacement;
    prepare_shared(hal, opacity, displacement);
    // Variant 1 samples the opacity map through omap, and variant 0 draws without it.
    mesh_pass_begin(engine, engine.res.shd_zpass[opacity ? 1 : 0], mesh, mvp, mvm);
    if (opacity) mesh_pass_texture(engine, "omap", opacity_texture);
    // The matrix from ilcs is multiplied after the camera's lcs, and the product is sent as mv.
    const ozmsdk_mat4_c mv = camera.lcs * ozmsdk_mat4_c(ilcs);
    hal.set_shader_constant("mv", mv.buf(), matrix_bytes);
    // The depth state stays the back end's default.
    mesh_pass_draw(hal, mesh, hal.defaults.bnd_put, -1, hal.defaults.ras_cull_front);
}
