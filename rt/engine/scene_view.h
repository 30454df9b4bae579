#pragma once
// The scene rendering's view maths: the camera's projection and its
// view-projection matrices, the sub-frame count of a frame, the Halton
// jitter of each sub-frame and its lens offset for depth of field, and the
// still-camera rule that lets depth of field start once the view rests.

#include <cstdint>

#include "rt/math/mat4.h"
#include "rt/scene/camera.h"

// Depth bias of the line matrix: subtracted from element (2, 3) of mvp.
constexpr float line_depth_bias = 0.01024f;

// The matrices one camera gives for a w x h viewport.
struct engine_view_t {
    ozmsdk_mat4_c proj;  // depth 0 at the near plane, 1 at the far plane
    ozmsdk_mat4_c mvp;   // proj lcs
    ozmsdk_mat4_c mvp0;  // proj lcs0: no translation, for geometry at infinity
    ozmsdk_mat4_c mvpb;  // mvp with the line depth bias
};
ozmsdk_mat4_c engine_projection(const ozm_camera_c& camera, int32_t w, int32_t h);
engine_view_t engine_view(const ozm_camera_c& camera, int32_t w, int32_t h);

// The jitter of sub-frame i (0..1023) on each axis in [0, 1): the Halton
// points of bases 5 and 7 moved by one half, so sub-frame 0 sits at
// (0.5, 0.5), the pixel's centre.
constexpr int32_t subframe_jitter_count = 1024;

// Sub-frames of a frame: the larger of the FSAA and DOF counts of those
// that are on (1 when both are off), kept within 1..1024 so that every
// sub-frame has its jitter.
int32_t subframe_count(bool use_fsaa, int32_t fsaa, bool use_dof, int32_t dof);

float subframe_jitter_x(int32_t i);
float subframe_jitter_y(int32_t i);

// The lens shift of a sub-frame for a w x h viewport: at most half a pixel.
float subframe_xshift(int32_t i, int32_t w);
float subframe_yshift(int32_t i, int32_t h);

// The eye's offset on the lens along the camera's X and Y for sub-frame i,
// each within +-0.4096 units; the eye aims at the point lens_focus_distance
// ahead of the resting camera.
constexpr float lens_focus_distance = 20.48f;
float lens_offset_x(int32_t i);
float lens_offset_y(int32_t i);

// Whether a frame may spread its eyes over the lens: the first frame may,
// a frame whose eye or view direction moved may not, and one whose camera
// has rested may again once 500 ms of the engine clock passed since the
// last move. Every call remembers the eye and direction it was given.
class still_camera_c {
public:
    bool full_mode(const ozmsdk_vec3_c& eye, const ozmsdk_vec3_c& dir, int64_t clk_ms);

private:
    bool seen = false;
    ozmsdk_vec3_c last_eye{0, 0, 0}, last_dir{0, 0, 0};
    int64_t change_clk = 0;
};

