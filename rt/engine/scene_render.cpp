// A real-time scene per frame: its sub-frames, each jittered within the
// pixel (and, once the camera rests, moved across the lens), through the
// post pipeline into the base target, then their average onto the back
// buffer; with the ray-traced back end, the scene and camera handed to the
// path tracer as well.
#include <algorithm>

#include "render/engine/engine.h"
#include "render/frame/tonemap.h"
#include "render/scene/scene.h"
#include "rt/engine/ozm_engine.h"
#include "rt/engine/scene_view.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "rt/world/skybox.h"

namespace {

hal_rtrt_c* ray_traced(hal_c* hal, int32_t kind) {
    return kind >= OZMSDK_HAL_RTRT ? dynamic_cast<hal_rtrt_c*>(hal) : nullptr;
}

}  // namespace

void ozm_engine_c::render_scene(ozm_scene_c& rendered) {
    // A sky cube made since the last frame shows from this one on.
    rendered.skybox->take_finished_cube(*hal, running_log);
    // The counts come from files: only within the block's limits do they
    // size the loop and index the jitter tables.
    const pblock_c& spfx = rendered.spfx;
    const bool use_dof = spfx.get_int(SCENE_USE_DOF) != 0;
    const int32_t dof = spfx.limited_int(SCENE_DOF);
    const int32_t n = subframe_count(spfx.get_int(SCENE_USE_FSAA) != 0, spfx.limited_int(SCENE_FSAA), use_dof, dof);
    // A window that reports no size yet still gets finite matrices.
    const int32_t w = std::max(hal->viewport_width, 1), h = std::max(hal->viewport_height, 1);
    const ozm_camera_c saved = camera;
    ozm_camera_c working = camera;
    hal_rtrt_c* rtrt = ray_traced(hal, params.hal);
    if (rtrt) rtrt->frame()->clear();

    // Depth of field only once the camera has rested.
    const bool lens = still_camera.full_mode(saved.O, saved.Z, clock.clk) && use_dof && dof > 1;
    const ozmsdk_vec3_c focus = saved.O + saved.Z * lens_focus_distance;
    bool drawn = true;
    for (int32_t i = 0; i < n && drawn; ++i) {
        if (lens) {
            const ozmsdk_vec3_c eye = saved.O + saved.X * lens_offset_x(i) + saved.Y * lens_offset_y(i);
            working.set_O(eye);
            working.set_from_dir((focus - eye).unit());
        }
        ozm_camera_c render_camera = working;
        render_camera.xshift = subframe_xshift(i, w);
        render_camera.yshift = subframe_yshift(i, h);
        set_camera(render_camera, w, h);
        drawn = render_pipeline(rendered, i == 0);
    }

    // The average of the sub-frames onto the screen, when they were drawn.
    if (drawn) {
        hal->change_to_main_target();
        post_begin_pass(*this, post.shaders.overlay);
        const float factor = 1.0f / float(n);
        hal->set_shader_constant("factor", &factor, sizeof factor);
        hal->set_texture("base", post.targets.base, hal->defaults.smp_nearst_c);
        post_draw_pass(*this, hal->defaults.bnd_put);
    }
    // Whatever the section draws next sees the unjittered view.
    set_camera(saved, w, h);
    if (rtrt) render_scene_rtrt(rendered);
}

void ozm_engine_c::render_scene_rtrt(ozm_scene_c& rendered) {
    hal_rtrt_c* rtrt = ray_traced(hal, params.hal);
    if (!rtrt) return;
    tonemap_c& tonemap = rtrt->job().scene().tonemap;
    pblock_c& tone = tonemap.tone[TONEMAP_SET_MAIN];
    pblock_c& lens = tonemap.lens[TONEMAP_SET_MAIN];
    const struct {
        pblock_c& to;
        int32_t to_value;
        int32_t value;
    } values[] = {
        {tone, TONE_ISO_FILM, rendered.tonemapping.limited_int(SCENE_ISO)},
        {tone, TONE_BURN, rendered.tonemapping.limited_int(SCENE_BURN)},
        {tone, TONE_GAMMA, rendered.tonemapping.limited_int(SCENE_GAMMA)},
        {lens, TONEMAP_LENS_USE_VIGNETTING, rendered.lens.get_int(SCENE_USE_VIGNETTING) != 0},
        {lens, TONEMAP_LENS_VIGNETTING, rendered.lens.limited_int(SCENE_VIGNETTING)},
    };
    for (const auto& v : values) {
        v.to.set_int(v.to_value, v.value);
        v.to.refresh_control(v.to_value);
    }
    tonemap.prepare_set(TONEMAP_SET_MAIN);

    const rtrt_scene_convert_t convert = [&](lvx_scene_c& render_scene, trace_c* log) {
        rendered.render_objects.clear();
        if (rtrt_convert) {
            rtrt_convert(rendered, render_scene, log);
        } else {
            rendered.to_lvx_scene(log, render_scene, &camera);  // the viewer first, the one the back end moves
            rendered.render_objects = rendered.render_object_sources();
        }
        rendered.render_link = rtrt->scene_link();
    };
    rtrt->sync_scene(convert, camera, int32_t(sizeof camera));
}
