#pragma once
// What the engine's post pipeline keeps between sub-frames: its shaders
// (built once per engine), its targets fitted to the window, the occlusion
// resources, and the full-screen triangle every pass draws. The passes
// themselves are the engine's render_pipeline, render_ssao1 and
// render_ssao2.

#include <cstdint>

#include "rt/engine/post_shaders.h"
#include "rt/engine/post_ssao.h"
#include "rt/engine/post_targets.h"

class ozm_engine_c;

// One triangle over the 1024 x 768 virtual screen, as x, y, u, v: texture
// coordinates 0..1 across the screen plus half a texel of a 1024 x 768
// image.
constexpr float post_screen_triangle[12] = {
    0,    0,    1.0f / 2048,     1.0f / 1536,  //
    2048, 0,    2 + 1.0f / 2048, 1.0f / 1536,  //
    0,    1536, 1.0f / 2048,     2 + 1.0f / 1536,
};

struct engine_post_t {
    engine_post_shaders_t shaders;
    bool shaders_tried = false;  // a refused shader is not compiled again every sub-frame
    int32_t samples = 0;         // of the scene targets, fixed with the shaders
    engine_post_targets_t targets;
    engine_ssao_t ssao;
    bool reported = false;  // the engine has said that the pipeline cannot run

    // The shaders on the first call and the targets for a w x h window;
    // false when either is missing, so the sub-frame draws nothing.
    bool fit(hal_c& hal, int32_t width, int32_t height, int32_t sample_count, bool dx10);
    // Forgets every handle of a device that is gone.
    void forget();
};

// A full-screen pass into the bound target: the virtual projection, every
// cached state reset, the screen format, the shader and its "scale"; the
// caller then sets the pass' constants and textures and draws it with its
// blend (no depth test).
void post_begin_pass(ozm_engine_c& engine, int32_t shader);
void post_draw_pass(ozm_engine_c& engine, int32_t blend);
