/*
 * Holds the colour model shared by the RGB picker: a fixed two-column palette, a 256-step hue
 * ramp, conversions between 8-bit RGB and HSV built on that ramp, the hue of a screen direction,
 * and the palette hit test. rgb_to_hsv inverts hsv_to_rgb by searching the ramp rather than by a
 * formula.
 */
#include "render/editors/rgb_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// Two columns of 14 colours: bright hues then light greys, and dark hues then dark greys down to
// black.
const rgb_t rgb_palette[RGB_PALETTE_COLUMNS][RGB_PALETTE_ROWS] = {
    {{240, 16, 16}, {240, 240, 16}, {16, 240, 16}, {16, 240, 240}, {16, 16, 240}, {240, 16, 240}, {240, 240, 240},
     {224, 224, 224}, {208, 208, 208}, {192, 192, 192}, {176, 176, 176}, {160, 160, 160}, {144, 144, 144},
     {128, 128, 128}},
    {{128, 8, 8}, {128, 128, 8}, {8, 128, 8}, {8, 128, 128}, {8, 8, 128}, {128, 8, 128}, {112, 112, 112}, {96, 96, 96},
     {80, 80, 80}, {64, 64, 64}, {48, 48, 48}, {32, 32, 32}, {16, 16, 16}, {0, 0, 0}},
};

namespace {

int32_t byte(int32_t v) { return std::clamp(v, 0, 255); }

// Scales the largest channel up to 255; black comes back unchanged. Hue 43 gives raw {126, 129,
// 0}, which becomes {249, 255, 0}.
rgb_t normalised(rgb_t c) {
    const int32_t m = std::max({c.r, c.g, c.b});
    if (m <= 0) return c;
    return {c.r * 255 / m, c.g * 255 / m, c.b * 255 / m};
}

}  // namespace

rgb_t hue_ramp_raw(int32_t hue) {
    // d runs from 0 to 765, through red, green and blue in thirds.
    const int32_t d = 3 * hue;
    if (d < 256) return {255 - d, d, 0};
    if (d < 512) return {0, 511 - d, d - 256};
    return {d - 512, 0, 767 - d};
}

rgb_t hue_ramp(int32_t hue) { return normalised(hue_ramp_raw(hue)); }

rgb_t hsv_to_rgb(hsv_t hsv) {
    const int32_t h = byte(hsv.h), s = byte(hsv.s), v = byte(hsv.v);
    const rgb_t c = hue_ramp(h);
    // Blends white with the ramp by s, then scales by v, with integer division at each step.
    auto channel = [s, v](int32_t ramp) { return (255 * (255 - s) + ramp * s) / 255 * v / 255; };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

hsv_t rgb_to_hsv(rgb_t rgb) {
    const int32_t r = byte(rgb.r), g = byte(rgb.g), b = byte(rgb.b);
    const int32_t high = std::max({r, g, b}), low = std::min({r, g, b});
    const int32_t diff = high - low;
    rgb_t n{0, 0, 0};
    if (diff != 0) n = {(r - low) * 255 / diff, (g - low) * 255 / diff, (b - low) * 255 / diff};
    // The ramp entry nearest by largest channel difference wins, and strict < keeps the first on
    // ties. A grey gives n = 0, so every entry is 255 away and hue 0 results.
    int32_t hue = 0, best = 1000;
    for (int32_t i = 0; i < 256; ++i) {
        const rgb_t c = hue_ramp(i);
        const int32_t distance = std::max({std::abs(c.r - n.r), std::abs(c.g - n.g), std::abs(c.b - n.b)});
        if (distance < best) {
            best = distance;
            hue = i;
        }
    }
    return {hue, high > 0 ? diff * 255 / high : 0, high};
}

int32_t hue_of_direction(float dx, float dy) {
    constexpr float pi = std::numbers::pi_v<float>;
    float angle;
    if (dx == 0)
        angle = dy >= 0 ? pi / 2 : 3 * pi / 2;
    else if (dy == 0)
        angle = dx >= 0 ? 0.0f : pi;
    else
        angle = std::atan2(dy, dx);
    if (angle < 0) angle += 2 * pi;
    // The & 0xFF wraps an angle that rounds to 256 back to hue 0.
    return int32_t(angle * 256 / (2 * pi)) & 0xFF;
}

bool rgb_palette_cell(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    // Truncating towards zero: the margins above and left fall into cell 0.
    column = (x - 2) / 24;
    row = (y - 8) / 24;
    return column >= 0 && row >= 0 && column < RGB_PALETTE_COLUMNS && row < RGB_PALETTE_ROWS;
}
