/*
 * These helpers set up and issue one mesh draw on the back end. mesh_pass_begin resets the back
 * end and stages the vertex format, the program and the matrices. The texture and constant helpers
 * add inputs, and mesh_pass_draw stages blend, depth and rasterizer states before drawing. Each
 * pass starts with mesh_pass_begin, because its reset comes before everything else that is set.
 */
#include "rt/engine/mesh_pass.h"

#include "rt/engine/ozm_engine.h"
#include "rt/world/model_mesh.h"

namespace {
// A 4×4 float matrix takes 64 bytes.
constexpr int32_t matrix_bytes = 16 * int32_t(sizeof(float));
}

void mesh_pass_begin(ozm_engine_c& engine, int32_t shader, const ozm_shadeable_c& mesh, const float mvp[16],
                     const float* mvm) {
    hal_c& hal = *engine.hal;
    hal.reset(HAL_RESET_ALL);
    hal.pending_vertex_format = engine.shaders.vf_mesh;
    hal.pending_shader = shader;
    hal.set_shader_constant("mvp", mvp, matrix_bytes);
    // Without mvm only mvp is sent, and tcm is skipped along with it.
    if (!mvm) return;
    hal.set_shader_constant("mvm", mvm, matrix_bytes);
    hal.set_shader_constant("tcm", mesh.ilcs.buf(), matrix_bytes);
}

void mesh_pass_texture(ozm_engine_c& engine, const char* name, int32_t texture) {
    // A negative texture handle falls back to the uv grid, and every texture here gets the
    // wrapping sampler.
    engine.hal->set_texture(name, texture >= 0 ? texture : engine.res.tex_uvgrid, engine.res.smp_wrap);
}

void mesh_pass_constant(hal_c& hal, const char* name, float value) {
    hal.set_shader_constant(name, &value, int32_t(sizeof value));
}

void mesh_pass_draw(hal_c& hal, const ozm_shadeable_c& mesh, int32_t blend, int32_t depth, int32_t rasterizer) {
    hal.pending_blend_state = blend;
    hal.pending_depth_state = depth;
    hal.pending_rasterizer_state = rasterizer;
    mesh.draw(hal);
}
