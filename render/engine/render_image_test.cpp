// Scene files on disk become image files: the sample scenes rendered on one
// worker with a fixed seed, developed and written as PNGs, and compared with
// the references kept in testdata/images. LVX_WRITE_REFERENCE_IMAGES=1 writes
// the references anew (the bidirectional one converged, with many passes).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/image/img.h"
#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/frame/develop.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/image_difference.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

const std::filesystem::path data_dir = lvx_test_data_dir;
const bool write_references = std::getenv("LVX_WRITE_REFERENCE_IMAGES") != nullptr;

// At a few passes every pixel still shows how many samples fell into it, and
// the smallest difference in rounding between platforms moves samples to a
// neighbour; images are therefore compared by block means, which keep every
// shape of the picture but not that noise.

// Loads a kept sample scene, renders it with the kernel for a number of
// passes, develops channel 0 and writes it as <name>.png in the working
// folder; the image read back from that file lands in out.
void render_to_png(const char* scene_name, RENDER_KERNEL_TYPE kernel, int32_t width, int32_t height, int32_t passes,
                   const char* png_name, img_c& out, int32_t workers = 1) {
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    trace_lines_c trace;
    const std::string file = std::string(scene_name) + "/" + scene_name + ".lvx";
    ASSERT_TRUE(scene.load((data_dir / "scenes" / file).string().c_str(), &trace)) << trace.text();

    scene.render_block.set_int(RENDER_KERNEL, kernel);
    scene.render_block.set_int(RENDER_CPU_THREADS, workers);
    scene.render_block.set_int(RENDER_USE_SEED, 1);
    scene.render_block.set_int(RENDER_SEED, 12345);
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    resolution->res_block.set_int(RESOLUTION_WIDTH, width);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, height);
    scene.kernels[kernel]->limit_passes(passes);

    test_render_host_c host(engine);
    engine.start("nopath", &trace, &host);
    ASSERT_TRUE(host.wait_until_idle(write_references ? std::chrono::minutes(30) : hang_guard_left())) << trace.text();
    ASSERT_EQ(host.buffer.width(), width);
    ASSERT_EQ(host.buffer.height(), height);
    EXPECT_GE(host.buffer.total_samples(), uint64_t(passes) * width * height);
    for (int32_t layer = 0; layer < frame_light_layers; ++layer) {
        const frame_channel_c* channel = host.buffer.channel(FRAME_CHANNEL(FRAME_CHANNEL_LAYER0 + layer));
        if (!channel) continue;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (float v : channel->get(x, y).v) ASSERT_TRUE(std::isfinite(v)) << scene_name << " layer " << layer;
    }

    img_c image(width, height, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    develop_settings_t settings;
    settings.tonemap = &scene.tonemap;
    settings.light_layers = scene.kernels[kernel]->has_light_layers();
    ASSERT_TRUE(develop_frame(settings, host.buffer, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
    ASSERT_TRUE(image.swap(0, 2));  // developed 8-bit pixels are blue first; the PNG is red first
    const std::filesystem::path written = std::filesystem::current_path() / png_name;
    ASSERT_TRUE(image.save(written.string().c_str(), 0));
    ASSERT_TRUE(out.load(written.string().c_str()));
    ASSERT_EQ(out.w(), width);
    ASSERT_EQ(out.h(), height);
}

// The spread of the green component over the image.
int green_range(const img_c& image) {
    int lowest = 255, highest = 0;
    for (int32_t y = 0; y < image.h(); ++y) {
        for (int32_t x = 0; x < image.w(); ++x) {
            const uint8_t* p = image.pixel_at(x, y);
            lowest = std::min<int>(lowest, p[1]);
            highest = std::max<int>(highest, p[1]);
        }
    }
    return highest - lowest;
}

// The image against the reference of that name (written from the image
// first when asked), by the means over blocks of block x block pixels.
void expect_reference(const char* name, const img_c& image, int32_t block, double mean, double largest) {
    const std::filesystem::path reference = data_dir / "images" / name;
    if (write_references) {
        ASSERT_TRUE(image.save(reference.string().c_str(), 0));
    }
    img_c expected;
    ASSERT_TRUE(expected.load(reference.string().c_str()));
    ASSERT_EQ(expected.w(), image.w());
    ASSERT_EQ(expected.h(), image.h());
    const image_difference_t d = block_mean_difference(image, expected, block);
    EXPECT_LT(d.mean, mean) << name;
    EXPECT_LT(d.largest, largest) << name;
}

TEST(render_image, sample_scene_through_the_toon_kernel_to_a_png) {
    // The smallest height a resolution row allows.
    constexpr int32_t width = 192, height = 128;
    img_c image;
    render_to_png("outdoor", RENDER_KERNEL_TOON, width, height, 8, "outdoor_toon.png", image);
    if (HasFatalFailure()) return;
    EXPECT_GT(green_range(image), 64) << "the image is blank";

    expect_reference("outdoor_toon.png", image, 4, 2.0, 24.0);
}

TEST(render_image, every_sample_scene_renders_unbiased_to_a_png) {
    for (const char* name : {"room", "outdoor", "glass"}) {
        SCOPED_TRACE(name);
        img_c image;
        render_to_png(name, RENDER_KERNEL_BIDIRECTIONAL, 128, 128, 1, (std::string(name) + "_unbiased.png").c_str(),
                      image);
        if (HasFatalFailure()) return;
        EXPECT_GT(green_range(image), 32) << "the image is blank";
    }
}

// A short render of the room (one pass) lies within its noise of the
// converged one: the mean over 16 x 16 blocks carries no visible bias. One
// pass keeps the blocks' means within 0.6 of the reference's (3.7 at the
// most); a light-tracing strategy left out of the other strategies' weights
// moves them by 4.5 on the mean.
TEST(render_image, short_unbiased_render_matches_the_converged_reference) {
    constexpr int32_t side = 128;
    img_c image;
    // The reference takes every processor; the check one worker.
    if (write_references)
        render_to_png("room", RENDER_KERNEL_BIDIRECTIONAL, side, side, 1024, "room_unbiased.png", image, 64);
    else
        render_to_png("room", RENDER_KERNEL_BIDIRECTIONAL, side, side, 1, "room_short.png", image);
    if (HasFatalFailure()) return;
    expect_reference("room_unbiased.png", image, 16, 1.5, 8.0);
}

}  // namespace
