/*
 * Builds and replaces the window-sized target set along one path. fit compares the request with
 * the size made or refused, releases what exists and calls create. A failed create is released at
 * once, so no partial set remains. release deletes through the HAL and then forgets, while forget
 * only resets the fields.
 */
#include "rt/engine/post_targets.h"

#include <vector>

#include "rt/hal/hal.h"

// hdr and blur have no default initialisers, so the constructor sets every handle to -1 through
// forget.
engine_post_targets_t::engine_post_targets_t() { forget(); }

void engine_post_targets_t::forget() {
    for (int32_t j = 0; j < post_levels_max; ++j) hdr[j] = blur[j] = -1;
    depth = base = ave = -1;
    w = h = last = 0;
    refused_w = refused_h = 0;
}

bool engine_post_targets_t::create(hal_c& hal, int32_t width, int32_t height, int32_t samples, bool dx10) {
    const std::vector<post_level_t> levels = post_chain_levels(width, height);
    // The size comes from the chain's first level. last is the index of the final level, for
    // example a 4 x 2 chain of 4x2, 2x1, 1x1 gives last = 2.
    w = levels[0].w;
    h = levels[0].h;
    last = int32_t(levels.size()) - 1;
    if ((hdr[0] = hal.add_render_target(w, h, post_format_rgba32f, samples, 0)) < 0) return false;
    // The depth target is requested as shader-readable only under Direct3D 10.
    depth = hal.add_render_depth(w, h, post_format_depth, samples, dx10 ? post_flag_depth_readable : 0);
    if (depth < 0) return false;
    if ((base = hal.add_render_target(w, h, post_format_rgba32f, 1, 0)) < 0) return false;
    // The loop starts at level 1, so blur[0] stays -1 and level 0 has no blur partner.
    for (int32_t j = 1; j <= last; ++j) {
        if ((hdr[j] = hal.add_render_target(levels[j].w, levels[j].h, post_format_rgba32f, 1, 0)) < 0) return false;
        if ((blur[j] = hal.add_render_target(levels[j].w, levels[j].h, post_format_rgba32f, 1, 0)) < 0) return false;
    }
    // ave is made last, so ave >= 0 in fit means the whole set exists.
    ave = hal.add_render_target(1, 1, post_format_rgba32f, 1, 0);
    return ave >= 0;
}

bool engine_post_targets_t::fit(hal_c& hal, int32_t width, int32_t height, int32_t samples, bool dx10) {
    // Only the size is compared, so a change of samples or dx10 alone keeps the existing targets.
    if (ave >= 0 && w == width && h == height) return true;
    if (refused_w == width && refused_h == height) return false;
    release(hal);
    if (create(hal, width, height, samples, dx10)) return true;
    release(hal);
    refused_w = width;
    refused_h = height;
    return false;
}

void engine_post_targets_t::release(hal_c& hal) {
    for (int32_t j = 0; j < post_levels_max; ++j) {
        if (hdr[j] >= 0) hal.del_texture(hdr[j]);
        if (blur[j] >= 0) hal.del_texture(blur[j]);
    }
    for (int32_t handle : {depth, base, ave})
        if (handle >= 0) hal.del_texture(handle);
    forget();
}
