/*
 * Builds the engine's projection and view matrices and the per-sub-frame jitter values, and
 * decides when a camera has rested long enough for lens sampling. The jitter tables are filled
 * once on first use from two radical-inverse sequences, and the same entry i yields both a
 * sub-pixel projection shift and a lens offset. The sub-frame count is clamped to the table's
 * size, so the index stays within the table. still_camera_c must be called once per frame with the
 * current eye, direction and clock, because its answer depends on the previous call.
 */
#include "rt/engine/scene_view.h"

#include <algorithm>
#include <cmath>

#include "render/engine/halton.h"

ozmsdk_mat4_c engine_projection(const ozm_camera_c& camera, int32_t w, int32_t h) {
    const float t = std::tan(camera.hfov * 0.5f * 3.14159265358979f / 180.0f);
    const float n = camera.znear, f = camera.zfar;
    // xshift and yshift are scaled by 4 in the third column, and w equals view z, so NDC x moves
    // by 4 * xshift; the largest subframe_xshift, 0.25 / w, gives 1 / w in NDC, or half a pixel.
    return {1 / t, 0, 4 * camera.xshift, 0,
            0, float(w) / (float(h) * t), 4 * camera.yshift, 0,
            0, 0, f / (f - n), -f * n / (f - n),
            0, 0, 1, 0};
}

engine_view_t engine_view(const ozm_camera_c& camera, int32_t w, int32_t h) {
    engine_view_t view;
    view.proj = engine_projection(camera, w, h);
    view.mvp = view.proj * camera.lcs;
    view.mvp0 = view.proj * camera.lcs0;
    view.mvpb = view.mvp;
    // mvpb differs from mvp only by line_depth_bias subtracted from the depth row's constant term.
    view.mvpb.m(2, 3) -= line_depth_bias;
    return view;
}

int32_t subframe_count(bool use_fsaa, int32_t fsaa, bool use_dof, int32_t dof) {
    // For example, FSAA on at 9 with DOF off gives max(9, 1) = 9; both off gives 1.
    return std::clamp(std::max(use_fsaa ? fsaa : 1, use_dof ? dof : 1), 1, subframe_jitter_count);
}

namespace {

struct jitter_tables_t {
    float x[subframe_jitter_count], y[subframe_jitter_count];
    jitter_tables_t() {
        radical_inverse_t r5, r7;
        radical_inverse_init(r5, 2);
        radical_inverse_init(r7, 3);
        for (int32_t i = 0; i < subframe_jitter_count; ++i) {
            // The 0.5 offset makes entry 0 (radical inverse 0) land on 0.5, the centre, so
            // sub-frame 0 has no shift.
            const double a = radical_inverse_next(r5, uint64_t(i)) + 0.5;
            const double b = radical_inverse_next(r7, uint64_t(i)) + 0.5;
            x[i] = float(a - std::floor(a));
            y[i] = float(b - std::floor(b));
        }
    }
};

const jitter_tables_t& jitter_tables() {
    static const jitter_tables_t tables;
    return tables;
}

// Half the lens' side in world units.
constexpr float lens_half_side = 8192.0f / 20000.0f;

}  // namespace

float subframe_jitter_x(int32_t i) { return jitter_tables().x[i]; }
float subframe_jitter_y(int32_t i) { return jitter_tables().y[i]; }

float subframe_xshift(int32_t i, int32_t w) { return (subframe_jitter_x(i) - 0.5f) * 0.5f / float(w); }
float subframe_yshift(int32_t i, int32_t h) { return (subframe_jitter_y(i) - 0.5f) * 0.5f / float(h); }

// Offsets span -0.4096..0.4096 world units; entry 0 gives zero.
float lens_offset_x(int32_t i) { return (subframe_jitter_x(i) - 0.5f) * 2 * lens_half_side; }
float lens_offset_y(int32_t i) { return (subframe_jitter_y(i) - 0.5f) * 2 * lens_half_side; }

bool still_camera_c::full_mode(const ozmsdk_vec3_c& eye, const ozmsdk_vec3_c& dir, int64_t clk_ms) {
    bool full;
    if (!seen) {
        seen = true;
        full = true;
    } else if ((eye - last_eye).length2() > 0.000001f || (dir - last_dir).length2() > 0.000001f) {
        change_clk = clk_ms;
        full = false;
    } else {
        // Full once at least 500 ms have passed since the last detected move, for example at 1500
        // after a move seen at 1000.
        full = clk_ms - change_clk >= 500;
    }
    last_eye = eye;
    last_dir = dir;
    return full;
}

