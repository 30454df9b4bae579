#pragma once
// The compiled shader set the material drawing picks from: the 128
// environment and 128 per-light BRDF shaders by permutation index, the five
// view shaders, the 64-byte mesh vertex format and the wire-frame state.

#include <cstdint>

#include "rt/engine/shader_set.h"

class hal_c;

struct engine_shader_set_t {
    int32_t brdf_env[brdf_table_size];    // "ozm_brdfD_*"
    int32_t brdf_light[brdf_table_size];  // "ozm_brdfI_*"
    int32_t decal = -1, uvgrid = -1, stretch = -1, radmap = -1, matte = -1;
    int32_t vf_mesh = -1;   // position, uv, normal, tangent, binormal, radiance-map uv
    int32_t ras_wire = -1;  // front faces culled, wire-frame fill, multisampled

    engine_shader_set_t();
};

// Builds the set on the HAL: the BRDF pairs in index order (environment,
// then light, for each permutation; each in its full form, or in the
// subset form where the HAL's compiler refuses the full one), then the
// views, the vertex format (against the first environment shader) and the
// wire-frame state. False at the first step that fails, whose entry is then
// -1; entries built before it stay.
bool engine_build_shader_set(hal_c& hal, engine_shader_set_t& set);
