/*
 * Computes the view's geometry and readout texts as pure functions. lx_place_image scales each
 * side by the zoom, counted in eighths. It then places each axis with lx_place_axis and writes the
 * clamped pan back, so the caller keeps it for the next call. lx_map_to_pixel inverts that
 * placement with floor division. The text helpers format into fixed buffers with snprintf.
 */
#include "app/context_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Division rounding towards minus infinity, so that positions left of or
// above the image stay negative.
int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // C++ division truncates toward zero, so when signs differ and a remainder exists q is one too
    // high: -7/2 gives -3 with remainder -1, corrected to -4.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t lx_zoomed_size(int32_t size, int32_t zoom) {
    // A negative size counts as 0 and the zoom is clamped first. The product stays in 64 bits
    // before >>3 divides by 8: 641*4 = 2564, >>3 = 320.
    return clamp32((int64_t{std::max(size, 0)} * std::clamp(zoom, LX_ZOOM_MIN, LX_ZOOM_MAX)) >> 3);
}

int32_t lx_place_axis(int32_t client, int32_t size, int32_t& pan) {
    const int64_t lead = floor_div(int64_t{client} - size, 2);
    if (lead >= 0) {
        pan = 0;
        return int32_t(lead);
    }
    // Wider than the view: the pan moves it, but never so far that more
    // than the margin of background shows at either side.
    const int64_t moved = lead + pan;
    if (moved > LX_PAN_MARGIN) {
        // The kept pan makes lead + pan equal the margin: client 1000, size 2000 gives lead -500
        // and pan 532.
        pan = clamp32(LX_PAN_MARGIN - lead);
        return LX_PAN_MARGIN;
    }
    // The right edge would fall left of client minus margin, so it stops there: 1000-2000-32 =
    // -1032, pan -532.
    if (size + moved < int64_t{client} - LX_PAN_MARGIN) {
        const int64_t edge = int64_t{client} - size - LX_PAN_MARGIN;
        pan = clamp32(edge - lead);
        return clamp32(edge);
    }
    return int32_t(moved);
}

lx_placement_t lx_place_image(int32_t client_w, int32_t client_h, int32_t image_w, int32_t image_h, int32_t zoom,
                              int32_t& pan_x, int32_t& pan_y) {
    lx_placement_t p;
    p.width = lx_zoomed_size(image_w, zoom);
    p.height = lx_zoomed_size(image_h, zoom);
    p.left = lx_place_axis(client_w, p.width, pan_x);
    p.top = lx_place_axis(client_h, p.height, pan_y);
    return p;
}

int32_t lx_zoom_step(int32_t zoom, int32_t direction) {
    int32_t z = zoom;
    if (direction > 0)
        z += z >= 16 ? 8 : z >= LX_ZOOM_ONE ? 4 : 1;
    else if (direction < 0)
        z -= z > 16 ? 8 : z > LX_ZOOM_ONE ? 4 : 1;
    return std::clamp(z, LX_ZOOM_MIN, LX_ZOOM_MAX);
}

void lx_map_to_pixel(const lx_placement_t& placement, int32_t zoom, int32_t px, int32_t py, int32_t& x,
                     int32_t& y) {
    const int64_t z = std::clamp(zoom, LX_ZOOM_MIN, LX_ZOOM_MAX);
    // The offset is scaled by 8, then floor-divided by the zoom. At zoom 16, one pixel left gives
    // -8/16, which is -1, not 0.
    x = clamp32(floor_div((int64_t{px} - placement.left) * LX_ZOOM_ONE, z));
    y = clamp32(floor_div((int64_t{py} - placement.top) * LX_ZOOM_ONE, z));
}

int32_t lx_luminance(uint8_t r, uint8_t g, uint8_t b) {
    // The weights sum to 1, so white gives 255.
    const double y = r / 255.0 * 0.256193 + g / 255.0 * 0.678188 + b / 255.0 * 0.065619;
    return std::clamp(int32_t(std::floor(y * 255.0 + 0.5)), 0, 255);
}

lx_sample_texts_t lx_sample_texts(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    lx_sample_texts_t t;
    std::snprintf(t.position, sizeof(t.position), "x:  %d   y:  %d", x, y);
    std::snprintf(t.colour, sizeof(t.colour), "r:  %3d   g:  %3d   b:  %3d", r, g, b);
    std::snprintf(t.luminance, sizeof(t.luminance), "Y:  %3d", lx_luminance(r, g, b));
    return t;
}

lx_label_text_t lx_sync_time_text(int32_t milliseconds) {
    lx_label_text_t t;
    std::snprintf(t.text, sizeof(t.text), "Sync time:  %.1fs", milliseconds / 1000.0);
    return t;
}

lx_label_text_t lx_zoom_text(int32_t zoom, int32_t one) {
    lx_label_text_t t;
    // The integer percent truncates: zoom 1 of 8 gives 12. A non-positive one shows 0%.
    const int64_t percent = one > 0 ? int64_t{zoom} * 100 / one : 0;
    std::snprintf(t.text, sizeof(t.text), "%d%%", clamp32(percent));
    return t;
}
