// A scene file on disk becomes an image file: the sample scene rendered by
// the toon kernel on one worker with a fixed seed, developed and written as
// a PNG, then compared with the reference kept in testdata/images.
// LVX_WRITE_REFERENCE_IMAGES=1 writes the reference anew.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "testing/trace_lines.h"

namespace {

const std::filesystem::path data_dir = LVX_TEST_DATA_DIR;

// At a few passes every pixel still shows how many samples fell into it, and
// the smallest difference in rounding between platforms moves samples to a
// neighbour; the comparison is therefore made on 4 x 4 block means, which
// keep every shape of the picture but not that noise.
constexpr int32_t block = 4;

struct image_difference_t {
    double mean = 0;     // over all block components, 0..255
    double largest = 0;  // the largest block component difference
};

double block_mean(const img_c& image, int32_t bx, int32_t by, int c) {
    int32_t sum = 0;
    for (int32_t y = by * block; y < (by + 1) * block; ++y)
        for (int32_t x = bx * block; x < (bx + 1) * block; ++x) sum += image.pixel_at(x, y)[c];
    return double(sum) / (block * block);
}

image_difference_t compare(const img_c& a, const img_c& b) {
    image_difference_t d;
    double total = 0;
    int32_t count = 0;
    for (int32_t by = 0; by < a.h() / block; ++by) {
        for (int32_t bx = 0; bx < a.w() / block; ++bx) {
            for (int c = 0; c < 3; ++c) {
                const double diff = std::abs(block_mean(a, bx, by, c) - block_mean(b, bx, by, c));
                total += diff;
                d.largest = std::max(d.largest, diff);
                ++count;
            }
        }
    }
    d.mean = total / count;
    return d;
}

TEST(render_image, sample_scene_through_the_toon_kernel_to_a_png) {
    // The smallest height a resolution row allows.
    constexpr int32_t width = 192, height = 128;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    trace_lines_c trace;
    ASSERT_TRUE(scene.load((data_dir / "scenes/outdoor/outdoor.lvx").string().c_str(), &trace)) << trace.text();

    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    scene.render_block.set_int(RENDER_CPU_THREADS, 1);
    scene.render_block.set_int(RENDER_USE_SEED, 1);
    scene.render_block.set_int(RENDER_SEED, 12345);
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    resolution->res_block.set_int(RESOLUTION_WIDTH, width);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, height);
    scene.kernels[RENDER_KERNEL_TOON]->limit_passes(8);

    test_render_host_c host(engine);
    engine.start("nopath", &trace, &host);
    ASSERT_TRUE(host.wait_until_idle()) << trace.text();
    ASSERT_EQ(host.buffer.width(), width);
    ASSERT_EQ(host.buffer.height(), height);
    EXPECT_GE(host.buffer.total_samples(), uint64_t{8} * width * height);

    img_c image(width, height, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    develop_settings_t settings;
    settings.tonemap = &scene.tonemap;
    ASSERT_TRUE(develop_frame(settings, host.buffer, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN));
    const std::filesystem::path written = std::filesystem::current_path() / "outdoor_toon.png";
    ASSERT_TRUE(image.save(written.string().c_str(), 0));

    img_c read_back;
    ASSERT_TRUE(read_back.load(written.string().c_str()));
    ASSERT_EQ(read_back.w(), width);
    ASSERT_EQ(read_back.h(), height);
    int lowest = 255, highest = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = read_back.pixel_at(x, y);
            lowest = std::min<int>(lowest, p[1]);
            highest = std::max<int>(highest, p[1]);
        }
    }
    EXPECT_GT(highest - lowest, 64) << "the image is blank";

    const std::filesystem::path reference = data_dir / "images/outdoor_toon.png";
    if (std::getenv("LVX_WRITE_REFERENCE_IMAGES")) std::filesystem::copy_file(
        written, reference, std::filesystem::copy_options::overwrite_existing);
    img_c expected;
    ASSERT_TRUE(expected.load(reference.string().c_str()));
    ASSERT_EQ(expected.w(), width);
    ASSERT_EQ(expected.h(), height);
    const image_difference_t d = compare(read_back, expected);
    EXPECT_LT(d.mean, 2.0);
    EXPECT_LT(d.largest, 24.0);
}

}  // namespace
