/*
 * Fills one render_setup_t from the scene's render block and its current frame, taking the plan
 * passed in as it stands. The kernel decides whether colour goes through the filter splat. The
 * camera is chosen by the scene's current index, and only a photographic camera gives an exposure
 * weight; otherwise the weight stays zero. Channel switches and distances are copied from their
 * rows.
 */
#include "render/engine/render_setup.h"

#include <algorithm>
#include <utility>

#include "render/engine/kernel.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"

render_setup_t read_render_setup(lvx_scene_c& scene, render_plan_t plan) {
    const pblock_c& rows = scene.render_block;
    render_setup_t setup;
    setup.plan = std::move(plan);
    // The row is clamped to the two kernels: a stored 5 picks kernel 1, and -3 picks kernel 0.
    setup.kernel = scene.kernels[std::clamp(rows.limited_int(RENDER_KERNEL), 0, 1)];
    // The light-layer kernel delivers its colour as light samples.
    setup.tent_filter = setup.kernel->has_light_layers();
    const lvx_frame_c* frame = scene.current();
    // With no frame or an out-of-range index, the camera stays null, and samples are then only
    // counted.
    if (frame && scene.current_camera >= 0 && scene.current_camera < frame->cameras.cnt())
        setup.camera = frame->cameras[scene.current_camera];
    // Frames make photographic cameras only; another kind would render black.
    if (const auto* photographic = dynamic_cast<const lvx_camera_photographic_c*>(setup.camera))
        setup.camera_weight = photographic->weight;
    // Any nonzero row value switches its channel on.
    setup.color = rows.get_int(RENDER_COLOR) != 0;
    setup.alpha = rows.get_int(RENDER_ALPHA) != 0;
    setup.depth = rows.get_int(RENDER_DEPTH) != 0;
    setup.normals = rows.get_int(RENDER_NORMALS) != 0;
    setup.object_id = rows.get_int(RENDER_OBJECT_ID) != 0;
    setup.material_id = rows.get_int(RENDER_MATERIAL_ID) != 0;
    setup.velocity = rows.get_int(RENDER_VELOCITY) != 0;
    setup.mask = rows.get_int(RENDER_MASK) != 0;
    setup.occlusion = rows.get_int(RENDER_AO) != 0;
    setup.matte = rows.get_int(RENDER_MATTE) != 0;
    setup.d_near = rows.limited_float(RENDER_D_NEAR);
    setup.d_far = rows.limited_float(RENDER_D_FAR);
    setup.v_far = rows.limited_float(RENDER_V_FAR);
    setup.ao_far = rows.limited_float(RENDER_AO_FAR);
    return setup;
}
