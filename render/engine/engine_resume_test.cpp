// Bidirectional renders stopped within a pass and resumed, and the light
// subpaths' splats of several workers with supersampling: the Cornell box
// at 32 x 32 pixels and a pass or two, small enough for the sanitizers,
// checked where the design makes the numbers exact.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/engine/small_box_testing.h"

namespace {

// 1.5 passes and half a pass more resumed, on one worker or four: the
// resumed render brings the pixels a sample short first, each at its second
// sample, so every pixel holds exactly 2, and each took the places its own
// sequence gives its samples 0 and 1, as one run of 2 passes places them.
// The depth each sample takes from its camera ray shows those places, sum
// for sum (two floats add the same in either order), where another key
// places them elsewhere. A resume that took a pixel's place from its own
// sample numbers, or started the pass order again (leaving pixels at 1
// and 3), parts them.
TEST(EngineResume, a_bidirectional_render_resumed_within_a_pass_goes_on_along_every_pixels_sequence) {
    small_box_c reference(RENDER_KERNEL_BIDIRECTIONAL, 1, 1);
    const uint64_t pass = reference.pass_samples();
    reference.render_samples(2 * pass);
    const std::vector<float> places = depth_sums(reference.render_host().buffer);
    ASSERT_EQ(places.size(), pass);
    // Half the frame sees the box.
    small_box_c other_key(RENDER_KERNEL_BIDIRECTIONAL, 1, 1, 32);
    other_key.render_samples(2 * pass);
    EXPECT_GT(depth_sums_apart(depth_sums(other_key.render_host().buffer), places), int64_t(pass / 3));

    for (const int32_t workers : {1, 4}) {
        const std::string what = std::to_string(workers) + " workers";
        small_box_c resumed(RENDER_KERNEL_BIDIRECTIONAL, 1, workers);
        resumed.render_host().keep_frame = true;
        resumed.render_samples(pass * 3 / 2);
        const frame_c& frame = resumed.render_host().buffer;
        EXPECT_EQ(count_histogram(frame), (std::vector<uint64_t>{0, pass / 2, pass / 2})) << what;
        resumed.render_samples(pass / 2);
        EXPECT_EQ(frame.total_samples(), 2 * pass) << what;
        EXPECT_EQ(count_histogram(frame), (std::vector<uint64_t>{0, 0, pass})) << what;
        EXPECT_EQ(depth_sums_apart(depth_sums(frame), places), 0) << what << ": pixels whose samples fell elsewhere";
    }
}

// The splat layers' light (luminance), output pixel after output pixel.
std::vector<double> splat_light(const frame_c& frame) {
    std::vector<double> light;
    for (int32_t y = 0; y < frame.splat_height(); ++y)
        for (int32_t x = 0; x < frame.splat_width(); ++x) {
            double sum = 0;
            for (int32_t l = 0; l < frame_light_layers; ++l)
                if (const frame_channel_c* splat = frame.splat_channel(FRAME_CHANNEL(l))) sum += splat->get(x, y)[1];
            light.push_back(sum);
        }
    return light;
}

// The Cornell box with its walls and blocks at half their reflectance
// (about 0.35 for the white ones).
void darken_cornell_box(lvx_scene_c& scene) {
    const struct {
        const char* name;
        uint32_t rgb;
    } darker[] = {{"White", 0x5A5A5A}, {"Red", 0x0C0C50}, {"Green", 0x0C500C}};
    for (const auto& d : darker) {
        material_c* material = scene.find_material(d.name);
        ASSERT_NE(material, nullptr) << d.name;
        set_sample_reflectance(*material, d.rgb);
    }
}

// Four workers splat the light subpaths' light into the output pixels while
// the camera subpaths spread their filter's weights over the stored pixels
// around each sample. After a pass every stored pixel has its sample, and
// with supersampling a weight: the weights each sample spread add up to 1
// (the filter folds at the frame's edge). The splat layers hold what the
// host was handed, which is what one worker splats from the same samples:
// a sample's subpaths come from its own sequence whichever worker takes it
// but for light vertices past the ninth and the connection roulette, which
// draw from the worker's own Mersenne Twister (on the box with white walls
// one and four workers differ there by noise, by a few percent in a few
// pixels). On darker walls no subpath gets that far: the workers hand the
// frame the same splats, and each output pixel's light differs only by the
// order of its float adds, a few parts in 10^7. A splat lost on its way or
// in the frame parts them: all but a few in a thousand are above a
// millionth of their pixel's light.
TEST(EngineSplats, four_workers_splat_what_one_worker_splats_from_the_same_samples) {
    for (const int32_t s : {1, 2}) {
        SCOPED_TRACE("supersampling " + std::to_string(s));
        small_box_c four(RENDER_KERNEL_BIDIRECTIONAL, s, 4), one(RENDER_KERNEL_BIDIRECTIONAL, s, 1);
        darken_cornell_box(four.render_scene());
        darken_cornell_box(one.render_scene());
        const uint64_t pass = four.pass_samples();
        four.render_samples(pass);
        one.render_samples(pass);
        const frame_c& frame = four.render_host().buffer;
        EXPECT_EQ(frame.total_samples(), pass);
        EXPECT_EQ(count_histogram(frame), (std::vector<uint64_t>{0, pass}));
        EXPECT_EQ(frame.keeps_weights(), s > 1);
        double weights = 0, camera = 0;
        int64_t without = 0;
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                weights += frame.pixel_weight(x, y);
                without += !(frame.pixel_weight(x, y) > 0);
                for (int32_t l = 0; l < frame_light_layers; ++l)
                    if (const frame_channel_c* layer = frame.channel(FRAME_CHANNEL(l))) camera += layer->get(x, y)[1];
            }
        if (frame.keeps_weights()) {
            EXPECT_NEAR(weights, double(pass), 1e-4 * double(pass));
            EXPECT_EQ(without, 0) << "pixels without a weight";
        }

        EXPECT_EQ(four.render_host().splats.load(), one.render_host().splats.load()) << "splats handed";
        const std::vector<double> splats = splat_light(frame), expected = splat_light(one.render_host().buffer);
        ASSERT_EQ(splats.size(), expected.size());
        double total = 0;
        int64_t apart = 0;
        for (size_t i = 0; i < splats.size(); ++i) {
            total += splats[i];
            apart += std::abs(splats[i] - expected[i]) > 1e-6 * std::max(splats[i], expected[i]);
        }
        EXPECT_EQ(apart, 0) << "output pixels whose splats differ from one worker's";
        const double handed = four.render_host().splat_handed.load();
        EXPECT_NEAR(total, handed, 1e-6 * handed) << "the frame keeps what the host was handed";
        // About a twenty-fifth of the darker box's light.
        EXPECT_GT(total, 0.02 * (camera + total)) << "the light subpaths' share";
    }
}

}  // namespace
