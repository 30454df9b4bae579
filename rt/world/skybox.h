#pragma once
// The scene's sky box: the renderer's physical sky with its "sky" block, and
// the environment ("env") and background ("bkg") settings. It draws either
// the background picture over the whole screen or the dome textured with
// the prefiltered environment cube. Both come from the pictures of the
// blocks' "Map" rows, as the renderer reads them, when it is built: the
// environment picture prefiltered into the levels of an environment file.

#include <cstdint>
#include <cstdio>

#include "render/scene/sky.h"
#include "rt/world/renderable.h"
#include "rt/world/sky_dome.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"

class hal_c;
class inic_group_c;
class trace_c;

enum SKYBOX_SKY_VALUE : int32_t { SKYBOX_SKY_USE = 0, SKYBOX_SKY_DOME = 1 };
// Ids of the "env" and "bkg" rows; "bkg" has no "Angle", so its "Power"
// is its fourth value.
enum SKYBOX_MAPPING_ID : int32_t { SKYBOX_USE = 0, SKYBOX_COLOR = 1, SKYBOX_MAP = 2, SKYBOX_ANGLE = 3, SKYBOX_POWER = 4 };
constexpr int32_t skybox_env_power_value = 4;
constexpr int32_t skybox_bkg_power_value = 3;
// The first level of the cube the sky box prefilters at every build. Each
// blurred level integrates the whole panorama of 8 N^2 texels per texel,
// so the cost grows with N^4: at 32 a build takes well under a second, at
// 64 sixteen times as long.
constexpr int32_t skybox_env_size = 32;

class ozm_skybox_c : public pnotifier_c, public ozm_renderable_c {
public:
    // Blocks at their defaults, the sky updated once, no textures.
    ozm_skybox_c();

    // A change of a "Use" row: rebuilt before the next draw.
    void notify(pblock_c*, int32_t) override { set_dirty(); }

    // "env", a line feed, then "bkg", each one tab in and only with the
    // values that differ from their defaults. "sky" is never stored.
    void write_blocks(std::FILE* file) const;
    void read_blocks(const inic_group_c* group);

    bool use_background() const { return bkg.get_int(SKYBOX_USE) != 0; }
    float env_factor() const { return float(env.get_int(skybox_env_power_value)) / 100; }
    float bkg_factor() const { return float(bkg.get_int(skybox_bkg_power_value)) / 100; }
    // The file of a block's "Map" row: the path of its bitmap; "" for none.
    static const char* map_file(const pblock_c& block);

    // The picture of "env" prefiltered into a cube texture of first size
    // skybox_env_size and, while "Use" of "bkg" is on, the picture of "bkg"
    // as the backplate texture (-1 otherwise). False, with the reason on
    // the logger and no texture left made, when one it needs cannot be.
    bool build_textures(hal_c& hal, trace_c* logger);
    // Deletes both textures; the handles stay as they are until the next
    // build overwrites them.
    void release_textures(hal_c& hal);
    // The colour pass: with "Use" of "bkg" on, the backplate over the
    // virtual 1024 x 768 screen; otherwise the dome with the environment
    // cube, placed by mvp (projection times the rotation-only view).
    void render_sky(hal_c& hal, const ozm_sky_resources_t& resources, const float mvp[16]) const;

    // The renderable's slots: render_sky with the engine's sky resources and
    // its rotation-only view-projection, build_textures with the engine's
    // log, release_textures.
    void render(ozm_engine_c* engine, int pass) override;
    bool build(ozm_engine_c* engine) override;
    bool release(ozm_engine_c* engine) override;

    lvx_sky_c sky;
    pblock_c sky_block, env, bkg;
    int32_t env_texture = -1;
    int32_t backplate_texture = -1;
};
