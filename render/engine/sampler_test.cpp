#include "render/engine/sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "render/engine/sampler_testing.h"

namespace {

struct render_fixture_t {
    sample_block_counter_c blocks;
};

// The tempered word times 1 / (2^32 - 1), so both 0 and 1 are possible.
double twister_value(uint32_t word) { return word * (1.0 / 4294967295.0); }
double twister_value(std::mt19937& reference) { return twister_value(reference()); }

}  // namespace

TEST(Sampler, EverySequenceAccessorIsZeroBeforeTheFirstSample) {
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 1);
    for (const auto& accessor : sequence_accessors()) EXPECT_EQ(accessor.read(sampler), 0.0) << accessor.name;
}

TEST(Sampler, EachOfTheNinetySixDimensionsBelongsToOneAccessor) {
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 1);
    const auto accessors = sequence_accessors();
    std::set<int> dimensions;
    for (const auto& accessor : accessors) dimensions.insert(accessor.expected_dimension);
    EXPECT_EQ(dimensions.size(), 96u);
    ASSERT_EQ(accessors.size(), 96u);
    for (const uint64_t pass : {uint64_t{0}, uint64_t{1}, uint64_t{12345}}) {
        sampler.next_sample();
        sampler.set_pixel(pass, 77);
        std::vector<double> values;
        for (const auto& accessor : accessors) {
            values.push_back(accessor.read(sampler));
            EXPECT_TRUE(values.back() >= 0 && values.back() < 1) << accessor.name;
        }
        EXPECT_EQ(std::set<double>(values.begin(), values.end()).size(), values.size()) << "pass " << pass;
        // Whoever reads a dimension again within the sample sees its value.
        for (size_t a = accessors.size(); a-- > 0;) EXPECT_EQ(accessors[a].read(sampler), values[a]) << accessors[a].name;
    }
}

// The first 2^m passes of a pixel put one value of each dimension in each of
// the 2^m equal intervals, and the two dimensions of each decision one point
// in each of the 2^m boxes of every shape 2^-i x 2^-(m - i): counted here.
TEST(Sampler, EveryPowerOfTwoOfAPixelsPassesIsStratified) {
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 1);
    const auto accessors = sequence_accessors();
    auto index_of = [&](const std::string& name) {
        for (size_t a = 0; a < accessors.size(); ++a)
            if (accessors[a].name == name) return a;
        ADD_FAILURE() << name;
        return size_t{0};
    };
    std::vector<std::pair<size_t, size_t>> pairs = {{index_of("pixel_x"), index_of("pixel_y")},
                                                    {index_of("light1"), index_of("light2")},
                                                    {index_of("light3"), index_of("light4")},
                                                    {index_of("lens1"), index_of("lens2")},
                                                    {index_of("light5"), index_of("lens3")}};
    for (const char* subpath : {" E", " L"})
        for (int v = 0; v <= 8; ++v) {
            const std::string at = subpath + std::to_string(v);
            pairs.push_back({index_of("scatter2" + at), index_of("scatter3" + at)});
            pairs.push_back({index_of("scatter1" + at), index_of("layer" + at)});
        }
    for (int v = 2; v <= 8; ++v)
        pairs.push_back({index_of("roulette E" + std::to_string(v)), index_of("roulette L" + std::to_string(v))});
    constexpr int32_t bits = 8;
    for (const uint64_t pixel_key : {uint64_t{1}, uint64_t{0xdeadbeefcafef00d}}) {
        std::vector<std::vector<double>> values(accessors.size());
        for (uint64_t pass = 0; pass < (1u << bits); ++pass) {
            sampler.next_sample();
            sampler.set_pixel(pass, pixel_key);
            for (size_t a = 0; a < accessors.size(); ++a) values[a].push_back(accessors[a].read(sampler));
        }
        for (int32_t m = 0; m <= bits; ++m) {
            const size_t n = size_t{1} << m;
            for (size_t a = 0; a < accessors.size(); ++a) {
                std::set<int64_t> cells;
                for (size_t i = 0; i < n; ++i) cells.insert(static_cast<int64_t>(std::floor(values[a][i] * double(n))));
                EXPECT_EQ(cells.size(), n) << accessors[a].name << ", first " << n << " passes";
            }
            for (const auto& [x, y] : pairs)
                for (int32_t i = 0; i <= m; ++i) {
                    std::set<std::pair<int64_t, int64_t>> boxes;
                    for (size_t k = 0; k < n; ++k)
                        boxes.insert({static_cast<int64_t>(std::floor(std::ldexp(values[x][k], i))),
                                      static_cast<int64_t>(std::floor(std::ldexp(values[y][k], m - i)))});
                    EXPECT_EQ(boxes.size(), n) << accessors[x].name << " and " << accessors[y].name << ", first "
                                               << n << " passes, boxes 2^-" << i << " x 2^-" << m - i;
                }
        }
    }
}

TEST(Sampler, OneWorkerSeesEverySampleNumberInOrder) {
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 1);
    for (uint64_t expected = 0; expected <= 65536 + 3; ++expected) {
        sampler.next_sample();
        ASSERT_EQ(sampler.sample_number(), expected);
    }
    EXPECT_EQ(render.blocks.take(65536).begin, 2u * 65536);
}

TEST(Sampler, WorkersTakeBlocksInTheOrderTheyAsk) {
    render_fixture_t render;
    lvx_rqmc_c a(&render.blocks, 1);
    lvx_rqmc_c b(&render.blocks, 2);
    b.next_sample();
    a.next_sample();
    EXPECT_EQ(b.sample_number(), 0u);
    EXPECT_EQ(a.sample_number(), 65536u);
    for (int i = 0; i < 65536; ++i) a.next_sample();
    EXPECT_EQ(a.sample_number(), 2u * 65536);
    b.next_sample();
    EXPECT_EQ(b.sample_number(), 1u);
}

// A small frame's blocks are small: its workers' numbers stay near each
// other, within one or two passes.
TEST(Sampler, BlocksTakeTheSizeAsked) {
    render_fixture_t render;
    lvx_rqmc_c a(&render.blocks, 1);
    lvx_rqmc_c b(&render.blocks, 2);
    const int32_t size = 5;
    std::vector<uint64_t> numbers;
    for (int32_t i = 0; i < 7; ++i) {
        b.next_sample(size);
        numbers.push_back(b.sample_number());
        if (i == 0) a.next_sample(size);
    }
    EXPECT_EQ(a.sample_number(), 5u);
    EXPECT_EQ(numbers, (std::vector<uint64_t>{0, 1, 2, 3, 4, 10, 11}));
}

TEST(Sampler, AnotherRenderLeavesTheBlockCounterAlone) {
    // A material preview starting beside a render must not make the render
    // repeat sample numbers it has already used.
    render_fixture_t render, preview;
    lvx_rqmc_c worker(&render.blocks, 1);
    worker.next_sample();
    lvx_rqmc_c preview_worker(&preview.blocks, 1);
    preview_worker.next_sample();
    EXPECT_EQ(preview_worker.sample_number(), 0u);
    for (int i = 0; i < 65536; ++i) worker.next_sample();
    EXPECT_EQ(worker.sample_number(), 65536u);
}

TEST(Sampler, PseudoRandomDrawsFollowTheMersenneTwister) {
    for (int32_t seed : {5489, 0, -1, 123456789}) {
        render_fixture_t render;
        lvx_rqmc_c sampler(&render.blocks, seed);
        std::mt19937 reference(static_cast<uint32_t>(seed));
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(sampler.random(), twister_value(reference));
            ASSERT_EQ(sampler.random2(), twister_value(reference));
            ASSERT_EQ(sampler.dispersion_dim(true, 3), twister_value(reference));
            ASSERT_EQ(sampler.shutter_dim(), twister_value(reference));
            // Vertices without a dimension of their own draw too, never cached.
            ASSERT_EQ(sampler.scatter_dim1(true, 9), twister_value(reference));
            ASSERT_EQ(sampler.layer_dim(false, -1), twister_value(reference));
            ASSERT_EQ(sampler.roulette_dim(true, 0), twister_value(reference));
            ASSERT_EQ(sampler.roulette_dim(false, 1), twister_value(reference));
        }
    }
    // The published stream: the 10,000th word from the default seed.
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 5489);
    for (int i = 0; i < 9999; ++i) sampler.random();
    EXPECT_EQ(sampler.random(), twister_value(4123659995u));
}

TEST(Sampler, AFixedSeedGivesTheSameNumbersInEveryRun) {
    std::vector<double> runs[2];
    for (auto& run : runs) {
        render_fixture_t render;
        lvx_rqmc_c sampler(&render.blocks, 99);
        for (int i = 0; i < 1000; ++i) {
            sampler.next_sample();
            run.push_back(sampler.pixel_x_dim());
            run.push_back(sampler.scatter_dim2(false, 4));
            run.push_back(sampler.random());
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// A sample's numbers depend only on the render, the pixel and its index:
// whichever worker, sample number or order of passes reads them, a pixel's
// pass brings the same numbers, and another pixel or render others.
TEST(Sampler, APixelsPassAloneChoosesItsNumbers) {
    const auto accessors = sequence_accessors();
    auto read_all = [&](lvx_rqmc_c& sampler, uint64_t pass, uint64_t pixel_key) {
        sampler.next_sample();
        sampler.set_pixel(pass, pixel_key);
        std::vector<double> values;
        for (const auto& accessor : accessors) values.push_back(accessor.read(sampler));
        return values;
    };
    auto count_same = [](const std::vector<double>& a, const std::vector<double>& b) {
        int32_t same = 0;
        for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
        return same;
    };
    render_fixture_t render;
    lvx_rqmc_c first(&render.blocks, 1, 4711);
    std::vector<std::vector<double>> in_order;
    for (uint64_t pass = 0; pass < 8; ++pass) in_order.push_back(read_all(first, pass, 77));
    // A second worker, a block further on, reads the passes backwards.
    lvx_rqmc_c second(&render.blocks, 2, 4711);
    second.next_sample();
    for (uint64_t pass = 8; pass-- > 0;) EXPECT_EQ(read_all(second, pass, 77), in_order[pass]) << "pass " << pass;
    EXPECT_EQ(count_same(read_all(second, 3, 78), in_order[3]), 0) << "another pixel";
    render_fixture_t other_seed;
    lvx_rqmc_c other_render(&other_seed.blocks, 1, 4712);
    EXPECT_EQ(count_same(read_all(other_render, 3, 77), in_order[3]), 0) << "another render";
}

// Each pixel's first N passes estimate an integral through every dimension
// the kernel reads. Over many pixels the squared error must not exceed what
// N independent samples leave, variance / N, by more than four standard
// deviations of its own estimate over that many pixels of independent
// samples (from the fourth moment of an N-sample mean). A sequence
// stratified at every power of two does several times better; one whose
// first points crowd (a shift of a large-base Halton set) does worse.
TEST(Sampler, NoDimensionIntegratesWorseThanIndependentSamples) {
    const std::vector<named_accessor_t> accessors = sequence_accessors();
    std::vector<integrand_t> integrands;
    for (const auto& a : accessors)
        for (auto& f : one_dimension_integrands(a)) integrands.push_back(std::move(f));
    auto accessor = [&](const std::string& name) {
        for (const auto& a : accessors)
            if (a.name == name) return a;
        ADD_FAILURE() << name;
        return accessors[0];
    };
    const std::pair<const char*, const char*> pairs[] = {
        {"pixel_x", "pixel_y"},         {"lens1", "lens2"},           {"light1", "light2"},
        {"light3", "light4"},           {"scatter2 E0", "scatter3 E0"}, {"scatter2 L0", "scatter3 L0"},
        {"scatter2 E1", "scatter3 E1"}, {"scatter2 L4", "scatter3 L4"}, {"scatter2 E8", "scatter3 E8"},
    };
    for (const auto& [a, b] : pairs) integrands.push_back(quarter_disk(accessor(a), accessor(b)));

    constexpr int32_t pixels = 2048;
    const std::vector<int32_t> counts = {4, 16, 64};
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 1);
    const std::vector<double> squared_error = mean_squared_errors(sampler, integrands, pixels, counts);
    for (size_t i = 0; i < integrands.size(); ++i) {
        const integrand_t& f = integrands[i];
        for (int32_t c = 0; c < 3; ++c) {
            const double n = counts[c], s2 = f.variance, s4 = s2 * s2;
            const double independent = s2 / n;
            // The variance of one pixel's squared error under independent
            // samples: E[(mean - integral)^4] - (variance / n)^2.
            const double fourth = f.fourth_moment / (n * n * n) + 3 * (n - 1) * s4 / (n * n * n);
            const double spread = std::sqrt((fourth - independent * independent) / pixels);
            EXPECT_LT(squared_error[i * 3 + size_t(c)], independent + 4 * spread)
                << f.name << " over " << n << " passes: " << squared_error[i * 3 + size_t(c)] / independent
                << " x independent samples' squared error";
        }
    }
}

// Any two dimensions of a pixel, whichever decisions they serve, must be
// jointly uniform as well: over its first N passes a pixel estimates the
// chance that both fall below 1/3, 1/9, no worse than independent samples
// would. Two dimensions that were one scrambled sequence twice over would
// each be stratified and yet have one be a function of the other, and a
// pixel would never converge.
TEST(Sampler, EveryTwoDimensionsAreJointlyUniform) {
    const auto accessors = sequence_accessors();
    const size_t dims = accessors.size();
    constexpr int32_t pixels = 512, passes = 64;
    const double p = 1.0 / 9, variance = p * (1 - p), fourth_moment = p * (1 - p) * (1 - 3 * p + 3 * p * p);
    render_fixture_t render;
    lvx_rqmc_c sampler(&render.blocks, 1);
    const std::vector<double> squared_error = both_below_squared_errors(sampler, accessors, pixels, passes);
    const double n = passes, s4 = variance * variance, independent = variance / n;
    const double fourth = fourth_moment / (n * n * n) + 3 * (n - 1) * s4 / (n * n * n);
    const double bound = independent + 4 * std::sqrt((fourth - independent * independent) / pixels);
    for (size_t a = 0; a < dims; ++a)
        for (size_t b = a + 1; b < dims; ++b)
            EXPECT_LT(squared_error[a * dims + b], bound)
                << accessors[a].name << " with " << accessors[b].name << ": "
                << squared_error[a * dims + b] / independent << " x independent samples' squared error";
}
