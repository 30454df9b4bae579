/*
 * Fills a latitude-longitude panorama from an environment map. env_resample shares the rows out
 * over six workers, and each row is filled by resample_row. Each texel averages eight directions
 * inside its cell: each direction goes through direction_to_uv into the map's spectrum sample, is
 * converted to RGB and is multiplied by scale. Every row writes only its own slice of the buffer.
 */
#include "rt/world/env_panorama.h"

#include <cmath>
#include <numbers>

#include "foundation/image/img.h"
#include "foundation/thread.h"
#include "render/material/map.h"
#include "render/material/spectrum.h"
#include "render/scene/sky.h"

namespace {

void resample_row(const lvx_map_c& map, float scale, img_c& panorama, int32_t r) {
    constexpr double pi = std::numbers::pi;
    const int32_t w = panorama.w(), h = panorama.h();
    float* out = reinterpret_cast<float*>(panorama.buf()) + size_t(r) * size_t(w) * 3;
    for (int32_t c = 0; c < w; ++c) {
        float mean[3] = {};
        for (int32_t s = 0; s < 2; ++s) {
            for (int32_t q = 0; q < 4; ++q) {
                // s puts the polar angle at 1/4 and 3/4 of the row, and q puts the azimuth at 1/8,
                // 3/8, 5/8 and 7/8 of the column: a 2 x 4 grid of sub-cell centres.
                const double theta = (r + (2 * s + 1) / 4.0) * pi / h;
                const double phi = (c + (2 * q + 1) / 8.0) * 2 * pi / w;
                // Polar angle from +Z and azimuth from +X toward +Y, the same convention as the
                // prefilter's panorama.
                const double d[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
                double uv[2];
                direction_to_uv(uv, d, 0);
                spectrum_t spectrum;
                map.sample_spectrum(nullptr, nullptr, nullptr, uv, spectrum);
                color3_t rgb;
                spectrum_to_rgb(spectrum, rgb);
                for (int k = 0; k < 3; ++k) mean[k] += rgb[k] * scale;
            }
        }
        // Divides by the 2 x 4 = 8 samples.
        for (int k = 0; k < 3; ++k) *out++ = mean[k] / 8;
    }
}

}  // namespace

// Power 100 gives 100 x 0.0093632955 x 2, about 1.8727.
float env_radiance_scale(int32_t power) { return float(power) * 0.0093632955f * 2; }

void env_resample(const lvx_map_c& map, float scale, img_c& panorama, const std::atomic<bool>* stop) {
    // The map is read by all shares at once, as the renderer's workers read it.
    run_shares(panorama.h(), 6, [&](int32_t first, int32_t end, int32_t) {
        for (int32_t r = first; r < end; ++r) {
            // Checked before each row, so rows already written stay, and later rows keep whatever
            // they held.
            if (stop && stop->load(std::memory_order_relaxed)) return;
            resample_row(map, scale, panorama, r);
        }
    });
}
