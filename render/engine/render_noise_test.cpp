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

#include "render/engine/lit_wall_testing.h"

namespace {

using namespace lit_wall;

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
// that length: what noise without any pattern reaches at its worst. A render
// on one worker with a fixed seed gives the same image every run, so this
// bound can only catch a pattern, never fail by chance.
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

// Several workers make every run's image another draw, and the bound above
// is passed by one white series in 2000. Over white noise the periodogram's
// M ordinates, each over their mean, are nearly independent exponentials of
// mean 1: the largest exceeds t with the chance 1 - (1 - e^-t)^M, about
// M e^-t. This is the t one white series in a million passes; the stripes
// several workers once left stood out at 30 to 100.
double rare_white_noise_level(int32_t length) {
    const int32_t frequencies = (length - 14) / 2 - 1;  // peak_over_mean's, after its moving average
    return std::log(frequencies / 1e-6);
}

// Several workers share a pass out in blocks of sample numbers: their
// images must show noise without a pattern too, and the toon kernel's,
// whose only error would be how many samples each pixel took, none at all.
struct wall_case_t {
    RENDER_KERNEL_TYPE kernel;
    int32_t workers, supersampling;
};

// The bounds of peak_over_mean for the wall's columns and rows: [0] for an
// image every run repeats, [1] for one that differs by chance.
struct stripe_bounds_t {
    double columns[2], rows[2];
};

const stripe_bounds_t& stripe_bounds() {
    static const stripe_bounds_t bounds = [] {
        const double column_white = white_noise_bound(width);
        const double row_white = white_noise_bound(height);
        return stripe_bounds_t{{column_white, std::max(column_white, rare_white_noise_level(width))},
                               {row_white, std::max(row_white, rare_white_noise_level(height))}};
    }();
    return bounds;
}

// Renders the wall at 1 and 8 passes and checks its error. one_sample holds
// the error of one pass on one worker without supersampling, the first
// such case's: later one-worker cases are held to it.
void check_wall_noise(const wall_case_t& c, image_error_t& one_sample) {
    const stripe_bounds_t& bound = stripe_bounds();
    lit_wall_c wall(c.kernel, c.supersampling, c.workers);
    for (const int32_t passes : {1, 8}) {
        const image_error_t e = measure(wall.render(passes));
        const std::string what = std::string(c.kernel == RENDER_KERNEL_TOON ? "toon" : "bidirectional") + ", " +
                                 std::to_string(c.workers) + " workers, " + std::to_string(passes) +
                                 " passes, supersampling " + std::to_string(c.supersampling);
        EXPECT_NEAR(e.mean, 1.0, 0.02) << what;
        // The frame's edge and its corners show what the rest does: the
        // filter folds there rather than losing what reaches beyond.
        EXPECT_NEAR(e.edge, 1.0, 4 * e.edge_spread + 0.005) << what << ": the frame's edge";
        EXPECT_NEAR(e.corners, 1.0, 4 * e.corners_spread + 0.005) << what << ": the frame's corners";
        // Every pixel is the mean of its own samples, which all bring
        // the same value: the toon kernel has no error to look at, on
        // any number of workers, since a pass limit ends the render
        // with every pixel's sample in.
        if (c.kernel == RENDER_KERNEL_TOON) {
            EXPECT_LT(e.rms, 1e-5) << what;
            continue;
        }
        const size_t varies = c.workers > 1;
        EXPECT_LT(peak_over_mean(e.columns), bound.columns[varies]) << what << ": a column frequency stands out";
        EXPECT_LT(peak_over_mean(e.rows), bound.rows[varies]) << what << ": a row frequency stands out";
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

// The cases run as tests of their own, so that test shards share them out.
TEST(RenderNoise, an_evenly_lit_wall_shows_noise_without_stripes_on_one_worker) {
    image_error_t one_sample;
    for (const wall_case_t& c : {wall_case_t{RENDER_KERNEL_BIDIRECTIONAL, 1, 1},
                                 wall_case_t{RENDER_KERNEL_BIDIRECTIONAL, 1, 2}})
        check_wall_noise(c, one_sample);
}

TEST(RenderNoise, an_evenly_lit_wall_shows_noise_without_stripes_on_four_workers) {
    image_error_t one_sample;  // not compared: several workers' counts differ within a pass
    check_wall_noise({RENDER_KERNEL_BIDIRECTIONAL, 4, 2}, one_sample);
}

TEST(RenderNoise, an_evenly_lit_wall_is_exact_with_the_toon_kernel) {
    image_error_t one_sample;
    for (const wall_case_t& c : {wall_case_t{RENDER_KERNEL_TOON, 1, 1}, wall_case_t{RENDER_KERNEL_TOON, 1, 2},
                                 wall_case_t{RENDER_KERNEL_TOON, 4, 1}, wall_case_t{RENDER_KERNEL_TOON, 4, 2}})
        check_wall_noise(c, one_sample);
}

// A render stopped anywhere within a pass leaves some pixels with one sample
// more: each pixel must still be the mean of its own samples, so half a pass
// more lowers the error, and a wall whose samples all bring one value shows
// it exactly at any stop.
TEST(RenderNoise, a_render_stopped_within_a_pass_leaves_each_pixel_its_own_mean) {
    lit_wall_c wall(RENDER_KERNEL_BIDIRECTIONAL, 1, 1);
    const image_error_t one = measure(wall.render(1));
    const image_error_t more = measure(wall.render_samples(wall.pass_samples() * 3 / 2));
    EXPECT_LT(more.rms, one.rms) << "1.5 passes against 1";

    const struct {
        int32_t workers, supersampling;
    } toon_cases[] = {{1, 1}, {4, 1}, {4, 2}};
    for (const auto& c : toon_cases) {
        lit_wall_c toon(RENDER_KERNEL_TOON, c.supersampling, c.workers);
        for (const double passes : {0.5, 1.5, 2.37}) {
            const auto samples = static_cast<uint64_t>(double(toon.pass_samples()) * passes);
            toon.render_samples(samples);
            const frame_c& frame = toon.render_host().buffer;
            EXPECT_EQ(frame.total_samples(), samples);
            // Every pixel shows the one value: one that holds a sample its
            // own, one that holds none yet (within the first pass, or a
            // worker fell behind) its nearest sampled pixel's.
            double value = 0, worst = 0;
            int64_t sampled = 0;
            for (int32_t y = 0; y < frame.height(); ++y)
                for (int32_t x = 0; x < frame.width(); ++x) {
                    const double v = frame.get_color(FRAME_CHANNEL_LAYER0, x, y)[1];
                    if (x == 0 && y == 0) value = v;
                    sampled += frame.pixel_samples(x, y) > 0;
                    worst = std::max(worst, std::fabs(v / value - 1));
                }
            EXPECT_GT(value, 0.0);
            EXPECT_GE(double(sampled), double(frame.width()) * frame.height() * std::min(passes, 1.0) * 0.9);
            EXPECT_LT(worst, 1e-5) << c.workers << " workers, supersampling " << c.supersampling << ", " << passes
                                   << " passes";
        }
    }
}

// 1 pass and resumed passes up to 4 must be what 4 passes in one run are:
// each pixel goes on along its own sequence, under the key of the render
// that began the frame, whatever seed the resumed renders have (the clock's
// too). What is left between them is chance (the workers' own random
// numbers), which the errors' standard errors bound. Repeating the first
// pass's points (a fixed seed restarting its sequences) or drawing the rest
// afresh (a clock seed) does worse by far.
TEST(RenderNoise, a_resumed_render_goes_on_along_each_pixel_s_sequence) {
    const struct {
        bool clock_on_resume;
        int32_t workers;
    } cases[] = {{false, 1}, {true, 1}, {false, 4}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.clock_on_resume ? "resumed on the clock's seed, " : "fixed seed, ") +
                                 std::to_string(c.workers) + " workers";
        lit_wall_c once(RENDER_KERNEL_BIDIRECTIONAL, 1, c.workers);
        const image_error_t four = measure(once.render(4));

        lit_wall_c resumed(RENDER_KERNEL_BIDIRECTIONAL, 1, c.workers);
        resumed.render_host().keep_frame = true;
        const std::vector<double> first = resumed.render(1);
        if (c.clock_on_resume) resumed.set_seed(std::nullopt);
        const image_error_t one = measure(first);
        const frame_c& held = resumed.render_host().buffer;
        std::vector<uint32_t> first_counts;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) first_counts.push_back(held.pixel_samples(x, y));
        const std::vector<double> second = resumed.render(1);
        // The second pass brings new points to every pixel it reaches:
        // repeated ones would leave the pixel's mean as it was. A worker
        // that fell behind leaves at most its block of a sixty-fourth of a
        // pass unreached, wherever the machine's load puts it.
        int64_t reached = 0, unchanged = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + size_t(x);
                if (held.pixel_samples(x, y) == first_counts[i]) continue;
                ++reached;
                unchanged += first[i] == second[i];
            }
        EXPECT_GE(reached, int64_t(first.size()) - c.workers * int64_t(first.size() / 64)) << what;
        EXPECT_LT(unchanged, reached / 100) << what << ": 1 + 1 passes kept the image of 1";
        const image_error_t later = measure(resumed.render(2));
        EXPECT_EQ(resumed.render_host().buffer.total_samples(), 4 * resumed.pass_samples()) << what;

        // Several workers leave a few pixels a sample short or over at
        // each stop: such a pixel may be off by as much as a one-sample
        // pixel is, on top of chance.
        const auto irregular = [](lit_wall_c& wall) {
            const frame_c& frame = wall.render_host().buffer;
            int64_t n = 0;
            for (int32_t y = 0; y < frame.height(); ++y)
                for (int32_t x = 0; x < frame.width(); ++x) n += frame.pixel_samples(x, y) != 4;
            return double(n) / double(int64_t{frame.width()} * frame.height());
        };
        const double off = (irregular(once) + irregular(resumed)) * one.rms * one.rms;
        if (c.workers == 1) {
            EXPECT_EQ(off, 0.0) << what;
        }
        const double chance = 5 * std::hypot(four.rms2_spread, later.rms2_spread);
        EXPECT_LT(std::fabs(later.rms * later.rms - four.rms * four.rms), chance + off)
            << what << ": 1 + 1 + 2 passes " << later.rms << ", 4 in one run " << four.rms;
        EXPECT_LT(later.rms, one.rms / 1.8) << what;
    }
}

}  // namespace
