#pragma once
// A real-time material: the scene's own copy of a renderer material, with
// the texture handles its drawing makes from it on first need (-1 until
// then). Entities name shaders by their index in the scene's list.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "render/material/material.h"

class ozm_shader_c {
public:
    ozm_shader_c() = default;

    // Replaces the material with a copy of source; the texture handles stay
    // as they are.
    void set_material(const material_c& source);
    // The material as the script group "shaderDef"; false when writing
    // failed or there is no material yet.
    bool save(std::FILE* file) const;

    std::unique_ptr<material_c> material;
    int32_t opacity_texture = -1;
    int32_t displacement_texture = -1;
    int32_t ref0_textures[4] = {-1, -1, -1, -1};
    int32_t ref1_textures[4] = {-1, -1, -1, -1};
    int32_t rough_textures[4] = {-1, -1, -1, -1};
    int32_t bump_textures[4] = {-1, -1, -1, -1};
};
