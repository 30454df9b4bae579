/*
 * Front end of every submap lookup: sample moves the coordinates by the UVW block (rotation,
 * flips, tiling, offset, then an optional spherical warp, in that order), writes them back into
 * the caller's array, lets the kind's evaluate produce a colour and passes it through the RGB
 * block's modifiers. Settings at their defaults are skipped, so unmodified coordinates reach
 * evaluate unchanged and unmodified colours keep any value, even outside 0..1.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/material/submap.h"

namespace {

// (u, v) read as latitude-longitude, moved to where that direction lies in
// a mirror-ball or angular-map image.
void warp_uv(int32_t warp, double uv[2]) {
    const double pi = std::numbers::pi;
    // theta is pi times minus the fraction of v, so v = 0.25 gives -pi/4; with u = 0.75, phi =
    // pi/2 and the direction is (0, -0.7071, 0.7071).
    const double theta = pi * (std::floor(uv[1]) - uv[1]);
    const double phi = 2.0 * pi * uv[0] - pi;
    const double dx = std::sin(theta) * std::cos(phi);
    const double dy = std::sin(theta) * std::sin(phi);
    const double dz = std::cos(theta);
    // The floor keeps a direction along the x axis, where dy and dz are both 0, from dividing by
    // zero; the tests on dx keep acos inside its domain.
    double s = 0.5 / std::max(1e-10, std::sqrt(dy * dy + dz * dz));
    const double alpha = dx > 1.0 ? 0.0 : dx < -1.0 ? pi : std::acos(dx);
    // Warp 1 scales by cos(alpha / 2), any other non-zero warp by 1 - alpha / pi; for the
    // direction above alpha = pi/2, so s = 0.5 becomes 0.3536 or 0.25.
    if (warp == 1)
        s *= std::cos(alpha / 2.0);
    else
        s *= 1.0 - alpha / pi;
    uv[0] = 0.5 - dy * s;
    uv[1] = 0.5 - dz * s;
}

}  // namespace

void lvx_submap_c::sample(lvx_thread_c* thread, const ray_query_c* kdtree, const ray_hit_t* hit, double uv[2],
                          color3_t& out, bool scalar) const {
    const pblock_c& uvw = blocks[SUBMAP_BLOCK_UVW];
    const float angle = uvw.get_float(UVW_ANGLE_W);
    if (angle != 0.0f) {
        const float t = angle * std::numbers::pi_v<float> / 180.0f;
        const double cos_t = std::cos(t), sin_t = std::sin(t);
        const double a = uv[0] - 0.5, b = uv[1] - 0.5;
        uv[0] = a * cos_t - b * sin_t + 0.5;
        uv[1] = a * sin_t + b * cos_t + 0.5;
    }
    if (uvw.get_int(UVW_FLIP_U)) uv[0] = 1.0 - uv[0];
    if (uvw.get_int(UVW_FLIP_V)) uv[1] = 1.0 - uv[1];
    const float tile_u = uvw.get_float(UVW_TILE_U), tile_v = uvw.get_float(UVW_TILE_V);
    if (tile_u != 1.0f) uv[0] *= tile_u;
    if (tile_v != 1.0f) uv[1] *= tile_v;
    uv[0] += uvw.get_float(UVW_OFFSET_U);
    uv[1] += uvw.get_float(UVW_OFFSET_V);
    if (const int32_t warp = uvw.get_int(UVW_WARP)) warp_uv(warp, uv);

    evaluate(thread, kdtree, hit, uv, out, scalar);
    apply_rgb_modifiers(out);
}

void lvx_submap_c::apply_rgb_modifiers(color3_t& c) const {
    const pblock_c& rgb = blocks[SUBMAP_BLOCK_RGB];
    bool changed = false;

    if (rgb.get_int(RGB_INVERT)) {
        for (float& x : c.v) x = 1.0f - x;
        changed = true;
    }
    if (const int32_t gamma = rgb.get_int(RGB_GAMMA)) {
        // Files may hold any int: the difference is formed in 64 bits.
        const float e = float(int64_t(220) - gamma) / 220.0f;
        for (float& x : c.v) x = std::pow(std::max(x, 0.0f), e);
        changed = true;
    }
    // A level of 75 multiplies by 1.5 and -75 by 0.5.
    for (int32_t i = 0; i < 3; ++i)
        if (const int32_t level = rgb.get_int(RGB_RED + i)) {
            c[i] *= float(level) / 150.0f + 1.0f;
            changed = true;
        }
    if (const int32_t saturation = rgb.get_int(RGB_SATURATION)) {
        const float m = (std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]})) * 0.5f;
        const float f = float(saturation) / 100.0f + 1.0f;
        for (float& x : c.v) x = (x - m) * f + m;
        changed = true;
    }
    if (const int32_t brightness = rgb.get_int(RGB_BRIGHTNESS)) {
        for (float& x : c.v) x += float(brightness) / 200.0f;
        changed = true;
    }
    if (const int32_t contrast = rgb.get_int(RGB_CONTRAST)) {
        // Negative contrast scales more gently: -30 gives a factor of 0.9, while 30 gives 1.2.
        const float f = contrast < 1 ? float(contrast) / 300.0f + 1.0f : float(contrast) / 150.0f + 1.0f;
        for (float& x : c.v) x = (x - 0.5f) * f + 0.5f;
        changed = true;
    }
    const int32_t eq_lo = rgb.get_int(RGB_EQ_LO), eq_hi = rgb.get_int(RGB_EQ_HI);
    if (eq_lo != 0 || eq_hi < 100) {
        // Equal ends would divide by zero, so the colour becomes black instead.
        if (eq_lo == eq_hi) {
            c = {{0.0f, 0.0f, 0.0f}};
        } else {
            const float lo = float(eq_lo) / 100.0f, hi = float(eq_hi) / 100.0f;
            for (float& x : c.v) x = (x - lo) / (hi - lo);
            changed = true;
        }
    }
    const int32_t cl_lo = rgb.get_int(RGB_CL_LO), cl_hi = rgb.get_int(RGB_CL_HI);
    // A custom clamp replaces the unit clamp, so a high end of 150 read from a file lets values
    // reach 1.5; without one, the unit clamp runs only when some modifier changed the colour.
    if (cl_lo != 0 || cl_hi < 100) {
        const float lo = float(cl_lo) / 100.0f, hi = float(cl_hi) / 100.0f;
        for (float& x : c.v) x = std::min(hi, std::max(lo, x));
    } else if (changed) {
        for (float& x : c.v) x = std::clamp(x, 0.0f, 1.0f);
    }
}
