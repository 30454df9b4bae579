/*
 * A sky box that holds physical sky, environment and background parameter blocks and draws either
 * a backplate or an environment cube. build_textures loads the backplate from a file. It takes the
 * cube from the store that skybox_cube_shares() returns, or requests it there, which may start a
 * making job. take_finished_cube, called later, collects that job and uploads the cube. The cube
 * state is shared between these calls. cube_key is what the env map asks for now; held_cube and
 * held_key are a finished cube; cube_wanted is an unclaimed request; cube_job is a running making;
 * running_out is the end flag of an abandoned one; failed_key is a key that failed. Textures are
 * released through the hal lifetime recorded at build time.
 */
#include "rt/world/skybox.h"

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_sky.h"
#include "render/scene/custom_spectrum.h"
#include "rt/hal/hal.h"

namespace {

// The rows "env" and "bkg" share; the "Use" row tells the sky box.
#define SKYBOX_MAPPING_ROWS(use, color, map)                                                               \
    SKYBOX_USE, "Use", use, PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0,       \
        PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,                                                     \
    PBLOCK_TAG_LABEL, "Color",                                                                             \
    SKYBOX_COLOR, "Color", color, PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,                   \
        PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_WHITE, PBLOCK_TAG_WIDTH, 80, PBLOCK_TAG_END,    \
    SKYBOX_MAP, "Map", map, PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,                         \
        PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_END,                                    \
    PBLOCK_TAG_ROW_END

// An integer percentage with a default of 100, a range of 1 to 1000000 and a step of 25.
#define SKYBOX_POWER_ROW(power)                                                                            \
    SKYBOX_POWER, "Power", power, PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1, \
        PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 1, 1000000, PBLOCK_TAG_STEP, 25, PBLOCK_TAG_UNITS, "%",  \
        PBLOCK_TAG_END

// The env block is the shared rows plus an angle from -180 to 180 in steps of 5.
void define_env_block(pblock_c& block, ozm_skybox_c* owner) {
    // SKYBOX_MAPPING_ROWS names a variable called listener, so every caller must declare one.
    pnotifier_c* listener = owner;
    block.create(
        "env", "Environment mapping", owner,
        {PBLOCK_TAG_BEGIN,
         SKYBOX_MAPPING_ROWS("Use environment", "Environment color", "Environment map"),
         SKYBOX_ANGLE, "Angle", "Environment angle", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -180, 180, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_UNITS, "\xBA",
             PBLOCK_TAG_END,
         SKYBOX_POWER_ROW("Environment power"),
         PBLOCK_TAG_END});
}

void define_bkg_block(pblock_c& block, ozm_skybox_c* owner) {
    pnotifier_c* listener = owner;
    block.create(
        "bkg", "Background mapping", owner,
        {PBLOCK_TAG_BEGIN,
         SKYBOX_MAPPING_ROWS("Use background", "Background color", "Background map"),
         SKYBOX_POWER_ROW("Background power"),
         PBLOCK_TAG_END});
}

}  // namespace

// The sky block's Use row notifies this object, as the env and bkg Use rows do through the macro.
ozm_skybox_c::ozm_skybox_c() {
    pnotifier_c* listener = this;
    sky_block.create(
        "sky", "Physical sky", this,
        {PBLOCK_TAG_BEGIN,
         SKYBOX_SKY_USE, "Use", "Use physical sky", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         SKYBOX_SKY_DOME, "Dome", "Physical sky dome", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_sky, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    define_env_block(env, this);
    define_bkg_block(bkg, this);
    sky.update();
}

ozm_skybox_c::~ozm_skybox_c() {
    // The hal is reached only while the lifetime recorded by build_textures still exists. After it
    // ends, no texture is deleted here.
    if (const std::shared_ptr<hal_c* const> hal = textures_on.lock()) release_textures(**hal);
}

// Writes only env and bkg, separated by a newline. The sky block is not written here.
void ozm_skybox_c::write_blocks(std::FILE* file) const {
    env.save_inic(file, "\t", false);
    std::fputc('\n', file);
    bkg.save_inic(file, "\t", false);
}

void ozm_skybox_c::read_blocks(const inic_group_c* group) {
    env.load_inic(group);
    bkg.load_inic(group);
}

// Empty when there is no map or when its submap is not a bitmap. Only bitmaps give a path.
str_c ozm_skybox_c::map_file(const pblock_c& block) {
    const auto* map = static_cast<const lvx_map_c*>(block.custom_data(SKYBOX_MAP));
    const auto* bitmap = map ? dynamic_cast<const lvx_submap_bitmap_c*>(map->submap.get()) : nullptr;
    return bitmap ? bitmap->file_path() : str_c("%s", "");
}

bool ozm_skybox_c::build_textures(hal_c& hal, trace_c* logger) {
    env_texture = backplate_texture = -1;
    // Records the lifetime of this hal so that release at destruction happens only while it
    // exists.
    textures_on = hal.lifetime();
    // The backplate is drawn only while "Use" of "bkg" is on; turning it on
    // rebuilds.
    if (use_background()) {
        const str_c backplate_file = map_file(bkg);
        const char* backplate_path = backplate_file.c_str();
        // An empty path skips the load, so the handle stays -1 and the error below reports that no
        // file is named.
        if (*backplate_path) backplate_texture = hal.add_texture_file(backplate_path, false, 0);
        if (backplate_texture < 0) {
            if (logger) {
                if (*backplate_path) {
                    logger->error("Sky box: the background \"%s\" cannot be loaded", backplate_path);
                } else {
                    logger->error("Sky box: the background map names no file");
                }
            }
            // Any negative result is stored as -1. Returning here leaves the environment cube
            // state unchanged for this build.
            backplate_texture = -1;
            return false;
        }
    }

    const auto& map = *static_cast<const lvx_map_c*>(env.custom_data(SKYBOX_MAP));
    // Only a map that names a file gives a key. Otherwise the default key has an empty path, and
    // no cube is requested.
    cube_key = !map_file(env).empty() ? skybox_cube_key(map) : skybox_cube_key_t{};
    // A making for another file, or the cube of one, is of no more use here.
    if (cube_job && !(cube_job->key == cube_key)) leave_making();
    if (cube_wanted && !(cube_wanted->key == cube_key)) cube_wanted.reset();
    if (held_cube && !(held_key == cube_key)) held_cube.reset();
    // A key that failed before is not requested again until the key changes. A request is also
    // skipped while a cube is held or making_cube() is true.
    if (!cube_key.path.empty() && !held_cube && !making_cube() && failed_key != cube_key) {
        // Held from here on: another sky box may let it go before the upload.
        if (std::shared_ptr<const img_c> found = skybox_cube_shares().find(cube_key)) {
            held_key = cube_key;
            held_cube = std::move(found);
        } else {
            cube_wanted = cube_request_t{cube_key, skybox_map_copy(map)};
        }
    }
    // One that had no thread of its own is done already.
    advance_making(logger);
    // Uploads only a cube for the current key, and replaces env_texture only when the upload
    // succeeds.
    if (held_cube && held_key == cube_key) show_held_cube(hal, logger);
    return true;
}

void ozm_skybox_c::take_finished_cube(hal_c& hal, trace_c* logger) {
    // Unbuilt, the sky box has no textures to change.
    if (advance_making(logger) && built && env_texture < 0) show_held_cube(hal, logger);
}

// Carries over a held cube or a running job from an earlier sky box when its key matches this env
// map, so a kept file is not made again.
void ozm_skybox_c::take_cube_of(const ozm_skybox_c& before) {
    if (map_file(env).empty()) return;
    const skybox_cube_key_t key = skybox_cube_key(*static_cast<const lvx_map_c*>(env.custom_data(SKYBOX_MAP)));
    if (before.held_cube && before.held_key == key) {
        cube_key = held_key = key;
        held_cube = before.held_cube;
    } else if (before.cube_job && before.cube_job->key == key) {
        cube_key = key;
        cube_job = before.cube_job;
    }
}

void ozm_skybox_c::leave_making() {
    if (!cube_job) return;
    // The end flag is taken before the share is dropped. The weak pointer then tells whether this
    // was the last owner.
    std::shared_ptr<const std::atomic<bool>> ended = cube_job->ended();
    const std::weak_ptr<skybox_cube_job_c> left = cube_job;
    cube_job.reset();
    // Gone with this share: the making was told to stop and still holds its
    // place and memory until it ends.
    if (left.expired() && !ended->load(std::memory_order_acquire)) running_out = std::move(ended);
}

// Each pass waits for an abandoned job to end, collects a finished job, drops a request that a
// held cube already meets, then claims. A ready cube is held and the call returns true. A new
// making loops again, since it may already be done. The result tells whether a cube was newly
// taken.
bool ozm_skybox_c::advance_making(trace_c* logger) {
    bool taken = false;
    for (;;) {
        if (running_out) {
            if (!running_out->load(std::memory_order_acquire)) return taken;
            running_out.reset();
        }
        if (cube_job) {
            if (!cube_job->done()) return taken;
            // collect_finished_cube is called before the ||, so it runs even when taken is already
            // true.
            taken = collect_finished_cube(*cube_job, logger) || taken;
            cube_job.reset();
        }
        if (cube_wanted && held_cube && held_key == cube_wanted->key) cube_wanted.reset();
        if (!cube_wanted) return taken;
        skybox_cube_claim_t claim = skybox_cube_shares().claim(cube_wanted->key, cube_wanted->map, cube_maker);
        if (claim.cube) {
            held_key = cube_wanted->key;
            held_cube = std::move(claim.cube);
            cube_wanted.reset();
            return true;
        }
        // The request is kept when nothing could be claimed, so a later call tries again.
        if (!claim.making) return taken;  // every place taken: a later frame claims it
        cube_job = std::move(claim.making);
        cube_wanted.reset();
    }
}

bool ozm_skybox_c::collect_finished_cube(const skybox_cube_job_c& job, trace_c* logger) {
    if (job.made()) {
        // A successful cube goes into the store even when this sky box no longer wants its key.
        skybox_cube_shares().made(job.key, job.cube());
        // A stale job's cube is stored but not held.
        if (!(job.key == cube_key)) return false;
        held_key = job.key;
        held_cube = job.cube();
        return true;
    }
    // Memory may be found at the next try; a file that failed waits for a change.
    if (job.outcome() != SKYBOX_CUBE_SHORT_OF_MEMORY) failed_key = job.key;
    // The reason is logged whether or not the key is marked as failed.
    if (logger) logger->error("Sky box: %s", job.why().c_str());
    return false;
}

bool ozm_skybox_c::show_held_cube(hal_c& hal, trace_c* logger) {
    if (!held_cube || !(held_key == cube_key)) return false;
    // The back ends take images to convert in place; the shared one stays whole.
    img_c upload;
    // A failed copy or a refused texture gives -1. The old env texture is then kept.
    const int32_t texture = upload.copy(*held_cube) ? hal.create_texture(&upload, 0) : -1;
    if (texture < 0) {
        if (logger) logger->error("Sky box: no texture could be made of \"%s\"", cube_key.path.c_str());
        return false;
    }
    // The old texture is deleted only after its replacement exists.
    if (env_texture >= 0) hal.del_texture(env_texture);
    env_texture = texture;
    return true;
}

void ozm_skybox_c::release_textures(hal_c& hal) {
    // Clearing textures_on stops the destructor from deleting these again.
    if (env_texture >= 0) hal.del_texture(env_texture);
    if (backplate_texture >= 0) hal.del_texture(backplate_texture);
    textures_on.reset();
}

void ozm_skybox_c::render_sky(hal_c& hal, const ozm_sky_resources_t& resources, const float mvp[16]) const {
    if (use_background()) {
        // A fixed 1024 x 768 projection. The scale and offset read next come from the hal after
        // this call.
        hal.set_hud_projection(0, 0, 1024, 768);
        hal.reset(HAL_RESET_ALL);
        hal.pending_shader = resources.bkg_shader;
        hal.pending_vertex_format = resources.bkg_format;
        const float scale[4] = {hal.hud_scale_x, hal.hud_scale_y, hal.hud_offset_x, hal.hud_offset_y};
        const float factor = bkg_factor();
        hal.set_shader_constant("scale", scale, int32_t(sizeof scale));
        hal.set_shader_constant("factor", &factor, int32_t(sizeof factor));
        hal.set_texture("base", backplate_texture, hal.defaults.smp_linear_c);
        hal.pending_blend_state = hal.defaults.bnd_put;
        hal.pending_depth_state = hal.defaults.dep_no_write;
        hal.apply();
        // One triangle twice the screen's size covers it; half-texel offsets.
        const float du = 1.0f / 2048, dv = 1.0f / 1536;
        // Vertices (0,0), (2048,0) and (0,1536) cover the 1024 x 768 area. Texture coordinates run
        // to 2 at the far vertices, so the screen edge at x = 1024 gets u = 1 + du.
        const float triangle[3][4] = {{0, 0, du, dv}, {2048, 0, 2 + du, dv}, {0, 1536, du, 2 + dv}};
        hal.draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, triangle, 3, int32_t(sizeof triangle[0]));
        return;
    }
    // The background takes priority. Without it and without an env cube, nothing is drawn.
    if (env_texture < 0) return;
    hal.reset(HAL_RESET_ALL);
    hal.pending_shader = resources.env_shader;
    hal.pending_vertex_format = resources.env_format;
    hal.pending_vertex_buffer[0] = resources.dome_vertices;
    hal.pending_offset[0] = 0;
    hal.pending_index_buffer = resources.dome_indices;
    const float factor = env_factor();
    // 16 floats, 64 bytes.
    hal.set_shader_constant("mvp", mvp, 16 * int32_t(sizeof(float)));
    hal.set_shader_constant("factor", &factor, int32_t(sizeof factor));
    hal.set_texture("cube", env_texture, hal.defaults.smp_linear_c);
    hal.pending_blend_state = hal.defaults.bnd_put;
    hal.pending_depth_state = hal.defaults.dep_no_write;
    hal.apply();
    // Draws the whole 800-index strip over the dome's 441 vertices.
    hal.draw_indexed(OZMSDK_PRIM_TRIANGLE_STRIP, 0, sky_dome_index_count, 0, sky_dome_vertex_count);
}
