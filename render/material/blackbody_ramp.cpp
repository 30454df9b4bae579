/*
 * Turns temperatures into display colours through blackbody_spectrum, spectrum_to_xyz and
 * xyz_to_srgb, painting one column per temperature; blackbody_ramp_tga draws a 256 x 1 ramp, then
 * packs its single row into TGA run-length packets.
 */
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
        // Integer division floors: with width 256, column 128 gets 1000 + 1152000 / 255 = 5517 K,
        // and a one-column image gets 1000 K alone.
        const int32_t kelvin = w > 1 ? 1000 + 9000 * k / (w - 1) : 1000;
        spectrum_t spectrum;
        blackbody_spectrum(spectrum, kelvin);
        color3_t xyz, srgb;
        spectrum_to_xyz(spectrum, xyz);
        xyz_to_srgb(srgb, xyz);
        const float largest = std::max({srgb[0], srgb[1], srgb[2]});
        uint8_t pixel[3] = {0, 0, 0};
        // Dividing by the largest channel brings it to 1; when no channel is positive the loop
        // never runs and the pixel stays black.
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

std::vector<uint8_t> blackbody_ramp_tga() {
    constexpr int32_t width = 256;
    img_c ramp;
    ramp.create(width, 1, OZMSDK_IMG_FORMAT_RGB8);
    draw_blackbody_ramp(ramp);
    // Type 10 (run-length true colour), 256 x 1, 24 bits, top row first.
    std::vector<uint8_t> out{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width & 0xFF), uint8_t(width >> 8), 1, 0, 24,
                             0x20};
    auto same = [&](int32_t a, int32_t b) { return std::equal(ramp.pixel_at(a, 0), ramp.pixel_at(a, 0) + 3, ramp.pixel_at(b, 0)); };
    auto pixel = [&](int32_t x) {
        const uint8_t* p = ramp.pixel_at(x, 0);
        out.insert(out.end(), {p[2], p[1], p[0]});  // blue, green, red
    };
    for (int32_t x = 0; x < width;) {
        int32_t run = 1;
        while (x + run < width && run < 128 && same(x, x + run)) ++run;
        if (run > 1) {
            out.push_back(uint8_t(0x80 | (run - 1)));
            pixel(x);
            x += run;
            continue;
        }
        // Raw pixels up to the next run of two alike.
        int32_t raw = 1;
        while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1))) ++raw;
        out.push_back(uint8_t(raw - 1));
        for (int32_t k = 0; k < raw; ++k) pixel(x + k);
        x += raw;
    }
    return out;
}
