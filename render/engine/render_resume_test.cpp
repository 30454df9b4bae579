// Renders stopped anywhere and resumed: the counts the frame is left with,
// its noise against one run, and the pseudo-random draws of the renders.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/engine/lit_wall_testing.h"
#include "render/engine/sampler.h"

namespace {

using namespace lit_wall;

// 1.5 passes and 1.5 more resumed leave every pixel exactly 3 samples, with
// one worker or four: the resumed render first brings the half a sample
// short, then goes on with whole passes. The image is then what 3 passes in
// one run give, but for chance, which the errors' standard errors bound
// (pixels left at 2 and 4 samples, as a resume that starts its pass order
// again leaves them, show far more noise).
TEST(RenderResume, one_and_a_half_passes_twice_leave_every_pixel_three_samples) {
    for (const int32_t workers : {1, 4}) {
        const std::string what = std::to_string(workers) + " workers";
        lit_wall_c once(RENDER_KERNEL_BIDIRECTIONAL, 1, workers);
        const image_error_t three = measure(once.render(3));

        lit_wall_c resumed(RENDER_KERNEL_BIDIRECTIONAL, 1, workers);
        resumed.render_host().keep_frame = true;
        const uint64_t pass = resumed.pass_samples();
        resumed.render_samples(pass * 3 / 2);
        EXPECT_EQ(count_histogram(resumed.render_host().buffer), (std::vector<uint64_t>{0, pass / 2, pass / 2}))
            << what;
        const image_error_t later = measure(resumed.render_samples(pass * 3 / 2));
        EXPECT_EQ(count_histogram(resumed.render_host().buffer), (std::vector<uint64_t>{0, 0, 0, pass})) << what;
        EXPECT_LT(std::fabs(later.rms * later.rms - three.rms * three.rms),
                  5 * std::hypot(three.rms2_spread, later.rms2_spread))
            << what << ": 1.5 + 1.5 passes " << later.rms << ", 3 in one run " << three.rms;
    }
}

// A resumed render's Twister starts from the render seed and the frame's
// count: none of its first draws comes up among the first render's, nor
// among another resume's (the seeds fix the draws; streams merely shifted
// against each other would meet at once, unrelated ones of 2^32 values in
// 1,000 draws against 100,000 about once in 40 seeds). A fresh render's is
// the seed's alone.
TEST(RenderResume, a_resumed_render_draws_other_numbers_from_its_twister) {
    sample_block_counter_c blocks;
    const auto draws = [&](uint64_t earlier, int32_t count) {
        lvx_rqmc_c sampler(&blocks, 4711, 99, earlier);
        std::vector<double> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(sampler.random());
        return out;
    };
    const std::vector<double> first = draws(0, 100000);
    std::mt19937 reference(4711);
    EXPECT_EQ(first[0], static_cast<double>(reference()) * (1.0 / 4294967295.0));
    const std::unordered_set<double> seen(first.begin(), first.end());
    std::unordered_set<double> resumes;
    for (const uint64_t earlier : {uint64_t{1}, uint64_t{32768}, uint64_t{1} << 32, (uint64_t{1} << 32) + 32768}) {
        int32_t met = 0;
        for (const double v : draws(earlier, 1000)) {
            met += seen.count(v) != 0;
            EXPECT_TRUE(resumes.insert(v).second) << "resumed from " << earlier;
        }
        EXPECT_EQ(met, 0) << "resumed from " << earlier;
    }
}

}  // namespace
