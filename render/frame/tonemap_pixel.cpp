/*
 * Turns each set's integer parameter blocks into float constants, then applies them to one linear
 * RGB pixel. prepare_set reads set s's tone, post and lens blocks into prepared[s]. map_pixel
 * reads only prepared[s], so a block change takes effect only after prepare_set. A pixel passes
 * through exposure with optional vignetting, the operator, highlight desaturation, gamma,
 * brightness, contrast, colour correction and a final clamp to [0, 1]. The faux-colour operator
 * and apply == false return early.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/frame/color_temperature.h"
#include "render/frame/tonemap.h"

namespace {

// Into [0, 1]; not-a-number, which out-of-range settings can produce, gives 0.
inline float unit_clamp(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Channel level gain, 1 + v/127.5 raised to 0.5 for negative v and 0.8 otherwise: v = 50 gives
// 1.392^0.8 ≈ 1.30, and v = 0 gives 1.
float level_factor(int32_t v) { return std::pow(1.0f + float(v) / 127.5f, v < 0 ? 0.5f : 0.8f); }

}  // namespace

void tonemap_c::prepare_set(TONEMAP_SET s) {
    const pblock_c& t = tone[s];
    const pblock_c& p = post[s];
    const pblock_c& l = lens[s];
    tonemap_constants_t& k = prepared[s];

    k.tone_operator = t.get_int(TONE_OPERATOR);
    k.kelvin = p.get_int(POST_KELVIN);
    k.density = p.get_int(POST_DENSITY);
    k.red = p.get_int(POST_RED);
    k.green = p.get_int(POST_GREEN);
    k.blue = p.get_int(POST_BLUE);
    k.saturation = p.get_int(POST_SATURATION);
    k.brightness = t.get_int(TONE_BRIGHTNESS);
    k.contrast = t.get_int(TONE_CONTRAST);
    // Settings are stored in hundredths: ISO 100 gives exposure 1, burn 75 gives 0.75 and gamma
    // 220 gives 2.2.
    k.exposure = float(t.get_int(TONE_ISO_FILM)) / 100.0f;
    k.burn = float(t.get_int(TONE_BURN)) / 100.0f;
    k.gamma = float(t.get_int(TONE_GAMMA)) / 100.0f;
    k.inv_gamma = 1.0f / k.gamma;

    k.vignetting = l.get_int(TONEMAP_LENS_VIGNETTING);
    // The strength is read as an angle of view in degrees, and k = (2 tan(angle/2))², so 54
    // degrees gives k ≈ 1.04.
    const float half_angle = float(k.vignetting) * 0.5f * std::numbers::pi_v<float> / 180.0f;
    const float span = 2.0f * std::tan(half_angle);
    k.vignetting_k = span * span;

    const float offset = float(k.brightness) / 255.0f;
    k.brightness_offset[0] = k.brightness_offset[1] = k.brightness_offset[2] = offset;
    // Contrast pivots on 0.5 with factor (1 + c/127.5)² for positive c and its fourth root for
    // negative c; c = 50 gives about 1.94.
    k.contrast_factor = std::pow(1.0f + float(k.contrast) / 127.5f, k.contrast < 0 ? 0.25f : 2.0f);
    k.level_factor[0] = level_factor(k.red);
    k.level_factor[1] = level_factor(k.green);
    k.level_factor[2] = level_factor(k.blue);
    // Saturation -100 gives factor 0, a full grey; positive values scale linearly, so 100 gives 2.
    k.saturation_factor = std::pow(1.0f + float(k.saturation) / 100.0f, k.saturation < 0 ? 0.5f : 1.0f);
    // Zeroed after vignetting_k is derived: map_pixel tests only vignetting, so the switch turns
    // fall-off off whatever the angle.
    if (l.get_int(TONEMAP_LENS_USE_VIGNETTING) == 0) k.vignetting = 0;

    // Density alone never switches correction on; when it is off, map_pixel skips saturation,
    // levels and tint entirely.
    k.color_correction = k.red != 0 || k.green != 0 || k.blue != 0 || k.saturation != 0 ||
                         k.kelvin != color_temperature_neutral;
    color_temperature_tint(k.kelvin, k.density, k.tint);
}

void tonemap_c::map_pixel(float c[3], TONEMAP_SET s, int32_t x, int32_t y, int32_t width, int32_t height,
                          bool apply) const {
    // Without apply every operator is skipped and each channel is only clamped, with not-a-number
    // becoming 0.
    if (!apply) {
        for (int i = 0; i < 3; ++i) c[i] = unit_clamp(c[i]);
        return;
    }
    const tonemap_constants_t& k = prepared[s];

    // Faux colour maps exposed luminance onto a blue-green-red ramp and skips every later step,
    // vignetting included; l = 0.25 gives (0, 0.5, 0.5).
    if (k.tone_operator == TONEMAP_FAUX_COLOR) {
        const float l = tonemap_luminance(c) * k.exposure;
        c[0] = unit_clamp(2.0f * l - 1.0f);
        c[1] = unit_clamp(1.0f - 2.0f * std::fabs(l - 0.5f));
        c[2] = unit_clamp(1.0f - 2.0f * l);
        return;
    }

    float e = k.exposure;
    if (k.vignetting != 0) {
        // cos^4 fall-off of a lens whose horizontal angle of view is the strength.
        const float dx = float(std::abs(x - width / 2));
        const float dy = float(std::abs(y - height / 2));
        const float w2 = float(width) * float(width);
        // Integer halving puts the centre at floor(W/2), floor(H/2), where f = 1. For a 100-wide
        // image at 54 degrees, dx = 50 gives f = 10000 / (2500·1.0385 + 10000) ≈ 0.794, so
        // exposure is multiplied by about 0.63.
        const float f = w2 / ((dx * dx + dy * dy) * k.vignetting_k + w2);
        e *= f * f;
    }

    // Negative channels are cut to 0 before the operator, so luminance and the later pow start
    // from non-negative values.
    for (int i = 0; i < 3; ++i) c[i] = std::max(c[i], 0.0f);

    if (k.tone_operator == TONEMAP_LINEAR) {
        for (int i = 0; i < 3; ++i) c[i] *= e;
    } else if (k.tone_operator == TONEMAP_BURN) {
        const float l = tonemap_luminance(c) * e;
        // With burn 1 the scale is just e, as in the linear operator; smaller burn compresses
        // bright pixels. Grey 0.5 at burn 0.75 gets scale 1.375/1.5, giving 0.4583.
        const float scale = e * (k.burn * l + 1.0f) / (l + 1.0f);
        for (int i = 0; i < 3; ++i) c[i] *= scale;
    }

    // Highlights lose their colour as they saturate.
    const float hi = std::max({c[0], c[1], c[2]});
    if (hi > 1e-6f) {
        const float lo = std::min({c[0], c[1], c[2]});
        // mid is the median channel. For (2, 0.5, 0): p = 1.25, q = max(1.5, 1.5)/2 = 0.75, and f
        // = 1 - 0.025·2·0.316 ≈ 0.984, which pulls every channel toward p. A grey has q = 0 and
        // stays unchanged.
        const float mid = std::max(std::min(c[0], c[1]), std::min(std::max(c[0], c[1]), c[2]));
        const float p = (hi + mid) * 0.5f;
        const float q = std::max(hi - mid, 0.75f * (hi - lo)) / hi;
        const float q2 = q * q;
        const float f = std::max(0.0f, 1.0f - 0.025f * hi * q2 * q2);
        for (int i = 0; i < 3; ++i) c[i] = (c[i] - p) * f + p;
    }

    // The gamma exponent is 1/gamma, so gamma 2 turns 0.25 into 0.5.
    for (int i = 0; i < 3; ++i) c[i] = std::pow(c[i], k.inv_gamma);
    if (k.brightness != 0)
        for (int i = 0; i < 3; ++i) c[i] += k.brightness_offset[i];
    // Brightness is added before contrast, so contrast also stretches the offset: 0.25 + 50/255,
    // then contrast 50, gives 0.395.
    if (k.contrast != 0)
        for (int i = 0; i < 3; ++i) c[i] = (c[i] - 0.5f) * k.contrast_factor + 0.5f;

    if (k.color_correction) {
        // d is the luminance before correction; the final rescale by d/l restores it after
        // saturation, levels and tint have changed the colour.
        const float d = tonemap_luminance(c);
        if (k.saturation != 0)
            for (int i = 0; i < 3; ++i) c[i] = (c[i] - d) * k.saturation_factor + d;
        if (k.red != 0) c[0] *= k.level_factor[0];
        if (k.green != 0) c[1] *= k.level_factor[1];
        if (k.blue != 0) c[2] *= k.level_factor[2];
        for (int i = 0; i < 3; ++i) c[i] *= k.tint[i];
        const float l = tonemap_luminance(c);
        // Near-black results skip the rescale, so there is no division by a tiny luminance.
        if (l > 1e-6f)
            for (int i = 0; i < 3; ++i) c[i] *= d / l;
    }

    for (int i = 0; i < 3; ++i) c[i] = unit_clamp(c[i]);
}
