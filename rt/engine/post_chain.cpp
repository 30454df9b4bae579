/*
 * Computes the post pipeline's sizes and constants, plus the tonemap shader names and defines.
 * Each is a pure function of its arguments, used by render_pipeline and its passes.
 */
#include "rt/engine/post_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Level 0 is clamped to at least 1 x 1. Halving stops at 1 x 1 or at post_levels_max levels, so
// for example 5 x 3 gives 5 x 3, 2 x 1 and 1 x 1.
std::vector<post_level_t> post_chain_levels(int32_t w, int32_t h) {
    std::vector<post_level_t> levels{{std::max(w, 1), std::max(h, 1)}};
    while ((levels.back().w > 1 || levels.back().h > 1) && int32_t(levels.size()) < post_levels_max) {
        const post_level_t& p = levels.back();
        levels.push_back({std::max(p.w / 2, 1), std::max(p.h / 2, 1)});
    }
    return levels;
}

int32_t post_sample_count(bool dx10, int32_t msaa) { return dx10 ? std::max(2 * msaa, 1) : 1; }

float bloom_factor(float bloom, int32_t level) {
    const float s = bloom / 3500.0f;
    // ldexp(1, level - 2) is 2^(level - 2): level 2 gets s², level 4 gets 4s², and levels below 2
    // would get fractions.
    return s * s * std::ldexp(1.0f, level - 2);
}

post_tonemap_constants_t post_tonemap_constants(float iso, float burn, float gamma, float vignetting_degrees) {
    // Half the vignetting angle, converted from degrees to radians.
    const float t = 2 * std::tan(vignetting_degrees * 0.5f * 3.14159265358979f / 180.0f);
    return {iso / 100, burn / 100, 100 / gamma, t * t};
}

float adaptation_gain(float iso) { return iso / 250; }

float adaptation_delta(float adaptation, float frame_time) {
    // For example, Adaptation 20 with frame time 0.1 gives 0.2; negative results clamp to 0 and
    // results above 1 clamp to 1.
    return std::clamp(adaptation * frame_time / 10, 0.0f, 1.0f);
}

std::string tonemap_shader_name(bool adaptation, bool vignetting) {
    char name[32];
    std::snprintf(name, sizeof(name), "ozm_tonemap_%d%d", int(adaptation), int(vignetting));
    return name;
}

std::string tonemap_defines(bool adaptation, bool vignetting, int32_t samples) {
    std::string text;
    if (adaptation) text += "#define ADAPTATION\n";
    if (vignetting) text += "#define VIGNETTING\n";
    text += "#define MSAA_COUNT " + std::to_string(samples) + "\n";
    return text;
}
