/*
 * Compiles the post pipeline's shaders through the HAL and writes each handle into the caller's
 * set, stopping at the first negative handle. The vertex format comes last because it is made
 * against the first tonemap shader.
 */
#include "rt/engine/post_shaders.h"

#include <string>

#include "rt/engine/post_chain.h"
#include "rt/engine/post_texts.h"
#include "rt/hal/hal.h"

bool engine_build_post_shaders(hal_c& hal, int32_t samples, engine_post_shaders_t& set) {
    struct pass_t {
        int32_t& handle;
        const char *name, *pixel;
    };
    // Each entry holds a reference into set, so the assignment in the loop writes the set's field
    // directly.
    const pass_t passes[] = {{set.adaptation, "ozm_adaptation", post_adaptation_pixel},
                             {set.overlay, "ozm_overlay", post_overlay_pixel},
                             {set.bloom, "ozm_bloom", post_bloom_pixel}};
    for (const pass_t& p : passes)
        if ((p.handle = hal.add_shader(p.name, post_vertex, nullptr, p.pixel, post_header)) < 0) return false;
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t v = 0; v < 2; ++v) {
            // Each permutation gets the defines for adaptation a, vignetting v and the sample
            // count, placed in front of the shared header.
            const std::string header = tonemap_defines(a, v, samples) + post_header;
            set.tonemap[a][v] = hal.add_shader(tonemap_shader_name(a, v).c_str(), post_vertex, nullptr,
                                               post_tonemap_pixel, header.c_str());
            if (set.tonemap[a][v] < 0) return false;
        }
    const ozmsdk_format_desc_t screen[] = {{0, 1, 0, 2}, {0, 2, 0, 2}};
    set.vf_screen = hal.add_vertex_format(screen, 2, set.tonemap[0][0]);
    return set.vf_screen >= 0;
}
