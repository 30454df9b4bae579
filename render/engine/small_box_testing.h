#pragma once
// Test support: the Cornell box rendered through the engine into a frame of
// 32 x 32 pixels, small enough for the sanitizers, with the depth channel,
// which each sample takes from its camera ray alone: where a pixel's
// samples fall (its own sequence under the render's key, indexed by its
// count) fixes it, whatever the light did. The box's edges make that depth
// differ from one place in a pixel to the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/frame/frame.h"
#include "render/scene/sample_scenes_testing.h"

class small_box_c {
public:
    static constexpr int32_t side = 32;

    // Renders are keyed by the seed, or by the clock without one.
    small_box_c(RENDER_KERNEL_TYPE kernel, int32_t supersampling, int32_t workers,
                std::optional<int32_t> seed = 31)
        : host(engine, supersampling, FRAME_STORAGE_FULL) {
        build_cornell_scene(scene);
        set_seeded_bidirectional_render(scene, 128, workers, seed.value_or(0));
        scene.render_block.set_int(RENDER_USE_SEED, seed ? 1 : 0);
        scene.render_block.set_int(RENDER_KERNEL, kernel);
        scene.kernels[kernel]->clear_limits();
        // The box's back wall is 5 m from the eye: the channel spans 10 m.
        scene.render_block.set_int(RENDER_DEPTH, 1);
        scene.render_block.set_float(RENDER_D_NEAR, 0.0f);
        scene.render_block.set_float(RENDER_D_FAR, 1000.0f);
        host.frame_side = side;
    }

    // Exactly that many samples more when the host keeps its frame.
    void render_samples(uint64_t samples) {
        host.sample_limit = samples;
        engine.start("nopath", &trace, &host);
        EXPECT_TRUE(host.wait_until_idle());
    }
    uint64_t pass_samples() const { return uint64_t(side) * side * uint64_t(host.supersampling * host.supersampling); }
    test_render_host_c& render_host() { return host; }
    lvx_scene_c& render_scene() { return scene; }

private:
    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    test_render_host_c host;
};

// The depth channel's sums, stored pixel after stored pixel.
inline std::vector<float> depth_sums(const frame_c& frame) {
    std::vector<float> sums;
    const frame_channel_c* depth = frame.channel(FRAME_CHANNEL_DEPTH);
    if (!depth) return sums;
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) sums.push_back(depth->get_scalar(x, y));
    return sums;
}

// Stored pixels whose depth sums differ (-1 when the frames differ in size).
inline int64_t depth_sums_apart(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return -1;
    int64_t apart = 0;
    for (size_t i = 0; i < a.size(); ++i) apart += a[i] != b[i];
    return apart;
}
