#include "app/viewport/viewport_band.h"

viewport_band_t viewport_band(int32_t w, int32_t h, int32_t rw, int32_t rh) {
    // 64-bit products: a large window times a large render overflows 32 bits.
    const int64_t W = w, H = h, RW = rw, RH = rh;
    const int64_t cx = W / 2, cy = H / 2;
    viewport_band_t band{};
    if (H * RW < W * RH) {
        // The render frame is narrower than the window: it spans the height.
        const int64_t v = RW * (H - 8) / (2 * RH);
        const int64_t s = (4 * H - 32) / 5;
        const int64_t c = RW * s / (2 * RH);
        band.outer = {int32_t(cx - v), 4, int32_t(cx + v), int32_t(H - 4)};
        band.inner = {int32_t(cx - c), int32_t((H - s) / 2), int32_t(cx + c), int32_t((H + s) / 2)};
    } else {
        const int64_t v = RH * (W - 8) / (2 * RW);
        const int64_t s = (4 * W - 32) / 5;
        const int64_t c = RH * s / (2 * RW);
        band.outer = {4, int32_t(cy - v), int32_t(W - 4), int32_t(cy + v)};
        band.inner = {int32_t((W - s) / 2), int32_t(cy - c), int32_t((W + s) / 2), int32_t(cy + c)};
    }
    return band;
}
