/*
 * Indexes the values inside each scene settings block and declares one create function per block,
 * each working on a pblock_c passed by reference. Other scene code reads values through these
 * indices: drawing tests vis_f flags, and render export and import use the lvx and tonemapping
 * values.
 */
#pragma once
// The seven blocks of scene-wide settings of a real-time scene.

#include <cstdint>

class pblock_c;

enum SCENE_TONEMAPPING_VALUE : int32_t {
    SCENE_USE_ADAPTATION = 0,
    SCENE_ADAPTATION = 1,
    // ISO, burn and gamma take the render scene's tonemapping values as ints on import.
    SCENE_ISO = 2,
    SCENE_BURN = 3,
    SCENE_GAMMA = 4,
};
enum SCENE_SPFX_VALUE : int32_t {
    SCENE_USE_FSAA = 0,
    SCENE_FSAA = 1,
    SCENE_USE_DOF = 2,
    SCENE_DOF = 3,
    SCENE_USE_SSAO = 4,
    SCENE_PUT_SSAO = 5,
    SCENE_SSAO = 6,
};
enum SCENE_LENS_VALUE : int32_t {
    SCENE_USE_VIGNETTING = 0,
    SCENE_VIGNETTING = 1,
    SCENE_USE_BLOOM = 2,
    SCENE_BLOOM = 3,
};
enum SCENE_VIS_F_VALUE : int32_t {
    SCENE_SHOW_SKYBOX = 0,
    SCENE_SHOW_TERRAIN = 1,
    SCENE_SHOW_FOG = 2,
    SCENE_SHOW_OCEAN = 3,
    SCENE_SHOW_ENTITIES = 4,
    SCENE_SHOW_HELPERS = 5,
};
// vis_e: one value per entity kind, the kind its id.
enum SCENE_SHD_VALUE : int32_t {
    SCENE_SHD_MODE = 0,
    SCENE_SHD_ENV = 1,
    SCENE_SHD_SUN = 2,
    SCENE_SHD_LIGHTS = 3,
    SCENE_SHD_RADMAPS = 4,
};
// Holds the output resolution as custom data, which export copies into the render scene's output.
enum SCENE_LVX_VALUE : int32_t { SCENE_LVX_RESOLUTION = 0 };

void create_scene_tonemapping(pblock_c& block);
void create_scene_spfx(pblock_c& block);
void create_scene_lens(pblock_c& block);
void create_scene_vis_f(pblock_c& block);
void create_scene_vis_e(pblock_c& block);
void create_scene_shd(pblock_c& block);
void create_scene_lvx(pblock_c& block);
