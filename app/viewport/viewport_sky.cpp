/*
 * Fills the sky dome's vertex grid and its strip's indices into buffers the caller sizes by the
 * header's constants. viewport_sky_dome walks polar rows and azimuth columns, writing each point
 * on the sphere followed by the sky's radiance in that direction as a display colour;
 * viewport_sky_strip pairs each row's vertices with the next row's.
 */
#include "app/viewport/viewport_sky.h"

#include <cmath>

#include "render/material/color.h"
#include "render/material/spectrum.h"
#include "render/scene/sky.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// Brings the dome's radiance into the swatch range of the display gamma.
constexpr float radiance_scale = 1.0f / 450.0f;

}  // namespace

void viewport_sky_dome(const lvx_sky_c& sky, float* vertices) {
    // 40 steps, so j = 40 reaches polar pi and k = 40 reaches azimuth 2 pi, which repeats column
    // 0.
    constexpr int32_t steps = viewport_sky_side - 1;
    for (int32_t j = 0; j < viewport_sky_side; ++j) {
        const double polar = j * pi / steps;
        for (int32_t k = 0; k < viewport_sky_side; ++k) {
            const double azimuth = k * 2 * pi / steps;
            const float p[3] = {float(std::cos(azimuth) * std::sin(polar)), float(std::sin(azimuth) * std::sin(polar)),
                                float(std::cos(polar))};
            float* out = vertices + (j * viewport_sky_side + k) * viewport_sky_floats_per_vertex;
            for (int i = 0; i < 3; ++i) out[i] = viewport_sky_radius * p[i];
            const double length = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
            // p is unit length only up to float rounding; dividing by its length in double gives
            // the sky a unit direction.
            const double dir[3] = {p[0] / length, p[1] / length, p[2] / length};
            spectrum_t radiance;
            sky.radiance(dir, radiance);
            color3_t rgb;
            spectrum_to_rgb(radiance, rgb);
            for (float& c : rgb.v) c *= radiance_scale;
            encode_display_gamma(rgb);
            for (int i = 0; i < 3; ++i) out[3 + i] = rgb[i];
        }
    }
}

int32_t viewport_sky_strip(uint16_t* indices) {
    int32_t n = 0;
    for (int32_t j = 0; j + 1 < viewport_sky_side; ++j) {
        for (int32_t k = 0; k + 1 < viewport_sky_side; ++k) {
            // The largest index is 40 x 41 + 39 = 1679, well within uint16_t.
            indices[n++] = uint16_t(j * viewport_sky_side + k);
            indices[n++] = uint16_t((j + 1) * viewport_sky_side + k);
        }
    }
    return n;
}
