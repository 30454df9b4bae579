// The engine's side of drawing a model mesh: the dispatch by pass and
// shading mode, and the views that need no material.
#include "rt/engine/mesh_pass.h"
#include "rt/engine/ozm_engine.h"
#include "rt/world/entity_light.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"

namespace {

// These are the values of the scene's SCENE_SHD_MODE. Any other value, 2 among them, falls to the
// UV-grid view in draw_mesh.
enum shading_mode_e : int32_t { shading_full = 0, shading_decal = 1, shading_stretch = 3, shading_radmap = 4 };

// A view of one shader and one texture "grid", every state but the blend
// the same.
void draw_view(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
               int32_t shader, int32_t grid, int32_t blend) {
    // The caller chooses only shader, texture and blend. Depth is not written, front faces are
    // culled, and the "grid" texture always uses the wrapping sampler.
    hal_c& hal = *engine.hal;
    mesh_pass_begin(engine, shader, mesh, mvp, mvm);
    hal.set_texture("grid", grid, engine.res.smp_wrap);
    mesh_pass_draw(hal, mesh, blend, hal.defaults.dep_no_write, hal.defaults.ras_cull_front);
}

// The environment pass when the scene lights with the sky box and its cube
// is there (without one the environment adds nothing), then one pass per
// light that shines in real time.
void draw_full_shading(ozm_engine_c& engine, const ozm_scene_c& scene, ozm_shader_c& shader,
                       const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16], const float ilcs[16]) {
    const bool radmaps = scene.shd.get_int(SCENE_SHD_RADMAPS) != 0;
    const ozm_skybox_c& sky = *scene.skybox;
    // The ambient pass needs the scene's environment switch, the sky box's use switch and a
    // created cube texture (index 0 or more).
    if (scene.shd.get_int(SCENE_SHD_ENV) != 0 && sky.env.get_int(SKYBOX_USE) != 0 && sky.env_texture >= 0)
        shader.draw_ambient(engine, mesh, mvp, mvm, ilcs, engine.camera, radmaps);
    // With lights off at scene level, only the ambient pass above can have drawn.
    if (scene.shd.get_int(SCENE_SHD_LIGHTS) == 0) return;
    for (int32_t i = 0; i < scene.count(OZMSDK_ENTITY_LIGHT); ++i) {
        const ozm_entity_c* light = scene.entity(OZMSDK_ENTITY_LIGHT, i);
        const pblock_c& main = light->blocks[LIGHT_BLOCK_MAIN];
        // Lights whose mode is LIGHT_STATIC_ONLY or lower add nothing in real time.
        if (main.get_int(LIGHT_MODE) <= LIGHT_STATIC_ONLY) continue;
        float colour[4];
        light->get_color(colour);
        // LIGHT_POWER is a percentage: 150 scales red, green and blue by 1.5, while alpha keeps
        // what get_color gave.
        const float power = main.get_float(LIGHT_POWER) / 100;
        for (int32_t k = 0; k < 3; ++k) colour[k] *= power;
        const float position[3] = {light->O.x, light->O.y, light->O.z};
        shader.draw_light(engine, mesh, mvp, mvm, ilcs, engine.camera, radmaps, position, colour);
    }
}

}  // namespace

void ozm_engine_c::draw_mesh(int32_t type, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
                             const float ilcs[16], const float colour[4]) {
    // Without a scene, no type draws anything.
    if (!scene) return;
    // An index outside the list counts as no shader.
    ozm_shader_c* shader = mesh.shader >= 0 && size_t(mesh.shader) < scene->shaders.size()
                               ? scene->shaders[size_t(mesh.shader)].get()
                               : nullptr;
    // Type 0 is the depth pre-pass and 1 the shaded pass chosen by the scene's mode. Type 2 is the
    // matte view, and any other value, 7 for instance, draws a flat colour.
    switch (type) {
    case 0:
        // A mesh whose shader index is out of range draws nothing in the pre-pass or in the full
        // and decal modes.
        if (shader) shader->draw_zpass(*this, mesh, mvp, mvm, ilcs, camera);
        return;
    case 1: break;
    case 2: draw_matte(mesh, mvp, mvm); return;
    default: draw_flat(mesh, mvp, colour); return;
    }
    switch (scene->shd.get_int(SCENE_SHD_MODE)) {
    case shading_full:
        if (shader) draw_full_shading(*this, *scene, *shader, mesh, mvp, mvm, ilcs);
        break;
    case shading_decal:
        if (shader) shader->draw_decal(*this, mesh, mvp, mvm);
        break;
    case shading_stretch: draw_stretch(mesh, mvp, mvm); break;
    case shading_radmap: draw_radmap(mesh, mvp, mvm); break;
    default: draw_uvgrid(mesh, mvp, mvm); break;
    }
}

void ozm_engine_c::draw_matte(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]) {
    // The matte and radmap views both show the mesh's radmap_tex and differ only in shader and
    // blend (bnd_mul here, bnd_put there).
    draw_view(*this, mesh, mvp, mvm, shaders.matte, mesh.radmap_tex(), hal->defaults.bnd_mul);
}

void ozm_engine_c::draw_radmap(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]) {
    draw_view(*this, mesh, mvp, mvm, shaders.radmap, mesh.radmap_tex(), hal->defaults.bnd_put);
}

void ozm_engine_c::draw_stretch(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]) {
    // The stretch and uvgrid views both show the engine's UV-grid texture, and only their shader
    // differs.
    draw_view(*this, mesh, mvp, mvm, shaders.stretch, res.tex_uvgrid, hal->defaults.bnd_put);
}

void ozm_engine_c::draw_uvgrid(const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]) {
    draw_view(*this, mesh, mvp, mvm, shaders.uvgrid, res.tex_uvgrid, hal->defaults.bnd_put);
}

void ozm_engine_c::draw_flat(const ozm_shadeable_c& mesh, const float mvp[16], const float colour[4]) {
    // The pass gets no model-view matrix. The colour goes in as four floats in "col", and ras_wire
    // is the engine's own rasterizer state rather than a HAL default.
    mesh_pass_begin(*this, res.shd_color, mesh, mvp, nullptr);
    hal->set_shader_constant("col", colour, 4 * int32_t(sizeof(float)));
    mesh_pass_draw(*hal, mesh, hal->defaults.bnd_put, hal->defaults.dep_no_write, shaders.ras_wire);
}
