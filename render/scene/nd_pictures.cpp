/*
 * Draws the index editor's two pictures into RGB8 images, and returns with the image untouched for
 * any other format, a missing buffer or a size too small. The strip sets one grey per column over
 * the full height. The plot is drawn at double size and then shrunk back.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/image/img.h"
#include "render/material/optics.h"
#include "render/scene/nd.h"

void lvx_nd_c::draw_fresnel_strip(img_c& image) const {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buf() || image.w() < 2) return;
    const int32_t w = image.w();
    const bool curve = custom();
    for (int32_t i = 0; i < w; ++i) {
        // For 188 columns, column 94 gives x = 0.503 and grey int(128.2) = 128, the ramp drawn
        // when the curve is off.
        const double x = double(i) / (w - 1);
        const double c = std::cos(std::numbers::pi / 2 * x);
        double v = x;
        if (curve) fresnel_curve(v, cutoff(), bending(), c);
        const auto grey = uint8_t(std::clamp(v, 0.0, 1.0) * 255);
        for (int32_t y = 0; y < image.h(); ++y) {
            uint8_t* pixel = image.pixel_at(i, y);
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
}

void lvx_nd_c::draw_reflectance_plot(img_c& image, const rgb8_t& curve) const {
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buf() || image.w() < 1 || image.h() < 2) return;
    const int32_t w = image.w(), h = image.h();
    const double n = index();
    const rgb8_t under{uint8_t(curve.r >> 2), uint8_t(curve.g >> 2), uint8_t(curve.b >> 2)};
    const rgb8_t background{16, 16, 16};
    image.fill(&background);
    image.resize(2 * w, 2 * h);
    const int32_t pw = 2 * w, ph = 2 * h;
    auto put = [&](int32_t x, int32_t y, const rgb8_t& color) {
        if (x < 0 || y < 0 || x >= pw || y >= ph) return;
        uint8_t* pixel = image.buf() + (size_t(y) * size_t(pw) + size_t(x)) * 3;
        pixel[0] = color.r;
        pixel[1] = color.g;
        pixel[2] = color.b;
    };
    int32_t prev = 16;
    for (int32_t i = -1; i < pw; ++i) {
        // Pass -1 computes column 0 only to seed prev, and put clips its writes. The cosine falls
        // linearly from 1 to 0.
        const double x = double(std::max(i, 0)) / (pw - 1);
        double r = 0;
        bool total = false;
        fresnel_dielectric(r, false, n, 1 - x, total);
        // Row 0 is R = 1 and row ph - 3 is R = 0, leaving room below for the line's row + 1. Index
        // 1.51 has R ≈ 0.041 head-on, giving int(0.959 * 89) = 85.
        const auto y = int32_t((1 - std::clamp(r, 0.0, 1.0)) * (ph - 3));
        if (i == -1) prev = y;
        const int32_t lo = std::max(prev, y), hi = std::min(prev, y);
        for (int32_t column : {i, i - 1})
            for (int32_t row = lo; row < ph; ++row) put(column, row, under);
        // Joining prev to y keeps steep stretches unbroken, and the fill is drawn first so the
        // curve covers it.
        for (int32_t row = hi; row <= lo; ++row) {
            put(i, row, curve);
            put(i - 1, row, curve);
            put(i - 1, row + 1, curve);
            put(i, row + 1, curve);
        }
        prev = hi + 1;
    }
    image.resize(w, h);
}
