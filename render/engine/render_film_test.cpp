// Light brought to the film is divided by what brought it, at any stop
// within a pass: the camera subpaths' by what each pixel received, the
// light subpaths' by the frame's mean samples per pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/lit_wall_testing.h"
#include "render/engine/render_host_testing.h"
#include "render/material/spectrum.h"
#include "render/scene/camera.h"
#include "render/scene/custom_spectrum_testing.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"

namespace {

// The Cornell box, where light subpaths bring much of the light (the lamp
// faces the floor, the camera sees the lit ceiling's glow through them),
// rendered small by two workers into the program's compact frame.
class cornell_film_c {
public:
    explicit cornell_film_c(int32_t supersampling) : host(engine, supersampling, FRAME_STORAGE_COMPACT) {
        build_cornell_scene(scene);
        set_seeded_bidirectional_render(scene, side, 2, 31);
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->clear_limits();
    }

    // Every stored pixel's luminance over all light layers after exactly
    // that many samples, and its own samples.
    void render(uint64_t samples) {
        host.sample_limit = samples;
        engine.start("nopath", &trace, &host);
        ASSERT_TRUE(host.wait_until_idle());
        const frame_c& frame = host.buffer;
        host.buffer.update_scale();
        luminance.assign(size_t(frame.width()) * frame.height(), 0.0);
        counts.assign(luminance.size(), 0);
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                const size_t i = size_t(y) * frame.width() + x;
                for (int32_t l = 0; l < frame_light_layers; ++l)
                    luminance[i] += frame.get_color(FRAME_CHANNEL(l), x, y)[1];
                counts[i] = frame.pixel_samples(x, y);
            }
    }
    uint64_t pass() const { return uint64_t(side) * side * host.supersampling * host.supersampling; }

    static constexpr int32_t side = 128;
    std::vector<double> luminance;
    std::vector<uint32_t> counts;

private:
    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    test_render_host_c host;
};

// A level grey floor in the physical sky's sun, seen from above by a camera
// whose view it fills: the sun lights it evenly. In the sun's light layer
// the camera subpaths' part (joined to the sun) is the same in every pixel,
// and light subpaths bring about a third of the light, evenly spread but
// for noise. Rendered by one worker into a full-precision frame that each
// render adds to.
class sunlit_floor_c {
public:
    static constexpr int32_t side = resolution_min;
    static constexpr FRAME_CHANNEL layer = FRAME_CHANNEL_LAYER5;
    static constexpr double albedo = 0.5;

    explicit sunlit_floor_c(int32_t supersampling) : host(engine, supersampling, FRAME_STORAGE_FULL) {
        set_seeded_bidirectional_render(scene, side, 1, 4711);
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->clear_limits();
        scene.sky_block.set_int(SCENE_SKY_USE, 1);
        pblock_c& sun = scene.atmosphere.blocks[SKY_BLOCK_SUN];
        sun.set_int(SKY_SUN_USE, 1);
        sun.set_int(SKY_HOUR, 14);
        sun.set_int(SKY_BLENDING, layer);
        scene.atmosphere.update();
        lvx_frame_c& frame = *scene.add_frame();
        const double at[3] = {0, 0, 3}, below[3] = {0, 0.001, 0};
        sample_camera(frame, at, below);
        material_c* grey = scene.get_material("Floor");
        grey->add_layer_by_name("basic");
        set_flat(colour_row(grey->layer(0)->blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_COLOR0), albedo);
        sample_mesh_t floor;
        const double a[3] = {-2, -2, 0}, b[3] = {2, -2, 0}, c[3] = {2, 2, 0}, d[3] = {-2, 2, 0};
        floor.quad(a, b, c, d);
        floor.add_to(*sample_object(frame, "Floor"), grey);
        host.keep_frame = true;
        // The sun's irradiance on the floor, reflected evenly.
        const lvx_sky_c& sky = scene.atmosphere;
        spectrum_t radiance = sky.sun_spectrum;
        for (double& band : radiance.v) band *= sky.sun_solid_angle * sky.sun_dir[2] * albedo / std::numbers::pi;
        color3_t xyz;
        spectrum_to_xyz(radiance, xyz);
        value = xyz[1] * static_cast<const lvx_camera_photographic_c*>(frame.cameras[0])->weight.v[0];
    }

    // That many samples more.
    void render(uint64_t samples) {
        host.sample_limit = samples;
        engine.start("nopath", &trace, &host);
        ASSERT_TRUE(host.wait_until_idle());
    }
    uint64_t pass() const { return uint64_t(side) * side * host.supersampling * host.supersampling; }

    // The sun layer's two parts in every output pixel, over the floor's
    // value: the light subpaths' from the splat layer (over the frame's
    // mean samples per output pixel), the camera subpaths' what the frame
    // shows besides.
    struct parts_t {
        std::vector<double> camera, light;
    };
    parts_t parts() {
        frame_c& frame = host.buffer;
        frame.update_scale();
        const int32_t s = frame.supersampling();
        const double per_sample = double(side) * side / double(frame.total_samples());
        parts_t p;
        p.camera.assign(size_t(side) * side, 0.0);
        p.light.assign(size_t(side) * side, 0.0);
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                const double light = frame.splat_channel(layer)->get(x / s, y / s)[1] * per_sample;
                const double shown = frame.get_color(layer, x, y)[1];
                const size_t i = size_t(y / s) * side + size_t(x / s);
                p.camera[i] += (shown - light) / (value * s * s);
                p.light[i] += light / (value * s * s);
            }
        return p;
    }

    test_render_host_c host;

private:
    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    double value = 0;
};

// Means of an output image over its inner pixels (2 and more from the
// edge), its outermost rows and columns, and the 2 x 2 pixels at its
// corners; with the standard errors the inner pixels' spread gives the
// latter two (runs of 8 and blocks of 2 x 2, whose means are nearly
// independent under the filter).
struct edge_measure_t {
    double inner = 0, edge = 0, corners = 0;
    double edge_spread = 0, corners_spread = 0;
};

edge_measure_t measure_edge(const std::vector<double>& image, int32_t side) {
    const auto at = [&](int32_t x, int32_t y) { return image[size_t(y) * side + size_t(x)]; };
    edge_measure_t m;
    std::vector<double> runs, blocks;
    for (int32_t y = 2; y < side - 2; ++y)
        for (int32_t x = 2; x + 8 <= side - 2; x += 8) {
            double run = 0;
            for (int32_t k = 0; k < 8; ++k) run += at(x + k, y) / 8;
            runs.push_back(run);
        }
    for (int32_t y = 2; y + 2 <= side - 2; y += 2)
        for (int32_t x = 2; x + 2 <= side - 2; x += 2) blocks.push_back((at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1)) / 4);
    const auto spread = [](const std::vector<double>& v, double& mean) {
        double sum = 0, squares = 0;
        for (const double x : v) sum += x;
        mean = sum / double(v.size());
        for (const double x : v) squares += (x - mean) * (x - mean);
        return std::sqrt(squares / double(v.size() - 1));
    };
    const double run_spread = spread(runs, m.inner), block_spread = spread(blocks, m.inner);
    int32_t n = 0;
    for (int32_t i = 0; i < side; ++i)
        for (const double v : {at(i, 0), at(i, side - 1), at(0, i), at(side - 1, i)}) {
            m.edge += v;
            ++n;
        }
    m.edge /= n;
    m.edge_spread = run_spread / std::sqrt(n / 8.0);
    for (const int32_t y : {0, side - 2})
        for (const int32_t x : {0, side - 2}) m.corners += (at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1)) / 16;
    m.corners_spread = block_spread / 2;
    return m;
}

// Mean of `image` over the pixels `in` selects, against the reference's mean
// over the same pixels.
double ratio(const std::vector<double>& image, const std::vector<double>& reference, const std::vector<bool>& in) {
    double a = 0, b = 0;
    for (size_t i = 0; i < image.size(); ++i)
        if (in[i]) {
            a += image[i];
            b += reference[i];
        }
    return b > 0 ? a / b : 0;
}

// The box's pixels away from the lamp, whose edges' few samples that hit it
// outweigh everything else: those whose reference is within 4 times the
// median of the lit pixels, with no brighter pixel within twice the
// filter's radius.
std::vector<bool> away_from_the_lamp(const std::vector<double>& reference, int32_t width, int32_t radius) {
    std::vector<double> lit;
    for (const double v : reference)
        if (v > 0) lit.push_back(v);
    std::nth_element(lit.begin(), lit.begin() + lit.size() / 2, lit.end());
    const double limit = 4 * lit[lit.size() / 2];
    const auto height = static_cast<int32_t>(reference.size() / size_t(width));
    std::vector<bool> away(reference.size(), true);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (reference[size_t(y) * width + x] <= limit) continue;
            for (int32_t j = std::max(y - 2 * radius, 0); j <= std::min(y + 2 * radius, height - 1); ++j)
                for (int32_t i = std::max(x - 2 * radius, 0); i <= std::min(x + 2 * radius, width - 1); ++i)
                    away[size_t(j) * width + i] = false;
        }
    return away;
}

// Stopped within a pass, the frame's light is what 4 whole passes show:
// over all its pixels, over those without a sample of their own yet (which
// show their nearest sampled pixel's camera part, no darker than the
// others), and among pixels that took one sample and those that took two.
// Dividing the light subpaths' light by each pixel's own weight made the
// first image of every render 1.4 times too bright with supersampling, and
// too dark without; a pixel without a sample showed only the light
// subpaths' part, 0.18 of its light here.
TEST(RenderFilm, the_cornell_box_within_a_pass_shows_the_light_of_whole_passes) {
    for (const int32_t s : {1, 2}) {
        cornell_film_c converged(s);
        converged.render(4 * converged.pass());
        const std::vector<double> reference = converged.luminance;
        const std::vector<bool> all = away_from_the_lamp(reference, cornell_film_c::side * s, s);
        for (const double passes : {0.2, 0.5, 1.5}) {
            const std::string what = "supersampling " + std::to_string(s) + ", " + std::to_string(passes) + " passes";
            cornell_film_c film(s);
            film.render(uint64_t(double(film.pass()) * passes));
            // Seeds 5, 31, 77 and 1234 stayed within 0.035.
            EXPECT_NEAR(ratio(film.luminance, reference, all), 1.0, 0.07) << what;
            std::vector<bool> unsampled(all.size()), sampled(all.size());
            for (size_t i = 0; i < all.size(); ++i) {
                unsampled[i] = all[i] && film.counts[i] == 0;
                sampled[i] = all[i] && film.counts[i] > 0;
            }
            if (passes < 1) {
                EXPECT_NEAR(ratio(film.luminance, reference, unsampled), 1.0, 0.07) << what << ": pixels without a sample";
                // No dark specks: as few pixels without a sample fall below
                // a third of their light as pixels with one do.
                const auto dark = [&](const std::vector<bool>& in) {
                    double n = 0, below = 0;
                    for (size_t i = 0; i < in.size(); ++i) {
                        if (!in[i]) continue;
                        ++n;
                        below += film.luminance[i] < reference[i] / 3;
                    }
                    return below / n;
                };
                EXPECT_LT(dark(unsampled), dark(sampled) * 1.25 + 0.02)
                    << what << ": dark pixels among those without a sample, " << dark(sampled) << " among the others";
                continue;
            }
            std::vector<bool> one(all.size()), two(all.size());
            for (size_t i = 0; i < all.size(); ++i) {
                one[i] = all[i] && film.counts[i] == 1;
                two[i] = all[i] && film.counts[i] == 2;
            }
            const double a = ratio(film.luminance, reference, one), b = ratio(film.luminance, reference, two);
            EXPECT_NEAR(a, b, 0.04) << what << ": 1 sample " << a << ", 2 samples " << b;
        }
    }
}

// Half a pass more lowers the error at every supersampling: no pixel's
// light leans on which pixels got the extra sample.
TEST(RenderFilm, two_and_a_half_passes_beat_two_on_the_evenly_lit_wall) {
    using namespace lit_wall;
    for (const int32_t s : {1, 2}) {
        lit_wall_c two(RENDER_KERNEL_BIDIRECTIONAL, s, 1);
        const image_error_t whole = measure(two.render(2));
        lit_wall_c more(RENDER_KERNEL_BIDIRECTIONAL, s, 1);
        const image_error_t half = measure(more.render_samples(more.pass_samples() * 5 / 2));
        EXPECT_LT(half.rms, whole.rms) << "supersampling " << s;
        EXPECT_NEAR(half.mean, 1.0, 0.01) << "supersampling " << s;
    }
}

// The frame's border, corners included, shows what its inner pixels do,
// in both parts of the light, at every supersampling and stopped within
// the first pass and after it: the pixel filter folds at the frame's edge
// for the camera subpaths' film points and the light subpaths' splats
// alike, and a pixel without a sample yet shows its nearest sampled
// pixel's camera part. Losing the filter's reach beyond the edge left the
// border 0.87 dark in either part, the corners 0.77.
TEST(RenderFilm, a_sunlit_floor_shows_both_parts_of_its_light_to_the_frame_s_edge) {
    const struct {
        int32_t supersampling;
        double stops[2];  // passes
    } cases[] = {{1, {0.3, 1.5}}, {2, {0.3, 1.0}}, {3, {0.2, 0.7}}};
    for (const auto& c : cases) {
        sunlit_floor_c floor(c.supersampling);
        uint64_t done = 0;
        for (const double passes : c.stops) {
            const std::string what = "supersampling " + std::to_string(c.supersampling) + ", " +
                                     std::to_string(passes) + " passes";
            const auto samples = uint64_t(double(floor.pass()) * passes);
            floor.render(samples - done);
            done = samples;
            const sunlit_floor_c::parts_t p = floor.parts();
            // The camera subpaths' part: one value everywhere (but for the
            // point of the sun's disc each sample is joined to, and the
            // rare eye path that meets the disc itself), the pixels without
            // a sample of their own included.
            const double camera = p.camera[size_t(sunlit_floor_c::side) * sunlit_floor_c::side / 2];
            int32_t off = 0;
            std::string first_off;
            for (size_t i = 0; i < p.camera.size(); ++i)
                if (std::fabs(p.camera[i] / camera - 1) > 0.01 && ++off == 1)
                    first_off = std::to_string(i % sunlit_floor_c::side) + ", " +
                                std::to_string(i / sunlit_floor_c::side) + ": " + std::to_string(p.camera[i]);
            EXPECT_LE(off, sunlit_floor_c::side * sunlit_floor_c::side / 1000)
                << what << ": pixels whose camera subpaths' part is not " << camera << ", as at " << first_off;
            // The light subpaths' part, within its noise.
            const edge_measure_t light = measure_edge(p.light, sunlit_floor_c::side);
            EXPECT_GT(light.inner, 0.2) << what;
            EXPECT_NEAR(light.edge, light.inner, 4 * light.edge_spread) << what << ": the edge's light subpaths";
            EXPECT_NEAR(light.corners, light.inner, 4 * light.corners_spread)
                << what << ": the corners' light subpaths";
            // Both: the floor's value.
            EXPECT_NEAR(camera + light.inner, 1.0, 4 * light.edge_spread) << what;
        }
    }
}

}  // namespace
