#pragma once
// Test support: an evenly lit wall whose image is known, rendered through
// the engine and a test host, and the error of its images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/material/map.h"
#include "render/material/submap_testing.h"
#include "render/scene/custom_spectrum_testing.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"

namespace lit_wall {

constexpr int32_t width = 256, height = resolution_min;

// A wall of the given albedo filling the view of a camera square in front of
// it, under radiance 1 from all around that the bidirectional kernel also
// samples as a light: every pixel shows albedo x the environment. The toon
// kernel sees it in the sun's light, the same in every pixel. Renders are
// keyed by the seed, or by the clock without one.
class lit_wall_c {
public:
    static constexpr double albedo = 0.5;

    lit_wall_c(RENDER_KERNEL_TYPE kernel, int32_t supersampling, int32_t workers,
               std::optional<int32_t> seed = 4711)
        : kernel(kernel), host(engine, supersampling, FRAME_STORAGE_FULL) {
        scene.render_block.set_int(RENDER_KERNEL, kernel);
        scene.render_block.set_int(RENDER_CPU_THREADS, workers);
        set_seed(seed);
        auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
        resolution->res_block.set_int(RESOLUTION_WIDTH, width);
        resolution->res_block.set_int(RESOLUTION_HEIGHT, height);
        scene.sky_block.set_int(SCENE_SKY_USE, 0);
        lvx_frame_c& frame = *scene.add_frame();
        const double at[3] = {0, -2, 0}, target[3] = {0, 0, 0};
        sample_camera(frame, at, target);
        camera = static_cast<const lvx_camera_photographic_c*>(frame.cameras[0]);

        material_c* material = scene.get_material("Wall");
        material->add_layer_by_name("basic");
        set_flat(colour_row(material->layer(0)->blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0), albedo);
        sample_mesh_t wall;
        const double a[3] = {-50, 0, -50}, b[3] = {50, 0, -50}, c[3] = {50, 0, 50}, d[3] = {-50, 0, 50};
        wall.quad(a, b, c, d);  // facing the camera
        wall.add_to(*sample_object(frame, "Wall"), material);

        pblock_c& environment = scene.environment_block;
        environment.set_int(MAPPING_USE, 1);
        environment.set_float(MAPPING_POWER, 0.5f);  // the escape's 2 x "Power" scale is 1
        environment.set_int(MAPPING_IBL, 1);
        set_flat(colour_row(environment, MAPPING_COLOR), 1.0);
        auto& map = *static_cast<lvx_map_c*>(environment.custom_data(MAPPING_MAP));
        map.factor_block.set_int(MAP_ACTIVE, 1);
        map.submap = std::make_unique<test_submap_c>(test_submap_c::constant(1.0f));

        scene.kernels[RENDER_KERNEL_TOON]->settings.set_int(TOON_KERNEL_OUTLINE, 0);
        const double sun[3] = {0.3, -1, 0.5}, length = std::sqrt(0.09 + 1 + 0.25);
        for (int i = 0; i < 3; ++i) scene.atmosphere.sun_dir[i] = sun[i] / length;
    }

    // The seed of the renders that follow (none: the clock).
    void set_seed(std::optional<int32_t> seed) {
        scene.render_block.set_int(RENDER_USE_SEED, seed ? 1 : 0);
        scene.render_block.set_int(RENDER_SEED, seed.value_or(0));
    }

    // The frame after that many passes more than it held (when the host
    // keeps it; a pass begun counts whole, the pixels it left short are
    // brought level first), as image() gives it.
    std::vector<double> render(int32_t passes) {
        const uint64_t held = host.keep_frame ? (host.buffer.total_samples() + pass_samples() - 1) / pass_samples() : 0;
        scene.kernels[kernel]->limit_passes(static_cast<int32_t>(held) + passes);
        host.sample_limit = 0;
        return run();
    }
    // The same, stopped after exactly that many samples, anywhere in a pass.
    std::vector<double> render_samples(uint64_t samples) {
        scene.kernels[kernel]->clear_limits();
        host.sample_limit = samples;
        return run();
    }

    // The frame as the output's pixels (each the mean of its supersampled
    // block) over the value every pixel should show: for the toon kernel,
    // the value its samples all bring, which its noise-free shading makes
    // the mean over the frame.
    std::vector<double> image() {
        host.buffer.update_scale();
        spectrum_t one;
        std::fill(std::begin(one.v), std::end(one.v), 1.0);
        color3_t xyz;
        spectrum_to_xyz(one, xyz);
        double expected = albedo * xyz[1] * camera->weight.v[0];
        const int32_t s = host.buffer.supersampling();
        if (kernel == RENDER_KERNEL_TOON) {
            expected = 0;
            for (int32_t y = 0; y < height * s; ++y)
                for (int32_t x = 0; x < width * s; ++x)
                    expected += host.buffer.get_color(FRAME_CHANNEL_LAYER0, x, y)[1] / (double(width) * height * s * s);
        }
        std::vector<double> out(size_t(width) * height, 0.0);
        for (int32_t y = 0; y < height * s; ++y)
            for (int32_t x = 0; x < width * s; ++x) {
                double sum = 0;
                for (int32_t l = 0; l < frame_light_layers; ++l) sum += host.buffer.get_color(FRAME_CHANNEL(l), x, y)[1];
                out[size_t(y / s) * width + size_t(x / s)] += sum / (expected * s * s);
            }
        return out;
    }

    test_render_host_c& render_host() { return host; }
    // Stored pixels of the frame: the samples of one pass.
    uint64_t pass_samples() const {
        return uint64_t(width) * height * uint64_t(host.supersampling) * uint64_t(host.supersampling);
    }

private:
    std::vector<double> run() {
        engine.start("nopath", &trace, &host);
        EXPECT_TRUE(host.wait_until_idle());
        return image();
    }

    RENDER_KERNEL_TYPE kernel;
    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    test_render_host_c host;
    const lvx_camera_photographic_c* camera = nullptr;
};

struct image_error_t {
    double mean = 0;  // of the pixels over the value expected
    double rms = 0;   // of the pixels' relative errors
    // How far another render's estimates may lie by chance: the standard
    // error of rms² as an estimate of the pixels' expected squared error,
    // and the relative standard error of rms.
    double rms2_spread = 0;
    double rms_spread = 0;
    std::vector<double> columns, rows;  // means of the pixels
    // The frame's edge: the mean of its outermost rows and columns, and of
    // its four corner pixels, each with its standard error.
    double edge = 0, edge_spread = 0;
    double corners = 0, corners_spread = 0;
};

inline image_error_t measure(const std::vector<double>& image) {
    image_error_t e;
    e.columns.assign(width, 0.0);
    e.rows.assign(height, 0.0);
    const double count = double(width) * height;
    // The filter spreads a sample over neighbouring pixels, so their errors
    // are not independent; 8 x 8 blocks are, nearly: the spread of the
    // blocks' mean squared errors gives that of the image's.
    constexpr int32_t block = 8, across = width / block, down = height / block;
    std::vector<double> blocks(size_t(across) * down, 0.0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double v = image[size_t(y) * width + size_t(x)];
            e.mean += v / count;
            e.rms += (v - 1) * (v - 1) / count;
            e.columns[size_t(x)] += v / height;
            e.rows[size_t(y)] += v / width;
            blocks[size_t(y / block) * across + size_t(x / block)] += (v - 1) * (v - 1) / (block * block);
        }
    e.rms = std::sqrt(e.rms);
    double sum = 0, squares = 0;
    for (const double b : blocks) {
        sum += b;
        squares += b * b;
    }
    const auto n = double(blocks.size());
    const double mean = sum / n, variance = (squares / n - mean * mean) * n / (n - 1);
    e.rms2_spread = std::sqrt(variance / n);
    // The square root halves the relative error of the mean squared error.
    e.rms_spread = mean > 0 ? 0.5 * e.rms2_spread / mean : 0.0;

    // The edge once round, in runs of 8 pixels, whose means are nearly
    // independent: their spread gives the edge mean's.
    std::vector<double> ring;
    for (int32_t x = 0; x < width; ++x) ring.push_back(image[size_t(x)]);
    for (int32_t y = 1; y < height; ++y) ring.push_back(image[size_t(y) * width + width - 1]);
    for (int32_t x = width - 2; x >= 0; --x) ring.push_back(image[size_t(height - 1) * width + size_t(x)]);
    for (int32_t y = height - 2; y > 0; --y) ring.push_back(image[size_t(y) * width]);
    std::vector<double> runs(ring.size() / block, 0.0);
    for (size_t i = 0; i < ring.size(); ++i) {
        e.edge += ring[i] / double(ring.size());
        if (i / block < runs.size()) runs[i / block] += ring[i] / block;
    }
    double run_squares = 0;
    for (const double r : runs) run_squares += (r - e.edge) * (r - e.edge);
    e.edge_spread = std::sqrt(run_squares / double(runs.size() - 1) / double(runs.size()));
    // The corners are far apart: four pixels of the image's error each.
    for (const size_t i : {size_t(0), size_t(width - 1), size_t(height - 1) * width, size_t(height) * width - 1})
        e.corners += image[i] / 4;
    e.corners_spread = e.rms / 2;
    return e;
}

}  // namespace lit_wall
