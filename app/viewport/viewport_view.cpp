/*
 * Converts between the viewport camera, in engine units, and the rows of the scene's active
 * camera, in metres and centimetres. viewport_fetch_view reads the camera found by
 * viewport_active_camera, or a fixed default, and takes its field of view from viewport_fit_fov;
 * viewport_hold_view writes a moved view back into the same camera's rows. Both focus conversions
 * round down, so a fetch then hold of an unchanged view can lose centimetres: 250 cm becomes 102
 * units and returns as 249 cm.
 */
#include "app/viewport/viewport_view.h"

#include <algorithm>
#include <cmath>

#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/lens.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr float default_target_cm = 100.0f;
// Where a camera player stands in a scene without cameras, in metres.
constexpr float default_position_m[3] = {-1.25f, -1.25f, 0.75f};

// The stored viewing direction at unit length; a row of no length looks
// along +Y, as the renderer takes it.
ozmsdk_vec3_c unit_direction(ozmsdk_vec3_c d) {
    const float length = d.length();
    // The negated test also sends a NaN length to +Y, since every comparison with NaN is false.
    if (!(length > 1e-10f)) return {0, 1, 0};
    return d * (1 / length);
}

}  // namespace

// Single precision, like the rows and the player: 40.96 units are then
// exactly 100 cm.
float viewport_target_from_cm(float cm) { return std::floor(cm * float(viewport_units_per_cm)); }

// Example: 0.1 units give 0.24 cm, floored to 0 and raised to 1; 41 units give 100.1, floored to
// 100.
float viewport_target_to_cm(float target) {
    return std::max(1.0f, std::floor(target * float(1 / viewport_units_per_cm)));
}

// Example: a 1000 x 500 window, an 800 x 600 render and a 36 mm lens give half_film 0.5; the
// window is wider, so q = 600 / 800 × 0.5 = 0.375 and hfov = 2 atan(1000 × 0.375 / 500) ≈ 73.74°.
viewport_fov_t viewport_fit_fov(int32_t window_w, int32_t window_h, int32_t render_w, int32_t render_h,
                                float focal_mm) {
    const double half_film = viewport_film_width_mm * 0.5 / focal_mm;
    // 64-bit products: the sizes are compared as whole pixels.
    const bool window_wider = int64_t(render_w) * window_h < int64_t(window_w) * render_h;
    // A wider window keeps the frame's vertical half-angle and shows extra width. Otherwise the
    // frame's horizontal half-angle spans the window's width and q follows from the window's
    // aspect, so equal aspects give the lens's own 2 atan(18 / f).
    const double q = window_wider ? double(render_h) / render_w * half_film : double(window_h) / window_w * half_film;
    const double hfov = 2 * std::atan(window_w * q / window_h) * degrees_per_radian;
    return {float(q), float(hfov)};
}

// A negative or out-of-range current_camera yields null instead of indexing past the cameras.
lvx_camera_c* viewport_active_camera(const lvx_scene_c* scene) {
    const lvx_frame_c* frame = scene ? scene->current() : nullptr;
    if (!frame) return nullptr;
    const int32_t index = scene->current_camera;
    return index >= 0 && index < frame->cameras.cnt() ? frame->cameras[index] : nullptr;
}

viewport_view_t viewport_fetch_view(const lvx_scene_c* scene, int32_t window_w, int32_t window_h) {
    viewport_view_t view{};
    // A window of no size (minimised) is taken as one pixel across.
    view.window_w = std::max(1, window_w);
    view.window_h = std::max(1, window_h);
    const auto* resolution =
        scene ? static_cast<const lvx_resolution_c*>(scene->output_block.custom_data(OUTPUT_RESOLUTION)) : nullptr;
    // Without a resolution block the render frame is the window itself.
    view.render_w = resolution ? resolution->width() : view.window_w;
    view.render_h = resolution ? resolution->height() : view.window_h;

    // Kept when there is no active camera, or when it has no lens block.
    float focal_mm = lens_default_diameter;
    const lvx_camera_c* camera = viewport_active_camera(scene);
    if (camera) {
        const pblock_c& pos = camera->blocks[CAMERA_BLOCK_POS];
        const pblock_c& optics = camera->blocks[CAMERA_BLOCK_OPTICS];
        if (const auto* lens = static_cast<const lvx_lens_c*>(optics.custom_data(CAMERA_LENS)))
            focal_mm = lens->diameter();
        // Metres to engine units: (1, 2, -0.5) m becomes (40.96, 81.92, -20.48).
        view.position = ozmsdk_vec3_c(pos.get_float(CAMERA_CAMX), pos.get_float(CAMERA_CAMY),
                                      pos.get_float(CAMERA_CAMZ)) *
                        float(viewport_units_per_metre);
        view.direction = unit_direction(
            {pos.get_float(CAMERA_WFWDX), pos.get_float(CAMERA_WFWDY), pos.get_float(CAMERA_WFWDZ)});
        view.target = viewport_target_from_cm(optics.get_float(CAMERA_TARGET_DIST));
    } else {
        view.position = ozmsdk_vec3_c(default_position_m[0], default_position_m[1], default_position_m[2]) *
                        float(viewport_units_per_metre);
        // Looks from the default position at the origin: (-51.2, -51.2, 30.72) units, negated and
        // scaled to unit length.
        view.direction = unit_direction(-view.position);
        view.target = viewport_target_from_cm(default_target_cm);
    }
    // Only the horizontal angle is kept; q is dropped.
    view.hfov = viewport_fit_fov(view.window_w, view.window_h, view.render_w, view.render_h, focal_mm).hfov;
    return view;
}

bool viewport_hold_view(lvx_scene_c* scene, const ozmsdk_vec3_c& position, const ozmsdk_vec3_c& forward,
                        const ozmsdk_vec3_c& right, float target) {
    lvx_camera_c* camera = viewport_active_camera(scene);
    if (!camera) return false;
    pblock_c& optics = camera->blocks[CAMERA_BLOCK_OPTICS];
    optics.set_float(CAMERA_TARGET_DIST, viewport_target_to_cm(target));
    optics.refresh_control(CAMERA_TARGET_DIST);
    pblock_c& pos = camera->blocks[CAMERA_BLOCK_POS];
    const ozmsdk_vec3_c metres = position * float(1 / viewport_units_per_metre);
    // Each axis's Y and Z rows follow its X row, so X + i reaches them; each row's control is
    // refreshed right after its value is set.
    for (int i = 0; i < 3; ++i) {
        pos.set_float(CAMERA_CAMX + i, metres[i]);
        pos.refresh_control(CAMERA_CAMX + i);
    }
    for (int i = 0; i < 3; ++i) {
        // Forward and right are stored as passed, without being normalised.
        pos.set_float(CAMERA_WFWDX + i, forward[i]);
        pos.refresh_control(CAMERA_WFWDX + i);
    }
    for (int i = 0; i < 3; ++i) {
        pos.set_float(CAMERA_STRFX + i, right[i]);
        pos.refresh_control(CAMERA_STRFX + i);
    }
    return true;
}
