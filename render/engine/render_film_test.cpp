// Light brought to the film is divided by what brought it, at any stop
// within a pass: the camera subpaths' by what each pixel received, the
// light subpaths' by the frame's mean samples per pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/lit_wall_testing.h"
#include "render/engine/render_host_testing.h"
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
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
        scene.render_block.set_int(RENDER_CPU_THREADS, 2);
        scene.render_block.set_int(RENDER_USE_SEED, 1);
        scene.render_block.set_int(RENDER_SEED, 31);
        auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
        resolution->res_block.set_int(RESOLUTION_WIDTH, side);
        resolution->res_block.set_int(RESOLUTION_HEIGHT, side);
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->clear_limits();
    }

    // Every stored pixel's luminance over all light layers after exactly
    // that many samples, and where the camera subpaths' light reached
    // (what the pixel was divided by is not 0).
    void render(uint64_t samples) {
        host.sample_limit = samples;
        engine.start("nopath", &trace, &host);
        ASSERT_TRUE(host.wait_until_idle());
        const frame_c& frame = host.buffer;
        host.buffer.update_scale();
        luminance.assign(size_t(frame.width()) * frame.height(), 0.0);
        reached.assign(luminance.size(), false);
        counts.assign(luminance.size(), 0);
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                const size_t i = size_t(y) * frame.width() + x;
                for (int32_t l = 0; l < frame_light_layers; ++l)
                    luminance[i] += frame.get_color(FRAME_CHANNEL(l), x, y)[1];
                reached[i] = frame.pixel_weight(x, y) > 0;
                counts[i] = frame.pixel_samples(x, y);
            }
    }
    uint64_t pass() const { return uint64_t(side) * side * host.supersampling * host.supersampling; }

    static constexpr int32_t side = 128;
    std::vector<double> luminance;
    std::vector<bool> reached;
    std::vector<uint32_t> counts;

private:
    trace_null_c trace;
    lvx_engine_c engine;
    lvx_scene_c& scene = engine.scene();
    test_render_host_c host;
};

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
// over the pixels the camera subpaths reached, and among pixels that took
// one sample and those that took two. Dividing the light subpaths' light by
// each pixel's own weight made the first image of every render 1.4 times
// too bright with supersampling, and too dark without.
TEST(RenderFilm, the_cornell_box_within_a_pass_shows_the_light_of_whole_passes) {
    for (const int32_t s : {1, 2}) {
        cornell_film_c converged(s);
        converged.render(4 * converged.pass());
        const std::vector<double> reference = converged.luminance;
        const std::vector<bool> all = away_from_the_lamp(reference, cornell_film_c::side * s, s);
        for (const double passes : {0.2, 0.5, 1.5}) {
            cornell_film_c film(s);
            film.render(uint64_t(double(film.pass()) * passes));
            std::vector<bool> reached(all.size());
            for (size_t i = 0; i < all.size(); ++i) reached[i] = all[i] && film.reached[i];
            const double mean = ratio(film.luminance, reference, reached);
            // Seeds 5, 31, 77 and 1234 stayed within 0.035.
            EXPECT_NEAR(mean, 1.0, 0.07) << "supersampling " << s << ", " << passes << " passes";
            if (passes < 1) continue;
            std::vector<bool> one(all.size()), two(all.size());
            for (size_t i = 0; i < all.size(); ++i) {
                one[i] = all[i] && film.counts[i] == 1;
                two[i] = all[i] && film.counts[i] == 2;
            }
            const double a = ratio(film.luminance, reference, one), b = ratio(film.luminance, reference, two);
            EXPECT_NEAR(a, b, 0.04) << "supersampling " << s << ": 1 sample " << a << ", 2 samples " << b;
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

}  // namespace
