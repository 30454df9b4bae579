/*
 * Helpers shared by the procedural submaps: wrapping a coordinate into its tile, reading a colour
 * row from a parameter block, and blending two colours linearly.
 */
#include "render/material/procedural.h"

#include <cmath>

#include "render/scene/custom_spectrum.h"

double tile_fraction(double u) {
    const double f = u - std::floor(u);
    // For example, -0.25 gives 0.75. An infinite or NaN u makes f NaN.
    return std::isfinite(f) ? f : 0.0;
}

color3_t submap_color(const pblock_c& block, int32_t i) {
    const pvalue_c* value = block.value(i);
    if (!value || value->custom != &custom_spectrum || !value->custom_data) return {{0, 0, 0}};
    const auto* color = static_cast<const spectrum_value_t*>(value->custom_data);
    if (color->mode == SPECTRUM_MODE_PLAIN_RGB) return color->plain_rgb();
    // The packed colour holds red in the low byte, green in the next byte and blue in bits 16..23.
    return {{float(color->rgb & 0xff) / 255, float((color->rgb >> 8) & 0xff) / 255,
             float((color->rgb >> 16) & 0xff) / 255}};
}

color3_t mix_colors(const color3_t& a, const color3_t& b, float t) {
    return {{a[0] * (1 - t) + b[0] * t, a[1] * (1 - t) + b[1] * t, a[2] * (1 - t) + b[2] * t}};
}
