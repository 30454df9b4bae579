/*
 * Compiles every shader, vertex format and rasterizer state of the engine's shader set on the HAL
 * and stores their handles in engine_shader_set_t. For each BRDF permutation index the environment
 * shader is built first, then the per-light one. Each goes through add_brdf_shader, which retries
 * with the subset define placed first in the header. After that come the view shaders from one
 * table, the mesh vertex format bound to brdf_env[0], and the wire-frame rasterizer state.
 * Construction sets every BRDF slot to -1, so slots after the first failure stay at -1.
 */
#include "rt/engine/engine_shader_set.h"

#include <string>

#include "rt/engine/shader_set_texts.h"
#include "rt/hal/hal.h"

engine_shader_set_t::engine_shader_set_t() {
    // -1 marks a slot as not built; a build that stops early leaves every later BRDF slot at this
    // value.
    for (int32_t i = 0; i < brdf_table_size; ++i) brdf_env[i] = brdf_light[i] = -1;
}

namespace {

// The full form; where the compiler at hand refuses it, the subset form.
int32_t add_brdf_shader(hal_c& hal, const std::string& name, const char* vertex, const char* pixel,
                        const std::string& header) {
    const int32_t full = hal.add_shader(name.c_str(), vertex, nullptr, pixel, header.c_str());
    if (full >= 0) return full;
    // The subset define is prepended, so it comes ahead of the permutation defines and the pass
    // header.
    const std::string subset = brdf_subset_define + header;
    return hal.add_shader(name.c_str(), vertex, nullptr, pixel, subset.c_str());
}

}  // namespace

bool engine_build_shader_set(hal_c& hal, engine_shader_set_t& set) {
    for (int32_t i = 0; i < brdf_table_size; ++i) {
        const brdf_permutation_t p = brdf_permutation(i);
        const std::string defines = brdf_defines(p);
        // Within an index the environment shader is built before the light shader, so the HAL sees
        // env 0, light 0, env 1, light 1, and so on.
        set.brdf_env[i] = add_brdf_shader(hal, brdf_shader_name(p, false), brdf_full_vertex, brdf_env_pixel,
                                          defines + brdf_env_header);
        if (set.brdf_env[i] < 0) return false;
        set.brdf_light[i] = add_brdf_shader(hal, brdf_shader_name(p, true), brdf_light_vertex, brdf_light_pixel,
                                            defines + brdf_light_header);
        if (set.brdf_light[i] < 0) return false;
    }
    // The handle is a reference into the set, so the loop below writes each view's handle directly
    // into its field.
    struct view_t {
        int32_t& handle;
        const char *name, *header, *vertex, *pixel;
    };
    const view_t views[] = {
        {set.decal, "ozm_decal", view_short_header, view_short_vertex, view_decal_pixel},
        {set.uvgrid, "ozm_uvgrid", view_short_header, view_short_vertex, view_uvgrid_pixel},
        {set.stretch, "ozm_stretch", brdf_env_header, brdf_full_vertex, view_stretch_pixel},
        {set.radmap, "ozm_radmap", brdf_env_header, brdf_full_vertex, view_radmap_pixel},
        {set.matte, "ozm_matte", brdf_env_header, brdf_full_vertex, view_matte_pixel},
    };
    // The handle is assigned before it is tested, so a failing view's field keeps the HAL's
    // negative result.
    for (const view_t& v : views)
        if ((v.handle = hal.add_shader(v.name, v.vertex, nullptr, v.pixel, v.header)) < 0) return false;
    // The 64-byte mesh vertex: position, then five texture coordinates.
    const ozmsdk_format_desc_t mesh[] = {{0, 1, 0, 3}, {0, 2, 0, 2}, {0, 2, 0, 3},
                                         {0, 2, 0, 3}, {0, 2, 0, 3}, {0, 2, 0, 2}};
    // This must come after the BRDF loop, because the format is made against brdf_env[0], which
    // only exists once that loop has finished.
    if ((set.vf_mesh = hal.add_vertex_format(mesh, 6, set.brdf_env[0])) < 0) return false;
    set.ras_wire = hal.add_rasterizer_state(HAL_CULL_CW, HAL_FILL_WIREFRAME, true);
    return set.ras_wire >= 0;
}
