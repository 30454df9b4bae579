#pragma once
// A real-time material: the scene's own copy of a renderer material, with
// the texture handles its drawing makes from it on first need (-1 until
// then). Entities name shaders by their index in the scene's list.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "render/material/material.h"

class hal_c;
class lvx_map_c;
class ozm_camera_c;
class ozm_engine_c;
class ozm_shadeable_c;

// What the shaders of one layer are picked and fed with.
struct shader_layer_params_t {
    int32_t kind = 0;  // brdf_kind_e; never anisotropic
    int32_t weight_map = 0;
    int32_t rough_map = 0;
    int32_t bump_map = 0;
    float roughness = 100;  // 0..100
    float bump = 100;       // the bump map's factor
    float weight = 0;       // "Weight" / 100
    float nd = 1;           // index of refraction
};

// The layers the real-time shaders draw: the first four.
constexpr int32_t shader_drawn_layers = 4;

class ozm_shader_c {
public:
    ozm_shader_c() = default;

    // Replaces the material with a copy of source; the texture handles stay
    // as they are.
    void set_material(const material_c& source);
    // The material as the script group "shaderDef"; false when writing
    // failed or there is no material yet.
    bool save(std::FILE* file) const;

    // Textures are made on the HAL the first time they are asked for and
    // kept; a texture the HAL refuses stays -1 and is tried again next time.
    //
    // Which of the opacity and displacement maps are active, with their
    // textures made. Always true.
    bool prepare_shared(hal_c& hal, int32_t& opacity, int32_t& displacement);
    // Layer index's (0..3) parameters, with its textures made; false for a
    // group layer, which is not drawn.
    bool layer_params(hal_c& hal, int32_t index, shader_layer_params_t& out);
    // The map's texture for a use (shader_map_use_e): procedural maps baked
    // at 256 x 256, bitmaps squared as bake_bitmap_image says, with mips.
    static int32_t texture_from_map(hal_c& hal, const lvx_map_c& map, int32_t use);

    // The drawers of one mesh pass (see ozm_engine_c::draw_mesh).
    //
    // The reflectance of the first drawable layer among the first four.
    void draw_decal(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16]);
    // One added draw per drawable layer, lit by the sky box's environment
    // cube; radmaps: whether the mesh's radiance map may multiply.
    void draw_ambient(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
                      const float ilcs[16], const ozm_camera_c& camera, bool radmaps);
    // The same lit by one point light of the colour at the position.
    void draw_light(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
                    const float ilcs[16], const ozm_camera_c& camera, bool radmaps, const float light_position[3],
                    const float light_colour[3]);
    // The depth and normal pre-pass; nothing for a material that any layer
    // makes transmit or scatter under the surface.
    void draw_zpass(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
                    const float ilcs[16], const ozm_camera_c& camera);

    std::unique_ptr<material_c> material;
    int32_t opacity_texture = -1;
    int32_t displacement_texture = -1;
    int32_t ref0_textures[shader_drawn_layers] = {-1, -1, -1, -1};
    int32_t ref1_textures[shader_drawn_layers] = {-1, -1, -1, -1};
    int32_t rough_textures[shader_drawn_layers] = {-1, -1, -1, -1};
    int32_t bump_textures[shader_drawn_layers] = {-1, -1, -1, -1};

private:
    // The BRDF passes: ambient without a light, else one light.
    struct light_t {
        const float* position;
        const float* colour;
    };
    void draw_brdf(ozm_engine_c& engine, const ozm_shadeable_c& mesh, const float mvp[16], const float mvm[16],
                   const float ilcs[16], const ozm_camera_c& camera, bool radmaps, const light_t* light);
};
