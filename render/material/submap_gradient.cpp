/*
 * Builds the gradient's "control" block (type, exponent, midpoint) and its "colors" block (swap
 * and two spectra), listening to every value. Evaluate reads both blocks on each call. It takes
 * u's fraction within the tile and maps it to a blend weight g by the chosen type. The midpoint
 * splits the tile into two parts, each stretched over one half of g's range. It then mixes the two
 * colours by g, exchanging them when Swap is on.
 */
#include "render/material/submap_gradient.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/img_format.h"
#include "render/material/procedural.h"
#include "render/scene/custom_spectrum.h"

lvx_submap_gradient_c::lvx_submap_gradient_c() {
    pnotifier_c* listener = this;
    blocks[SUBMAP_BLOCK_KIND].create(
        "control", "Gradient control", this,
        {PBLOCK_TAG_BEGIN,
         GRADIENT_TYPE_VALUE, "Type", "Type of interpolation", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "Linear interpolation", "Sigmoid interpolation", "Clamp function",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         GRADIENT_EXPONENT, "Exponent", "Sigmoidal exponent", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2.0, PBLOCK_TAG_RANGE, 1.0, 10.0, PBLOCK_TAG_STEP, 0.1,
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         GRADIENT_MIDPOINT, "Midpoint", "Midpoint position", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 50, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    blocks[SUBMAP_BLOCK_KIND + 1].create(
        "colors", "Color mixing", this,
        {PBLOCK_TAG_BEGIN,
         GRADIENT_SWAP, "Swap", "Swap", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         GRADIENT_COLOR1, "Color1", "Color 1", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_DARK_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         GRADIENT_COLOR2, "Color2", "Color 2", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_LIGHT_PLAIN, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

int32_t lvx_submap_gradient_c::get_format() const { return OZMSDK_IMG_FORMAT_R32F; }

float gradient_sigmoid(float t, float exponent) {
    // Using k = 2^(e-1) makes both branches give 0.5 at t = 0.5. For e = 2, k is 2, so t = 0.25
    // gives 2 * 0.0625 = 0.125, and t = 0.75 gives 0.875 by the mirror.
    const float k = std::pow(2.0f, exponent - 1);
    return t < 0.5f ? k * std::pow(t, exponent) : 1 - k * std::pow(1 - t, exponent);
}

void lvx_submap_gradient_c::evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t*, const double uv[2],
                                     color3_t& out, bool) const {
    const pblock_c& control = blocks[SUBMAP_BLOCK_KIND];
    const pblock_c& colors = blocks[SUBMAP_BLOCK_KIND + 1];
    // Kept inside 0..100: a midpoint from a file far outside would overflow
    // the arithmetic below.
    const int32_t m = control.limited_int(GRADIENT_MIDPOINT);
    const float x = float(tile_fraction(uv[0]));
    // The side is decided on whole percent, truncated. With m = 30, x = 0.299 gives 29 and counts
    // as below.
    const bool below = int32_t(100 * x) < m;
    // A and b are the widths in percent of the parts left and right of the midpoint. Each is kept
    // at 1 or more, so a midpoint of 0 or 100 never divides by zero.
    const float a = float(std::max(m, 1)), b = float(std::max(100 - m, 1));
    float g;
    switch (control.get_int(GRADIENT_TYPE_VALUE)) {
    // Both branches give 0.5 at x = m/100. With m = 20, x = 0.1 gives 0.1 * 50 / 20 = 0.25, and x
    // = 0.6 gives 1 - 0.4 * 50 / 80 = 0.75. With m = 0 nothing is below, so x = 0 gives 1 - 50/100
    // = 0.5.
    case GRADIENT_LINEAR: g = below ? x * 50 / a : 1 - (1 - x) * 50 / b; break;
    case GRADIENT_SIGMOID: {
        // Kept to 1..10: an exponent of 0 or below from a file makes the
        // blend infinite.
        const float e = control.limited_float(GRADIENT_EXPONENT);
        // Each argument runs from 0 to 1 across its part, so each half covers 0..0.5 or 0.5..1.
        // With m = 50 and e = 2, x = 0.125 gives a sigmoid of 0.25, which is 0.125, and g =
        // 0.0625.
        g = below ? 0.5f * gradient_sigmoid(100 * x / a, e) : 1 - 0.5f * gradient_sigmoid((1 - x) * 100 / b, e);
        break;
    }
    // G = 1 left of the midpoint gives the second colour, as the tests show with Color2 white.
    // From the midpoint on, g = 0 gives the first colour.
    case GRADIENT_CLAMP: g = below ? 1.0f : 0.0f; break;
    // A type outside the three known ones ramps plainly with u.
    default: g = x; break;
    }
    const bool swap = colors.get_int(GRADIENT_SWAP) != 0;
    out = mix_colors(submap_color(colors, swap ? GRADIENT_COLOR2 : GRADIENT_COLOR1),
                     submap_color(colors, swap ? GRADIENT_COLOR1 : GRADIENT_COLOR2), g);
}
