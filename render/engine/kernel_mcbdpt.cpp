/*
 * Keeps the unbiased kernel's stopping rules in its settings block. The constructor defines the
 * block, limit_passes and clear_limits switch the time and pass limits, and is_finished,
 * max_passes and pass_limit read them back. Every set_int is followed by refresh_control on the
 * same row.
 */
#include "render/engine/kernel_mcbdpt.h"

#include <algorithm>

#include "render/scene/scene.h"

lvx_kernel_mcbdpt_c::lvx_kernel_mcbdpt_c(lvx_scene_c* scene) : lvx_kernel_c(scene) {
    define_unbiased_block(settings, this);
}

// Turns the time limit off and the pass limit on at n, so afterwards only the pass count can
// finish the render.
void lvx_kernel_mcbdpt_c::limit_passes(int32_t n) {
    settings.set_int(UNBIASED_USE_MAX_TIME, 0);
    settings.refresh_control(UNBIASED_USE_MAX_TIME);
    settings.set_int(UNBIASED_USE_MAX_PASSES, 1);
    settings.refresh_control(UNBIASED_USE_MAX_PASSES);
    settings.set_int(UNBIASED_MAX_PASSES, n);
    settings.refresh_control(UNBIASED_MAX_PASSES);
}

void lvx_kernel_mcbdpt_c::clear_limits() {
    settings.set_int(UNBIASED_USE_MAX_TIME, 0);
    settings.refresh_control(UNBIASED_USE_MAX_TIME);
    settings.set_int(UNBIASED_USE_MAX_PASSES, 0);
    settings.refresh_control(UNBIASED_USE_MAX_PASSES);
}

bool lvx_kernel_mcbdpt_c::is_finished(const render_stats_t& stats) const {
    // In 64 bits: the hours row reaches 1000, past the int32 milliseconds.
    if (settings.get_int(UNBIASED_USE_MAX_TIME)) {
        // For example, 1 h 2 min 3 s gives 3600000 + 120000 + 3000 = 3723000 ms.
        const int64_t limit = int64_t{settings.get_int(UNBIASED_HOURS)} * 3600000 +
                              int64_t{settings.get_int(UNBIASED_MINUTES)} * 60000 +
                              int64_t{settings.get_int(UNBIASED_SECONDS)} * 1000;
        if (stats.elapsed_ms >= limit) return true;
    }
    // passes_x100 counts hundredths of a pass, so a limit of 5 passes is reached at 500.
    return settings.get_int(UNBIASED_USE_MAX_PASSES) &&
           int64_t{stats.passes_x100} >= int64_t{settings.get_int(UNBIASED_MAX_PASSES)} * 100;
}

int32_t lvx_kernel_mcbdpt_c::max_passes() const { return settings.get_int(UNBIASED_MAX_PASSES); }

int32_t lvx_kernel_mcbdpt_c::pass_limit() const {
    // This is 0 both when the pass limit is off and when the row holds a negative count.
    return settings.get_int(UNBIASED_USE_MAX_PASSES) ? std::max(settings.get_int(UNBIASED_MAX_PASSES), 0) : 0;
}
