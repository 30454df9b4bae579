#pragma once
// The post pipeline's targets on one device: the scene colour and depth at
// the window size, the base that sums the sub-frames, the half-size chain
// with its blur partners down to 1 x 1, and the adapted exposure. They
// belong to the engine: made at ignition, made anew at a new window size,
// and forgotten (not deleted) when the device goes, which frees them.

#include <cstdint>

#include "rt/engine/post_chain.h"

class hal_c;

// Render-target formats of the HAL: 32-bit float RGBA, the depth format,
// and the flag that makes a Direct3D 10 depth target shader-readable.
constexpr int32_t post_format_rgba32f = 16;
constexpr int32_t post_format_depth = 24;
constexpr int32_t post_flag_depth_readable = 8;

struct engine_post_targets_t {
    int32_t w = 0, h = 0;
    int32_t last = 0;  // index of the 1 x 1 level
    // The window size at which the HAL refused a target: not asked again
    // until the window has another size.
    int32_t refused_w = 0, refused_h = 0;
    int32_t hdr[post_levels_max];
    int32_t blur[post_levels_max];  // blur[0] unused
    int32_t depth = -1, base = -1, ave = -1;

    engine_post_targets_t();
    // Every target for a w x h window with s samples on the scene targets
    // (hdr[0] and depth); false at the first the HAL cannot make, with the
    // ones made before it kept for release.
    bool create(hal_c& hal, int32_t width, int32_t height, int32_t samples, bool dx10);
    // The targets for the window's current size: nothing when they were
    // made for it, otherwise the old ones deleted and new ones made. When
    // one is refused, none is kept (no target of an older frame is drawn
    // from) and the size is remembered: false, without asking the HAL, until
    // the size changes.
    bool fit(hal_c& hal, int32_t width, int32_t height, int32_t samples, bool dx10);
    // Deletes every target made and forgets them.
    void release(hal_c& hal);
    // Forgets the handles (and any refusal) of a device that is gone.
    void forget();
};
