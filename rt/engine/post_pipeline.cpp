// One sub-frame of a real-time scene through the floating-point chain: the
// depth-and-normal pre-pass, occlusion, the colour pass and the helpers,
// the half-size chain, bloom, adaptation and the tonemap into the base.
#include "rt/engine/post_pipeline.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "rt/engine/ozm_engine.h"
#include "rt/engine/post_chain.h"
#include "rt/math/mat4.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"

bool engine_post_t::fit(hal_c& hal, int32_t width, int32_t height, int32_t sample_count, bool dx10) {
    // Shaders are built only on the first call after construction or forget. samples is fixed
    // then, so a later sample_count is ignored by both the shaders and the targets until forget
    // runs.
    if (!shaders_tried) {
        shaders_tried = true;
        samples = sample_count;
        engine_build_post_shaders(hal, samples, shaders);
    }
    // The screen format comes last: without it some shader was refused.
    return shaders.vf_screen >= 0 && targets.fit(hal, width, height, samples, dx10);
}

// Clears the shader ids and flags so that the next fit rebuilds everything.
void engine_post_t::forget() {
    shaders = engine_post_shaders_t{};
    shaders_tried = false;
    reported = false;
    targets.forget();
    ssao.forget();
}

namespace {

using post_clock = std::chrono::steady_clock;

float elapsed_ms(post_clock::time_point start) {
    return std::chrono::duration<float, std::milli>(post_clock::now() - start).count();
}

bool on(const pblock_c& block, int32_t value) { return block.get_int(value) != 0; }

// Binds a single colour target; the screen passes here give -1 for depth, while scene drawing
// gives t.depth.
void bind(hal_c& hal, int32_t target, int32_t depth) { hal.change_render_target(&target, 1, depth, nullptr); }

}  // namespace

// Every screen pass starts here: a full state reset, then the screen vertex format, the pass
// shader, and the hal's HUD scale and offset as the four-float scale constant.
void post_begin_pass(ozm_engine_c& engine, int32_t shader) {
    hal_c& hal = *engine.hal;
    engine.set_hud_projection_virtual();
    hal.reset(HAL_RESET_ALL);
    hal.pending_vertex_format = engine.post.shaders.vf_screen;
    hal.pending_shader = shader;
    const float scale[4] = {hal.hud_scale_x, hal.hud_scale_y, hal.hud_offset_x, hal.hud_offset_y};
    hal.set_shader_constant("scale", scale, sizeof scale);
}

// Commits the pending states and draws the three-vertex screen triangle, four floats per vertex,
// with no depth test and the given blend.
void post_draw_pass(ozm_engine_c& engine, int32_t blend) {
    hal_c& hal = *engine.hal;
    hal.pending_depth_state = hal.defaults.dep_no_test;
    hal.pending_blend_state = blend;
    hal.apply();
    hal.draw_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, post_screen_triangle, 3, 4 * sizeof(float));
}

namespace {

// source drawn into target through "ozm_overlay", scaled by factor.
void overlay_pass(ozm_engine_c& engine, int32_t target, int32_t source, float factor, int32_t sampler,
                  int32_t blend) {
    bind(*engine.hal, target, -1);
    post_begin_pass(engine, engine.post.shaders.overlay);
    engine.hal->set_shader_constant("factor", &factor, sizeof factor);
    engine.hal->set_texture("base", source, sampler);
    post_draw_pass(engine, blend);
}

// A one-direction blur: dx or dy is one texel of the level, and the result replaces the target.
void bloom_pass(ozm_engine_c& engine, int32_t target, int32_t source, float dx, float dy) {
    hal_c& hal = *engine.hal;
    bind(hal, target, -1);
    post_begin_pass(engine, engine.post.shaders.bloom);
    const float delta[2] = {dx, dy};
    hal.set_shader_constant("delta", delta, sizeof delta);
    hal.set_texture("base", source, hal.defaults.smp_linear_c);
    post_draw_pass(engine, hal.defaults.bnd_put);
}

}  // namespace

// When fit fails, nothing is drawn. The error is reported once, and a later success clears the
// flag so that a new failure is reported again.
bool ozm_engine_c::render_pipeline(ozm_scene_c& rendered, bool first) {
    const bool dx10 = params.hal == OZMSDK_HAL_DX10;
    const bool ssao = dx10 && on(rendered.spfx, SCENE_USE_SSAO);
    scene = &rendered;
    // Viewport sizes are clamped to 1 so that the targets and texel steps never see zero.
    const int32_t w = std::max(hal->viewport_width, 1), h = std::max(hal->viewport_height, 1);
    if (!post.fit(*hal, w, h, post_sample_count(dx10, params.msaa), dx10)) {
        // A missing screen format means the shaders failed; otherwise the targets did.
        if (!post.reported && console && post.shaders.vf_screen < 0)
            console->add_line(CONSOLE_ERROR, "Could not create the post-processing shaders: no scene is drawn");
        else if (!post.reported && console)
            console->add_line(CONSOLE_ERROR, "Could not create the %dx%d post-processing targets: no scene is drawn",
                              w, h);
        post.reported = true;
        return false;
    }
    post.reported = false;
    const engine_post_targets_t& t = post.targets;
    const hal_default_states_t& d = hal->defaults;

    hal->profile_mark("ozm::render_scene", 0, 0);
    const post_clock::time_point scene_start = post_clock::now();
    bind(*hal, t.hdr[0], t.depth);
    set_hud_projection_virtual();
    post_clock::time_point start = post_clock::now();
    // The pre-pass output left in hdr[0] is read as zpass by render_ssao1, so occlusion must run
    // before the colour pass overwrites it.
    rendered.draw(this, 1);
    hal->profile_mark("scn::draw_zpass", 1, elapsed_ms(start));
    bool occlusion = false;
    if (ssao) {
        start = post_clock::now();
        occlusion = render_ssao1(rendered);
        hal->profile_mark("ozm::render_ssao1", 1, elapsed_ms(start));
    }
    start = post_clock::now();
    rendered.draw(this, 0);
    hal->profile_mark("scn::draw_color", 1, elapsed_ms(start));
    // Only applied when render_ssao1 actually produced occlusion.
    if (occlusion) {
        start = post_clock::now();
        render_ssao2(rendered);
        hal->profile_mark("ozm::render_ssao2", 1, elapsed_ms(start));
    }
    hal->profile_mark("ozm::render_scene", 2, elapsed_ms(scene_start));
    start = post_clock::now();
    rendered.render_helper(this, int(clock.clk));  // the low 32 bits, as the SDK hands them out
    hal->profile_mark("scn::render_helper", 1, elapsed_ms(start));

    hal->profile_mark("ozm::downscale", 0, 0);
    start = post_clock::now();
    // Each level is drawn from the one above it, so a 1024 x 768 window fills levels 1 to 10.
    for (int32_t j = 1; j <= t.last; ++j) overlay_pass(*this, t.hdr[j], t.hdr[j - 1], 1, d.smp_linear_c, d.bnd_put);
    hal->profile_mark("ozm::downscale", 2, elapsed_ms(start));

    if (on(rendered.lens, SCENE_USE_BLOOM)) {
        hal->profile_mark("ozm::bloom", 0, 0);
        start = post_clock::now();
        const std::vector<post_level_t> levels = post_chain_levels(t.w, t.h);
        // Levels 2 to last - 1 are blurred across into blur[k] and then down back into hdr[k],
        // with one-texel steps taken from post_chain_levels.
        for (int32_t k = 2; k < t.last; ++k) {
            bloom_pass(*this, t.blur[k], t.hdr[k], 1.0f / float(levels[k].w), 0);
            bloom_pass(*this, t.hdr[k], t.blur[k], 0, 1.0f / float(levels[k].h));
        }
        const float bloom = float(rendered.lens.limited_int(SCENE_BLOOM));
        // These are added into hdr[0] after the downscale, so hdr[t.last], which adaptation reads,
        // carries no bloom. With Bloom 700, level 2 adds 0.04 and level 3 adds 0.08.
        for (int32_t k = 2; k < t.last; ++k)
            overlay_pass(*this, t.hdr[0], t.hdr[k], bloom_factor(bloom, k), d.smp_bilinr_c, d.bnd_add);
        hal->profile_mark("ozm::bloom", 2, elapsed_ms(start));
    }

    const bool adaptation = on(rendered.tonemapping, SCENE_USE_ADAPTATION);
    const int32_t iso = rendered.tonemapping.limited_int(SCENE_ISO);
    // Writes into t.ave from the last chain level, and the tonemap below then reads t.ave.
    if (adaptation) {
        hal->profile_mark("ozm::adaptation", 0, 0);
        start = post_clock::now();
        bind(*hal, t.ave, -1);
        post_begin_pass(*this, post.shaders.adaptation);
        const float gain = adaptation_gain(float(iso));
        const float delta =
            adaptation_delta(float(rendered.tonemapping.limited_int(SCENE_ADAPTATION)), clock.frame_time);
        hal->set_shader_constant("gain", &gain, sizeof gain);
        hal->set_shader_constant("delta", &delta, sizeof delta);
        hal->set_texture("base", t.hdr[t.last], d.smp_linear_c);
        post_draw_pass(*this, d.bnd_bnd);
        hal->profile_mark("ozm::adaptation", 2, elapsed_ms(start));
    }

    hal->profile_mark("ozm::tonemap", 0, 0);
    start = post_clock::now();
    const bool vignetting = on(rendered.lens, SCENE_USE_VIGNETTING);
    const post_tonemap_constants_t c =
        post_tonemap_constants(float(iso), float(rendered.tonemapping.limited_int(SCENE_BURN)),
                               float(rendered.tonemapping.limited_int(SCENE_GAMMA)),
                               float(rendered.lens.limited_int(SCENE_VIGNETTING)));
    bind(*hal, t.base, -1);
    // The shader permutation is chosen by the two flags, matching tonemap_shader_name.
    post_begin_pass(*this, post.shaders.tonemap[adaptation][vignetting]);
    if (vignetting) hal->set_shader_constant("halfhfov", &c.halfhfov, sizeof c.halfhfov);
    hal->set_shader_constant("gain", &c.gain, sizeof c.gain);
    hal->set_shader_constant("key", &c.key, sizeof c.key);
    hal->set_shader_constant("invgamma", &c.invgamma, sizeof c.invgamma);
    if (adaptation) hal->set_texture("ave", t.ave, d.smp_nearst_c);
    hal->set_texture("hdr", t.hdr[0], d.smp_nearst_c);
    // The first sub-frame replaces the base; later sub-frames add onto it.
    post_draw_pass(*this, first ? d.bnd_put : d.bnd_add);
    hal->profile_mark("ozm::tonemap", 2, elapsed_ms(start));
    return true;
}

// Returns false on a non-DX10 back end, on a failed fit (reported once), or on an mvp that cannot
// be inverted; render_pipeline then skips render_ssao2.
bool ozm_engine_c::render_ssao1(ozm_scene_c& rendered) {
    if (params.hal != OZMSDK_HAL_DX10) return false;
    const engine_post_targets_t& t = post.targets;
    engine_ssao_t& s = post.ssao;
    if (!s.fit(*hal, mt, t.w, t.h)) {
        if (!s.reported && console)
            console->add_line(CONSOLE_ERROR,
                              "Could not create the occlusion resources: the scene is drawn without occlusion");
        s.reported = true;
        return false;
    }
    s.reported = false;
    ozmsdk_mat4_c imvp;
    std::copy_n(mvp, 16, imvp.buf());
    if (!imvp.invert()) return false;
    const hal_default_states_t& d = hal->defaults;
    const float rad = ssao_radius(rendered.spfx.limited_int(SCENE_SSAO));

    bind(*hal, s.ssao_a, -1);
    post_begin_pass(*this, s.shader_occlusion);
    // The number of tile repeats across and down the window.
    const float ptrn[2] = {float(t.w) / ssao_tile_side, float(t.h) / ssao_tile_side};
    hal->set_shader_constant("ptrn", ptrn, sizeof ptrn);
    hal->set_shader_constant("imvp", imvp.buf(), 16 * sizeof(float));
    hal->set_shader_constant("mvp", mvp, sizeof mvp);
    hal->set_shader_constant("rad", &rad, sizeof rad);
    hal->set_shader_constant("refn", s.refn, sizeof s.refn);
    hal->set_texture("zpass", t.hdr[0], d.smp_nearst_c);
    hal->set_texture("depth", t.depth, d.smp_nearst_c);
    hal->set_texture("tile", s.tile, d.smp_nearst_w);
    post_draw_pass(*this, d.bnd_put);

    // The blur, across and then down.
    const struct {
        int32_t target, source;
        float dx, dy;
    } blurs[2] = {{s.ssao_b, s.ssao_a, 1.0f / float(t.w), 0}, {s.ssao_a, s.ssao_b, 0, 1.0f / float(t.h)}};
    for (const auto& b : blurs) {
        bind(*hal, b.target, -1);
        post_begin_pass(*this, s.shader_blur);
        const float delta[2] = {b.dx, b.dy};
        hal->set_shader_constant("delta", delta, sizeof delta);
        hal->set_shader_constant("rad", &rad, sizeof rad);
        hal->set_texture("zpass", t.hdr[0], d.smp_nearst_c);
        hal->set_texture("ssao", b.source, d.smp_nearst_c);
        post_draw_pass(*this, d.bnd_put);
    }
    // Rebinds the scene target with depth so that the colour pass draws into hdr[0] again.
    bind(*hal, t.hdr[0], t.depth);
    return true;
}

void ozm_engine_c::render_ssao2(ozm_scene_c& rendered) {
    const hal_default_states_t& d = hal->defaults;
    // With SCENE_PUT_SSAO set, the occlusion replaces hdr[0]; otherwise it multiplies into the
    // colour.
    overlay_pass(*this, post.targets.hdr[0], post.ssao.ssao_a, 1, d.smp_nearst_c,
                 on(rendered.spfx, SCENE_PUT_SSAO) ? d.bnd_put : d.bnd_mul);
}
