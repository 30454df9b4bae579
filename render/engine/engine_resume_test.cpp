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

// Four workers splat the light subpaths' light into the output pixels at
// supersampling 2 while the camera subpaths spread their filter's weights
// over the stored pixels around each sample. After a pass every stored
// pixel has its sample and a weight, the weights each sample spread add up
// to 1 (the filter folds at the frame's edge), and the splat layers hold
// all the light they were handed and the light one worker splats from the
// same samples (a fifth of the box's here), within 5 % in all but a few
// output pixels: each sample's subpaths come from its own sequence,
// whichever worker takes it (a few of four workers' subpaths end otherwise
// from run to run, moving light by up to 2 % in a dozen pixels).
TEST(EngineSplats, splats_and_weights_of_four_workers_at_supersampling_2_add_up) {
    small_box_c box(RENDER_KERNEL_BIDIRECTIONAL, 2, 4);
    const uint64_t pass = box.pass_samples();
    box.render_samples(pass);
    const frame_c& frame = box.render_host().buffer;
    EXPECT_EQ(frame.total_samples(), pass);
    EXPECT_EQ(count_histogram(frame), (std::vector<uint64_t>{0, pass}));
    ASSERT_TRUE(frame.keeps_weights());
    double weights = 0, camera = 0;
    int64_t without = 0;
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            weights += frame.pixel_weight(x, y);
            without += !(frame.pixel_weight(x, y) > 0);
            for (int32_t l = 0; l < frame_light_layers; ++l)
                if (const frame_channel_c* layer = frame.channel(FRAME_CHANNEL(l))) camera += layer->get(x, y)[1];
        }
    EXPECT_NEAR(weights, double(pass), 1e-4 * double(pass));
    EXPECT_EQ(without, 0) << "pixels without a weight";

    small_box_c one(RENDER_KERNEL_BIDIRECTIONAL, 2, 1);
    one.render_samples(pass);
    const std::vector<double> splats = splat_light(frame), expected = splat_light(one.render_host().buffer);
    ASSERT_EQ(splats.size(), expected.size());
    double total = 0, expected_total = 0;
    int64_t apart = 0;
    for (size_t i = 0; i < splats.size(); ++i) {
        total += splats[i];
        expected_total += expected[i];
        apart += std::abs(splats[i] - expected[i]) > 0.05 * expected[i] + 1e-6;
    }
    EXPECT_LE(apart, int64_t(splats.size() / 100)) << "output pixels whose splats differ from one worker's";
    EXPECT_NEAR(total, expected_total, 1e-3 * expected_total);
    const double handed = box.render_host().splat_handed.load();
    EXPECT_NEAR(total, handed, 1e-4 * handed) << "the frame keeps what the host was handed";
    EXPECT_GT(total, 0.1 * (camera + total)) << "the light subpaths' share";
}

}  // namespace
