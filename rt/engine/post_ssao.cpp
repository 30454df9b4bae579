/*
 * Builds the occlusion resources owned by engine_ssao_t: a tile texture filled on the CPU, the
 * reflection directions, two render targets and two shaders. fit runs the three builders in that
 * order and stops at the first false, so targets are not requested after a failed tile. Each
 * builder remembers what it made or was refused. Once the resources are settled, repeated fits
 * make no HAL calls. forget returns everything to the default state.
 */
#include "rt/engine/post_ssao.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/image/img.h"
#include "render/engine/halton.h"
#include "render/engine/warp.h"
#include "rt/engine/post_texts.h"
#include "rt/hal/hal.h"
#include "rt/math/mersenne.h"

void ssao_build_tile(mersenne_c& mt, uint8_t tile[ssao_tile_side * ssao_tile_side * 3]) {
    constexpr int32_t pixels = ssao_tile_side * ssao_tile_side;
    std::fill(tile, tile + 3 * pixels, uint8_t(0));
    radical_inverse_t axes[3];
    for (int32_t a = 0; a < 3; ++a) radical_inverse_init(axes[a], 2 + a);  // bases 5, 7, 11
    uint64_t index = 0;
    for (int32_t n = 0; n < pixels; ++n) {
        double p[3];
        // This is rejection sampling. The index is shared across pixels and only moves forward, so
        // each accepted point is the next Halton point inside the ball. A rejected point is never
        // tried again.
        do {
            for (int32_t a = 0; a < 3; ++a) p[a] = 2 * radical_inverse_next(axes[a], index) - 1;
            ++index;
        } while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1);
        uint8_t* pixel = nullptr;
        // Random pixels are drawn until an empty one turns up. A pixel counts as empty when its
        // three bytes sum to zero, which is why the tile is zeroed first.
        for (;;) {
            const int32_t column = int32_t(ssao_tile_side * mt.rand());
            const int32_t row = int32_t(ssao_tile_side * mt.rand());
            // Skips a draw whose scaled value reaches 16, which would index past the tile.
            if (column >= ssao_tile_side || row >= ssao_tile_side) continue;
            pixel = tile + 3 * (row * ssao_tile_side + column);
            if (pixel[0] + pixel[1] + pixel[2] == 0) break;
        }
        // Maps -1..1 to 0..255 and truncates, for example 0.5 gives 191.25 and then 191.
        for (int32_t a = 0; a < 3; ++a) pixel[a] = uint8_t(std::clamp((p[a] + 1) * 127.5, 0.0, 255.0));
    }
}

void ssao_reflections(float refn[ssao_samples][4]) {
    radical_inverse_t r5, r7;
    radical_inverse_init(r5, 2);
    radical_inverse_init(r7, 3);
    for (int32_t j = 0; j < ssao_samples; ++j) {
        double d[3];
        // The same index j feeds both sequences, so direction j pairs the j-th values of the two
        // bases.
        sample_uniform_sphere(radical_inverse_next(r5, uint64_t(j)), radical_inverse_next(r7, uint64_t(j)), d);
        for (int32_t a = 0; a < 3; ++a) refn[j][a] = float(d[a]);
        refn[j][3] = 0;
    }
}

// The radius is linear in the setting: 100 gives 0.4096 and 2000 gives 8.192.
float ssao_radius(int32_t setting) { return float(setting) * 8192.0f / 2000000.0f; }

bool engine_ssao_t::fit(hal_c& hal, mersenne_c& mt, int32_t width, int32_t height) {
    return build_tile(hal, mt) && build_targets(hal, width, height) && build_shaders(hal);
}

bool engine_ssao_t::build_tile(hal_c& hal, mersenne_c& mt) {
    // An existing tile is checked before tile_tried, so a success stays a success. A failed
    // attempt returns false without asking the HAL again until forget.
    if (tile >= 0) return true;
    if (tile_tried) return false;
    tile_tried = true;
    img_c image(ssao_tile_side, ssao_tile_side, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    ssao_build_tile(mt, image.buf());
    // The directions are plain data made next to the tile, so refn is filled whenever build_tile
    // has succeeded.
    ssao_reflections(refn);
    tile = hal.create_texture(&image, 0);
    return tile >= 0;
}

bool engine_ssao_t::build_targets(hal_c& hal, int32_t width, int32_t height) {
    if (ssao_a >= 0 && ssao_b >= 0 && w == width && h == height) return true;
    if (refused_w == width && refused_h == height) return false;
    const auto release = [&] {
        for (int32_t* target : {&ssao_a, &ssao_b}) {
            if (*target >= 0) hal.del_texture(*target);
            *target = -1;
        }
    };
    // The old targets are deleted before new ones are requested, so after a size change nothing of
    // the old size survives, even when the new request fails.
    release();
    w = width;
    h = height;
    ssao_a = hal.add_render_target(w, h, ssao_target_format, 1, 0);
    // ssao_b is only requested when ssao_a exists. If ssao_b is refused, ssao_a is deleted by the
    // release that follows.
    if (ssao_a >= 0) ssao_b = hal.add_render_target(w, h, ssao_target_format, 1, 0);
    if (ssao_b >= 0) return true;
    release();
    refused_w = width;
    refused_h = height;
    return false;
}

bool engine_ssao_t::build_shaders(hal_c& hal) {
    // The blur shader is only built after the occlusion shader succeeded, so shader_blur >= 0
    // means both exist.
    if (shaders_tried) return shader_blur >= 0;
    shaders_tried = true;
    const std::string occlusion_header = "#define SAMPLES " + std::to_string(ssao_samples) + "\n" + post_header;
    shader_occlusion = hal.add_shader("ozm_ssao1", post_vertex, nullptr, post_ssao1_pixel, occlusion_header.c_str());
    if (shader_occlusion < 0) return false;
    const std::string blur_header = std::string("#define N_THRESHOLD\t0.1f\n") + post_header;
    shader_blur = hal.add_shader("ozm_ssao2", post_vertex, nullptr, post_ssao2_pixel, blur_header.c_str());
    return shader_blur >= 0;
}

// Assigns a default-constructed value. This resets the handles to -1 and clears every refusal
// without any HAL call.
void engine_ssao_t::forget() { *this = engine_ssao_t{}; }
