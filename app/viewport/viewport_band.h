#pragma once
// The frame band of the viewport's heads-up display: the render frame's
// outline fitted into the window 4 pixels from its nearer edges, and an
// inner outline at 80 % of it. Integer pixels, as the display draws them.

#include <cstdint>

struct viewport_rect_t {
    int32_t x0, y0, x1, y1;
};

struct viewport_band_t {
    viewport_rect_t outer;
    viewport_rect_t inner;
};

// window: the 3D window's client size; render: the output resolution.
// Sizes must be positive.
viewport_band_t viewport_band(int32_t window_w, int32_t window_h, int32_t render_w, int32_t render_h);
