#pragma once
// The post pipeline's shaders: overlay, bloom, adaptation, the four
// tonemap permutations and the full-screen vertex format.

#include <cstdint>

class hal_c;

struct engine_post_shaders_t {
    int32_t adaptation = -1, overlay = -1, bloom = -1;
    int32_t tonemap[2][2] = {{-1, -1}, {-1, -1}};  // [adaptation][vignetting]
    int32_t vf_screen = -1;                        // position and texture coordinate, 2 floats each
};

// Builds them in the order "ozm_adaptation", "ozm_overlay", "ozm_bloom",
// the tonemaps with A = 0, 1 and inside V = 0, 1 (for `samples` samples),
// then the vertex format against ozm_tonemap_00; false at the first
// failure.
bool engine_build_post_shaders(hal_c& hal, int32_t samples, engine_post_shaders_t& set);
