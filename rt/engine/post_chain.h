#pragma once
// The post pipeline's sizes and constants: the chain of half-size levels
// from the window down to 1 x 1, the bloom composite factors, the tonemap
// and adaptation constants from the scene's settings, and the tonemap
// permutations.

#include <cstdint>
#include <string>
#include <vector>

// Levels of the chain: level 0 the window, each next one halved per side
// (at least 1) until 1 x 1, which is the last level; at most 32 levels.
struct post_level_t {
    int32_t w, h;
};
constexpr int32_t post_levels_max = 32;
std::vector<post_level_t> post_chain_levels(int32_t w, int32_t h);

// The sample count of the scene targets: 2 x msaa (at least 1) on
// Direct3D 10, 1 on every other back end.
int32_t post_sample_count(bool dx10, int32_t msaa);

// The composite factor of bloom level k (2 .. last - 1): (Bloom / 3500)^2,
// doubled for every level after the second.
float bloom_factor(float bloom, int32_t level);

// The tonemap pass' constants from the "tonemapping" and "lens" values
// (named apart from the renderer's own tonemap constants, which link into
// the same programs).
struct post_tonemap_constants_t {
    float gain;      // ISO / 100
    float key;       // Burn / 100
    float invgamma;  // 100 / Gamma
    float halfhfov;  // (2 tan(Vignetting / 2))^2, Vignetting in degrees
};
post_tonemap_constants_t post_tonemap_constants(float iso, float burn, float gamma, float vignetting_degrees);

// The adaptation pass: the exposure gain ISO / 250 and the share of the new
// exposure per sub-frame, Adaptation x frame time / 10 within 0..1.
float adaptation_gain(float iso);
float adaptation_delta(float adaptation, float frame_time);

// "ozm_tonemap_AV" and its defines: ADAPTATION with A, VIGNETTING with V,
// and always the sample count.
std::string tonemap_shader_name(bool adaptation, bool vignetting);
std::string tonemap_defines(bool adaptation, bool vignetting, int32_t samples);
