#pragma once
// The scene's sky box: the renderer's physical sky with its "sky" block, and
// the environment ("env") and background ("bkg") settings. It draws either
// the background picture over the whole screen or the dome textured with
// the environment cube. The backplate is loaded from the "bkg" map's file
// when built. The cube comes from the "env" map's file, an environment
// file or a picture prefiltered into one's levels (skybox_cube.h), made on
// a thread of its own (skybox_cube_job.h) and shared by every sky box of
// the same file and settings (skybox_cube_share.h); until it is ready, and
// when the map names no file, no dome is drawn (the "Color" rows are only
// stored with the blocks).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "render/scene/sky.h"
#include "rt/world/renderable.h"
#include "rt/world/sky_dome.h"
#include "rt/world/skybox_cube_share.h"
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

class ozm_skybox_c : public pnotifier_c, public ozm_renderable_c {
public:
    // Blocks at their defaults, the sky updated once, no textures.
    ozm_skybox_c();
    // Releases the textures of the last build through its back end while
    // that lives; a making under way that no other sky box shares is told
    // to stop and never waited for.
    ~ozm_skybox_c() override;

    // A change of a "Use" row: rebuilt before the next draw.
    void notify(pblock_c*, int32_t) override { set_dirty(); }

    // "env", a line feed, then "bkg", each one tab in and only with the
    // values that differ from their defaults. "sky" is never stored.
    void write_blocks(std::FILE* file) const;
    void read_blocks(const inic_group_c* group);

    bool use_background() const { return bkg.get_int(SKYBOX_USE) != 0; }
    float env_factor() const { return float(env.get_int(skybox_env_power_value)) / 100; }
    float bkg_factor() const { return float(bkg.get_int(skybox_bkg_power_value)) / 100; }
    // The file of a block's "Map" row: the one its bitmap's path names;
    // "" for none.
    static str_c map_file(const pblock_c& block);

    // While "Use" of "bkg" is on, the backplate texture from the "bkg" map's
    // file (-1 otherwise), and the environment texture: the cube of the
    // "env" map's file when this or another sky box holds it or the cache
    // keeps it, otherwise -1, with the cube's making asked for unless it is
    // already under way or failed before for the same file. A making for
    // another file is let go (told to stop when no other sky box shares
    // it); the one asked for starts, or is joined when another sky box's
    // is under way, once a making this sky box told to stop has ended and
    // the process has a place for it (take_finished_cube). False, with the
    // reason on the logger and no texture left made, when the backplate
    // cannot be made; a cube that cannot be made a texture is said on the
    // logger and leaves -1.
    bool build_textures(hal_c& hal, trace_c* logger);
    // At a frame's start: a finished making's cube into the cache and, while
    // built, the environment texture; a failed one said on the logger, once;
    // then the making asked for started when it can be. Never waits.
    void take_finished_cube(hal_c& hal, trace_c* logger);
    // A cube is being made, or waits to be, for the last build.
    bool making_cube() const { return cube_job || cube_wanted; }
    // For a sky box taking the place of `before` (a package loaded over the
    // scene): when this one's "env" map makes the same cube, it holds that
    // cube, or shares the making under way, from now on; so its first
    // build neither makes the cube again nor loses it when `before` goes.
    void take_cube_of(const ozm_skybox_c& before);
    // Deletes both textures; the handles stay as they are until the next
    // build overwrites them.
    void release_textures(hal_c& hal);
    // The colour pass: with "Use" of "bkg" on, the backplate over the
    // virtual 1024 x 768 screen; otherwise, once there is an environment
    // texture, the dome with that cube, placed by mvp (projection times the
    // rotation-only view); without one nothing.
    void render_sky(hal_c& hal, const ozm_sky_resources_t& resources, const float mvp[16]) const;

    // The renderable's slots: render_sky with the engine's sky resources and
    // its rotation-only view-projection, build_textures with the engine's
    // log, release_textures.
    void render(ozm_engine_c* engine, int pass) override;
    bool build(ozm_engine_c* engine) override;
    bool release(ozm_engine_c* engine) override;

    lvx_sky_c sky;
    pblock_c sky_block, env, bkg;
    int32_t env_texture = -1;  // cube_key's cube once made, else -1
    int32_t backplate_texture = -1;
    // What makes the cube; a test may slow it down or count it.
    skybox_cube_maker_t cube_maker = skybox_cube_make;

private:
    // A making asked for, waiting for this sky box's last one to end and
    // for a place in the process.
    struct cube_request_t {
        skybox_cube_key_t key;
        std::unique_ptr<lvx_map_c> map;
    };

    // The held cube of cube_key as the environment texture in place of the
    // one there; false when there is none or it cannot be made a texture.
    bool show_held_cube(hal_c& hal, trace_c* logger);
    // A finished making collected and the one asked for claimed when it
    // can be; true when a cube of cube_key was taken.
    bool advance_making(trace_c* logger);
    // A finished making's cube shared, and held here when it is cube_key's
    // (true), or its failure on the logger.
    bool collect_finished_cube(const skybox_cube_job_c& job, trace_c* logger);
    // Lets cube_job go; when this sky box was its last holder, the making
    // (told to stop) runs out before this sky box claims another.
    void leave_making();

    skybox_cube_key_t cube_key;  // the file the last build asked for; path "" for none
    // The making of cube_key's cube this sky box holds a share of.
    std::shared_ptr<skybox_cube_job_c> cube_job;
    // The end of a making this sky box was the last to let go.
    std::shared_ptr<const std::atomic<bool>> running_out;
    std::optional<cube_request_t> cube_wanted;
    std::optional<skybox_cube_key_t> failed_key;  // the last making that failed
    // The cube shown (or made while unbuilt) until a build asks for another
    // file, whatever its size: a share of the one every sky box of the key
    // holds.
    skybox_cube_key_t held_key;
    std::shared_ptr<const img_c> held_cube;
    std::weak_ptr<hal_c* const> textures_on;  // the back end of the last build's textures, until released
};
