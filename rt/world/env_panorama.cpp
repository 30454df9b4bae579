#include "rt/world/env_panorama.h"

#include <cmath>
#include <numbers>

#include "foundation/image/img.h"
#include "render/material/map.h"
#include "render/material/spectrum.h"
#include "render/scene/sky.h"
#include "rt/world/env_prefilter.h"

float env_radiance_scale(int32_t power) { return float(power) * 0.0093632955f * 2; }

void env_resample(const lvx_map_c& map, float scale, img_c& panorama) {
    constexpr double pi = std::numbers::pi;
    const int32_t w = panorama.w(), h = panorama.h();
    float* out = reinterpret_cast<float*>(panorama.buf());
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            float mean[3] = {};
            for (int32_t s = 0; s < 2; ++s) {
                for (int32_t q = 0; q < 4; ++q) {
                    const double theta = (r + (2 * s + 1) / 4.0) * pi / h;
                    const double phi = (c + (2 * q + 1) / 8.0) * 2 * pi / w;
                    const double d[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                         std::cos(theta)};
                    double uv[2];
                    direction_to_uv(uv, d, 0);
                    spectrum_t spectrum;
                    map.sample_spectrum(nullptr, nullptr, nullptr, uv, spectrum);
                    color3_t rgb;
                    spectrum_to_rgb(spectrum, rgb);
                    for (int k = 0; k < 3; ++k) mean[k] += rgb[k] * scale;
                }
            }
            for (int k = 0; k < 3; ++k) *out++ = mean[k] / 8;
        }
    }
}

bool env_cube_of_map(const lvx_map_c& map, float scale, int32_t n0, img_c& cube) {
    img_c panorama;
    if (n0 <= 0 || !panorama.create(4 * n0, 2 * n0, OZMSDK_IMG_FORMAT_RGB32F)) return false;
    env_resample(map, scale, panorama);
    // Every level down to 1 x 1, in the file's order.
    if (!cube.create(n0, n0, OZMSDK_IMG_FORMAT_RGB32F, 0, 32)) return false;
    float* level = reinterpret_cast<float*>(cube.buf());
    for (const env_level_t& l : env_levels(n0)) {
        env_prefilter_level(panorama, l.size, l.roughness, level);
        level += size_t(18) * size_t(l.size) * size_t(l.size);
    }
    return true;
}
