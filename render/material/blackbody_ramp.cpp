#include "render/material/blackbody_ramp.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/img.h"
#include "render/material/blackbody.h"
#include "render/material/color.h"
#include "render/material/spectrum.h"

void draw_blackbody_ramp(img_c& image) {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buf()) return;
    const int32_t w = image.w();
    for (int32_t k = 0; k < w; ++k) {
        const int32_t kelvin = w > 1 ? 1000 + 9000 * k / (w - 1) : 1000;
        spectrum_t spectrum;
        blackbody_spectrum(spectrum, kelvin);
        color3_t xyz, srgb;
        spectrum_to_xyz(spectrum, xyz);
        xyz_to_srgb(srgb, xyz);
        const float largest = std::max({srgb[0], srgb[1], srgb[2]});
        uint8_t pixel[3] = {0, 0, 0};
        for (int c = 0; c < 3 && largest > 0; ++c) {
            const float v = std::clamp(srgb[c] / largest, 0.0f, 1.0f);
            pixel[c] = uint8_t(std::pow(v, 1 / 2.2f) * 255);
        }
        for (int32_t y = 0; y < image.h(); ++y) {
            uint8_t* out = image.pixel_at(k, y);
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
        }
    }
}
