/*
 * Blurs a camera's motion over its shutter time: update_motion, run by update, finds the camera at
 * the same index in the next frame and reads the frame rate, and shutter_basis places each worker
 * sample between the two cameras. Without such a target, shutter_basis returns the camera's own
 * basis. The target's basis is read at every call, so it must be updated before workers sample.
 */
#include "render/scene/camera.h"

#include <algorithm>

#include "render/engine/thread.h"
#include "render/material/vec3.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"

namespace {

void lerp_axis(const double a[3], const double b[3], double t, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = (1.0 - t) * a[i] + t * b[i];
}

void copy3(const double from[3], double to[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

void lvx_camera_c::update_motion() {
    // Cleared first, so an update that finds no target keeps none from before.
    blur_target = nullptr;
    frames_per_second = 0;
    if (!scene || !motion_blur()) return;
    const int32_t next = scene->current_frame + 1;
    if (scene->current_frame < 0 || next >= scene->frames.cnt()) return;
    const lvx_frame_c* frame = scene->frames[next];
    // A next frame with fewer cameras has none to blur towards.
    if (!frame || scene->current_camera < 0 || scene->current_camera >= frame->cameras.cnt()) return;
    blur_target = frame->cameras[scene->current_camera];
    frames_per_second = scene->output_block.limited_int(OUTPUT_FRAMERATE);
}

void lvx_camera_c::shutter_basis(lvx_thread_c& worker, double out_position[3], double out_forward[3],
                                 double out_right[3], double out_up[3]) const {
    if (!blur_target) {
        copy3(position, out_position);
        copy3(forward, out_forward);
        copy3(right, out_right);
        copy3(up, out_up);
        return;
    }
    const double u = worker.sampler.shutter_dim();
    // At 25 frames per second, shutter 125 gives t = u/5, within the first fifth; shutter 10 gives
    // t = 2.5u, reaching the next camera from u = 0.4; no shutter jumps straight to it.
    const double s = shutter();
    // The share of the frame interval that the shutter has been open at this
    // sample; a shutter longer than the interval reaches the next frame.
    const double t = s > 0 ? std::clamp(u * frames_per_second / s, 0.0, 1.0) : 1.0;
    const lvx_camera_c& next = *blur_target;
    lerp_axis(position, next.position, t, out_position);
    lerp_axis(forward, next.forward, t, out_forward);
    lerp_axis(right, next.right, t, out_right);
    lerp_axis(up, next.up, t, out_up);
    // Blended unit axes are shorter than one, so each is scaled back to unit length; the position
    // is not.
    vec3_normalise(out_forward, 1e-10);
    vec3_normalise(out_right, 1e-10);
    vec3_normalise(out_up, 1e-10);
}
