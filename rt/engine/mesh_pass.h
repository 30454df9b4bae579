#pragma once
// What every pass that draws a model mesh shares: each starts from a full
// reset of the HAL's pending state, draws through the 64-byte mesh vertex
// format, and binds the UV grid wherever a texture is missing.

#include <cstdint>

class hal_c;
class ozm_engine_c;
class ozm_shadeable_c;

// The reset, the mesh vertex format, the shader and the constants "mvp"
// and, unless mvm is null, "mvm" and "tcm" (the mesh's own local-to-world
// matrix).
void mesh_pass_begin(ozm_engine_c& engine, int32_t shader, const ozm_shadeable_c& mesh, const float mvp[16],
                     const float* mvm);
// A 2-D texture with the wrapping sampler; the UV grid when it is -1.
void mesh_pass_texture(ozm_engine_c& engine, const char* name, int32_t texture);
void mesh_pass_constant(hal_c& hal, const char* name, float value);
// The blend, depth and rasterizer states, then the mesh drawn.
void mesh_pass_draw(hal_c& hal, const ozm_shadeable_c& mesh, int32_t blend, int32_t depth, int32_t rasterizer);
