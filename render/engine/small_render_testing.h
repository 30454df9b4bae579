#pragma once
// Test support: a scene file rendered small and repeatably (one worker, a
// fixed seed, a few passes of the toon kernel or, where colours matter, the
// bidirectional one) and developed into an 8-bit picture, for comparing two
// scenes that should look the same.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/image/img.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/frame/develop.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/trace_lines.h"

// 192 x 128: the smallest height a resolution row allows.
inline void small_render_file(const std::string& scene_path, img_c& image, int32_t passes = 4,
                              RENDER_KERNEL_TYPE kernel = RENDER_KERNEL_TOON) {
    constexpr int32_t width = 192, height = 128;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    trace_lines_c trace;
    ASSERT_TRUE(scene.load(scene_path.c_str(), &trace)) << trace.text();
    ASSERT_EQ(trace.warning_count, 0) << trace.text();
    scene.render_block.set_int(RENDER_KERNEL, kernel);
    scene.render_block.set_int(RENDER_CPU_THREADS, 1);
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    scene.render_block.set_int(RENDER_USE_SEED, 1);
    scene.render_block.set_int(RENDER_SEED, 12345);
    resolution->res_block.set_int(RESOLUTION_WIDTH, width);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, height);
    scene.kernels[kernel]->limit_passes(passes);
    test_render_host_c host(engine);
    engine.start("nopath", &trace, &host);
    ASSERT_TRUE(host.wait_until_idle()) << trace.text();
    ASSERT_EQ(host.buffer.width(), width);
    image.create(width, height, OZMSDK_IMG_FORMAT_RGB8);
    develop_settings_t settings;
    settings.tonemap = &scene.tonemap;
    settings.light_layers = scene.kernels[kernel]->has_light_layers();
    ASSERT_TRUE(develop_frame(settings, host.buffer, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
}
