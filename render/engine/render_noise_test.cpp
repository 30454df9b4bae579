// A render's error must look like noise: on an evenly lit wall, whose image
// is known, no column or row frequency may stand out of the error's
// spectrum, whichever kernel renders it on however many workers, and the
// error must shrink with a pixel's passes faster than it would with
// independent samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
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

namespace {

constexpr int32_t width = 256, height = resolution_min;
// Pixels this near the frame's edge miss what the filter spreads outside.
constexpr int32_t border = 2;

// A wall of the given albedo filling the view of a camera square in front of
// it, under radiance 1 from all around that the bidirectional kernel also
// samples as a light: every pixel shows albedo x the environment. The toon
// kernel sees it in the sun's light, the same in every pixel.
class lit_wall_c {
public:
    static constexpr double albedo = 0.5;

    lit_wall_c(RENDER_KERNEL_TYPE kernel, int32_t supersampling, int32_t workers)
        : kernel(kernel), host(engine, supersampling, FRAME_STORAGE_FULL) {
        scene.render_block.set_int(RENDER_KERNEL, kernel);
        scene.render_block.set_int(RENDER_CPU_THREADS, workers);
        scene.render_block.set_int(RENDER_USE_SEED, 1);
        scene.render_block.set_int(RENDER_SEED, 4711);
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

    // The frame after that many passes, as the output's pixels (each the
    // mean of its supersampled block) over the value every pixel should show:
    // for the toon kernel, the value its samples all bring, with its
    // noise-free shading the mean of every sample over the samples taken.
    std::vector<double> render(int32_t passes) {
        scene.kernels[kernel]->limit_passes(passes);
        engine.start("nopath", &trace, &host);
        EXPECT_TRUE(host.wait_until_idle());
        host.buffer.update_scale();
        spectrum_t one;
        std::fill(std::begin(one.v), std::end(one.v), 1.0);
        color3_t xyz;
        spectrum_to_xyz(one, xyz);
        double expected = albedo * xyz[1] * camera->weight.v[0];
        const int32_t s = host.buffer.supersampling();
        if (kernel == RENDER_KERNEL_TOON) {
            // The frame's scale is its pixels over its samples: its mean is
            // that of the samples.
            expected = 0;
            for (int32_t y = 0; y < height * s; ++y)
                for (int32_t x = 0; x < width * s; ++x)
                    expected += host.buffer.get_color(FRAME_CHANNEL_LAYER0, x, y)[1] / (double(width) * height * s * s);
        }
        std::vector<double> image(size_t(width) * height, 0.0);
        for (int32_t y = 0; y < height * s; ++y)
            for (int32_t x = 0; x < width * s; ++x) {
                double sum = 0;
                for (int32_t l = 0; l < frame_light_layers; ++l) sum += host.buffer.get_color(FRAME_CHANNEL(l), x, y)[1];
                image[size_t(y / s) * width + size_t(x / s)] += sum / (expected * s * s);
            }
        return image;
    }

private:
    RENDER_KERNEL_TYPE kernel;
    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    test_render_host_c host;
    const lvx_camera_photographic_c* camera = nullptr;
};

// How far the strongest frequency of a series stands above the mean of its
// spectrum, once a 15-tap moving average has taken the slow changes out.
double peak_over_mean(const std::vector<double>& series) {
    constexpr int32_t reach = 7;
    const auto n = int32_t(series.size());
    std::vector<double> high;
    for (int32_t i = reach; i < n - reach; ++i) {
        double sum = 0;
        for (int32_t j = i - reach; j <= i + reach; ++j) sum += series[size_t(j)];
        high.push_back(series[size_t(i)] - sum / (2 * reach + 1));
    }
    const auto m = int32_t(high.size());
    double peak = 0, total = 0;
    for (int32_t k = 1; k < m / 2; ++k) {
        double re = 0, im = 0;
        for (int32_t i = 0; i < m; ++i) {
            re += high[size_t(i)] * std::cos(2 * std::numbers::pi * k * i / m);
            im += high[size_t(i)] * std::sin(2 * std::numbers::pi * k * i / m);
        }
        peak = std::max(peak, re * re + im * im);
        total += re * re + im * im;
    }
    return total > 0 ? peak / (total / (m / 2 - 1)) : 0.0;  // a flat series has no peak
}

// The largest peak_over_mean of 2000 series of independent normal noise of
// that length: what noise without any pattern reaches at its worst.
double white_noise_bound(int32_t length) {
    std::mt19937 random(17);
    std::normal_distribution<double> normal;
    double bound = 0;
    std::vector<double> series(static_cast<size_t>(length));
    for (int32_t trial = 0; trial < 2000; ++trial) {
        for (double& v : series) v = normal(random);
        bound = std::max(bound, peak_over_mean(series));
    }
    return bound;
}

struct image_error_t {
    double mean = 0;       // of the pixels over the value expected
    double rms = 0;        // of the pixels' relative errors
    double rms_spread = 0;  // the relative standard error of rms as an estimate
    std::vector<double> columns, rows;  // means of the inner pixels
};

image_error_t measure(const std::vector<double>& image) {
    image_error_t e;
    e.columns.assign(width - 2 * border, 0.0);
    e.rows.assign(height - 2 * border, 0.0);
    const double count = double(width - 2 * border) * (height - 2 * border);
    // The filter spreads a sample over neighbouring pixels, so their errors
    // are not independent; 8 x 8 blocks are, nearly: the spread of the
    // blocks' mean squared errors gives that of the image's.
    constexpr int32_t block = 8, across = (width - 2 * border) / block, down = (height - 2 * border) / block;
    std::vector<double> blocks(size_t(across) * down, 0.0);
    for (int32_t y = border; y < height - border; ++y)
        for (int32_t x = border; x < width - border; ++x) {
            const double v = image[size_t(y) * width + size_t(x)];
            e.mean += v / count;
            e.rms += (v - 1) * (v - 1) / count;
            e.columns[size_t(x - border)] += v / (height - 2 * border);
            e.rows[size_t(y - border)] += v / (width - 2 * border);
            const int32_t bx = (x - border) / block, by = (y - border) / block;
            if (bx < across && by < down) blocks[size_t(by) * across + size_t(bx)] += (v - 1) * (v - 1) / (block * block);
        }
    e.rms = std::sqrt(e.rms);
    double sum = 0, squares = 0;
    for (const double b : blocks) {
        sum += b;
        squares += b * b;
    }
    const auto n = double(blocks.size());
    const double mean = sum / n, variance = (squares / n - mean * mean) * n / (n - 1);
    // The square root halves the relative error of the mean squared error.
    e.rms_spread = mean > 0 ? 0.5 * std::sqrt(variance / n) / mean : 0.0;
    return e;
}

// Several workers share a pass out in blocks of sample numbers, and a render
// stops wherever its limit falls: the pixels a part of a pass reaches must
// be scattered without a pattern too, which the toon kernel's image, whose
// only error is how many samples each pixel took, shows starkly.
TEST(RenderNoise, an_evenly_lit_wall_shows_noise_without_stripes) {
    struct case_t {
        RENDER_KERNEL_TYPE kernel;
        int32_t workers, supersampling;
    } cases[] = {{RENDER_KERNEL_BIDIRECTIONAL, 1, 1},
                 {RENDER_KERNEL_BIDIRECTIONAL, 1, 2},
                 {RENDER_KERNEL_BIDIRECTIONAL, 4, 2},
                 {RENDER_KERNEL_TOON, 1, 1},
                 {RENDER_KERNEL_TOON, 1, 2},
                 {RENDER_KERNEL_TOON, 4, 1},
                 {RENDER_KERNEL_TOON, 4, 2}};
    const double column_bound = white_noise_bound(width - 2 * border);
    const double row_bound = white_noise_bound(height - 2 * border);
    image_error_t one_sample;  // of one pass on one worker without supersampling: one sample a pixel
    for (const case_t& c : cases) {
        lit_wall_c wall(c.kernel, c.supersampling, c.workers);
        for (const int32_t passes : {1, 8}) {
            const image_error_t e = measure(wall.render(passes));
            const std::string what = std::string(c.kernel == RENDER_KERNEL_TOON ? "toon" : "bidirectional") + ", " +
                                     std::to_string(c.workers) + " workers, " + std::to_string(passes) +
                                     " passes, supersampling " + std::to_string(c.supersampling);
            EXPECT_NEAR(e.mean, 1.0, 0.02) << what;
            // One worker takes whole passes, each pixel the same count of
            // samples, which leaves the toon kernel no error to look at.
            if (c.kernel == RENDER_KERNEL_TOON && c.workers == 1) {
                EXPECT_LT(e.rms, 1e-5) << what;
                continue;
            }
            EXPECT_LT(peak_over_mean(e.columns), column_bound) << what << ": a column frequency stands out";
            EXPECT_LT(peak_over_mean(e.rows), row_bound) << what << ": a row frequency stands out";
            // Blocks of sample numbers end anywhere within a pass: the
            // pixels' counts differ by chance.
            if (c.workers > 1) continue;
            if (one_sample.rms == 0) {
                one_sample = e;
                ASSERT_GT(one_sample.rms, 0.0);
                continue;
            }
            // Independent samples would leave the error of one over the
            // square root of their number: this ratio would be 1, within
            // the noise of the two estimates (four standard errors leave
            // a chance of 3e-5 to fall outside).
            const double samples = passes * c.supersampling * c.supersampling;
            const double ratio = e.rms * std::sqrt(samples) / one_sample.rms;
            const double noise = 4 * std::hypot(e.rms_spread, one_sample.rms_spread);
            if (passes == 1) {
                // A pass gives each pixel one point of its sequences: the
                // supersampled pixels' are as good as independent samples.
                EXPECT_LT(ratio, 1 + noise) << what << ": " << ratio << " x independent samples' error";
            } else {
                // Several passes stratify every dimension of each pixel:
                // better than independent samples beyond their noise.
                EXPECT_LT(ratio, 1 - noise) << what << ": " << ratio << " x independent samples' error";
            }
        }
    }
}

}  // namespace
