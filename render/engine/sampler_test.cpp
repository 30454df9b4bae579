#include "render/engine/sampler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct render_fixture_t {
    std::unique_ptr<scramble_tables> tables = scramble_tables_create(96, 4711);
    sample_block_counter_c blocks;
};

// Every dimension's value at sample n, computed apart from any sampler.
std::vector<double> dimension_values(const scramble_tables* tables, uint64_t n) {
    rqmc_c rqmc;
    rqmc.set_dimensions(lvx_rqmc_c::dimension_count);
    std::vector<double> values;
    for (int32_t d = 0; d < rqmc.dimensions(); ++d) values.push_back(radical_inverse_scrambled(rqmc[d], n, tables));
    return values;
}

using accessor_t = std::function<double(lvx_rqmc_c&)>;

struct named_accessor_t {
    std::string name;
    accessor_t read;
    int expected_dimension;
};

// The dimension of every Halton accessor, as the path tracer relies on them.
std::vector<named_accessor_t> halton_accessors() {
    std::vector<named_accessor_t> list = {
        {"pixel_x", [](lvx_rqmc_c& s) { return s.pixel_x_dim(); }, 0},
        {"pixel_y", [](lvx_rqmc_c& s) { return s.pixel_y_dim(); }, 1},
        {"light1", [](lvx_rqmc_c& s) { return s.light_dim1(); }, 5},
        {"light2", [](lvx_rqmc_c& s) { return s.light_dim2(); }, 6},
        {"light3", [](lvx_rqmc_c& s) { return s.light_dim3(); }, 7},
        {"light4", [](lvx_rqmc_c& s) { return s.light_dim4(); }, 8},
        {"light5", [](lvx_rqmc_c& s) { return s.light_dim5(); }, 9},
        {"lens1", [](lvx_rqmc_c& s) { return s.lens_dim1(); }, 26},
        {"lens2", [](lvx_rqmc_c& s) { return s.lens_dim2(); }, 27},
        {"lens3", [](lvx_rqmc_c& s) { return s.lens_dim3(); }, 28},
    };
    const int early[5][2][3] = {
        // eye v0..2, light v0..2 of scatter1, scatter2, scatter3, layer, roulette (-1: none)
        {{10, 13, 16}, {19, 22, 25}},
        {{2, 11, 14}, {17, 20, 23}},
        {{3, 12, 15}, {18, 21, 24}},
        {{4, 30, 32}, {29, 31, 33}},
        {{-1, -1, 82}, {-1, -1, 83}},
    };
    const char* names[5] = {"scatter1", "scatter2", "scatter3", "layer", "roulette"};
    for (int kind = 0; kind < 5; ++kind) {
        for (int light = 0; light < 2; ++light) {
            for (int32_t v = 0; v <= 8; ++v) {
                int d;
                if (v < 3) d = early[kind][light][v];
                else if (kind == 0) d = 48 + 6 * (v - 3) + 3 * light;
                else if (kind == 1) d = 46 + 6 * (v - 3) + 3 * light;
                else if (kind == 2) d = 47 + 6 * (v - 3) + 3 * light;
                else if (kind == 3) d = 30 + 2 * (v - 1) + light;
                else d = 82 + 2 * (v - 2) + light;
                if (d < 0) continue;
                const bool eye = light == 0;
                accessor_t read;
                switch (kind) {
                    case 0: read = [eye, v](lvx_rqmc_c& s) { return s.scatter_dim1(eye, v); }; break;
                    case 1: read = [eye, v](lvx_rqmc_c& s) { return s.scatter_dim2(eye, v); }; break;
                    case 2: read = [eye, v](lvx_rqmc_c& s) { return s.scatter_dim3(eye, v); }; break;
                    case 3: read = [eye, v](lvx_rqmc_c& s) { return s.layer_dim(eye, v); }; break;
                    default: read = [eye, v](lvx_rqmc_c& s) { return s.roulette_dim(eye, v); }; break;
                }
                list.push_back({std::string(names[kind]) + (eye ? " E" : " L") + std::to_string(v), read, d});
            }
        }
    }
    return list;
}

// The tempered word times 1 / (2^32 - 1), so both 0 and 1 are possible.
double twister_value(uint32_t word) { return word * (1.0 / 4294967295.0); }
double twister_value(std::mt19937& reference) { return twister_value(reference()); }

}  // namespace

TEST(Sampler, EveryHaltonAccessorIsZeroBeforeTheFirstSample) {
    render_fixture_t render;
    lvx_rqmc_c sampler(render.tables.get(), &render.blocks, 1);
    for (const auto& accessor : halton_accessors()) EXPECT_EQ(accessor.read(sampler), 0.0) << accessor.name;
}

TEST(Sampler, EachOfTheNinetySixDimensionsBelongsToOneAccessor) {
    render_fixture_t render;
    lvx_rqmc_c sampler(render.tables.get(), &render.blocks, 1);
    for (int i = 0; i < 12346; ++i) sampler.next_sample();
    const uint64_t n = sampler.sample_number();
    ASSERT_EQ(n, 12345u);
    const std::vector<double> values = dimension_values(render.tables.get(), n);
    ASSERT_EQ(std::set<double>(values.begin(), values.end()).size(), values.size());

    std::set<int> used;
    for (const auto& accessor : halton_accessors()) {
        const double v = accessor.read(sampler);
        int found = -1;
        for (int d = 0; d < static_cast<int>(values.size()); ++d)
            if (values[d] == v) found = d;
        EXPECT_EQ(found, accessor.expected_dimension) << accessor.name;
        EXPECT_TRUE(used.insert(found).second) << accessor.name << " reuses dimension " << found;
        EXPECT_EQ(accessor.read(sampler), v) << accessor.name << " read twice";
    }
    EXPECT_EQ(used.size(), 96u);

    // The next sample moves every dimension to its value there.
    sampler.next_sample();
    const std::vector<double> next = dimension_values(render.tables.get(), n + 1);
    for (const auto& accessor : halton_accessors())
        EXPECT_NEAR(accessor.read(sampler), next[accessor.expected_dimension], 1e-12) << accessor.name;
}

TEST(Sampler, OneWorkerSeesEverySampleNumberInOrder) {
    render_fixture_t render;
    lvx_rqmc_c sampler(render.tables.get(), &render.blocks, 1);
    for (uint64_t expected = 0; expected <= 65536 + 3; ++expected) {
        sampler.next_sample();
        ASSERT_EQ(sampler.sample_number(), expected);
    }
    EXPECT_EQ(render.blocks.take(), 2u);
}

TEST(Sampler, WorkersTakeBlocksInTheOrderTheyAsk) {
    render_fixture_t render;
    lvx_rqmc_c a(render.tables.get(), &render.blocks, 1);
    lvx_rqmc_c b(render.tables.get(), &render.blocks, 2);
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
    lvx_rqmc_c a(render.tables.get(), &render.blocks, 1);
    lvx_rqmc_c b(render.tables.get(), &render.blocks, 2);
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
    lvx_rqmc_c worker(render.tables.get(), &render.blocks, 1);
    worker.next_sample();
    lvx_rqmc_c preview_worker(preview.tables.get(), &preview.blocks, 1);
    preview_worker.next_sample();
    EXPECT_EQ(preview_worker.sample_number(), 0u);
    for (int i = 0; i < 65536; ++i) worker.next_sample();
    EXPECT_EQ(worker.sample_number(), 65536u);
}

TEST(Sampler, PseudoRandomDrawsFollowTheMersenneTwister) {
    for (int32_t seed : {5489, 0, -1, 123456789}) {
        render_fixture_t render;
        lvx_rqmc_c sampler(render.tables.get(), &render.blocks, seed);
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
    lvx_rqmc_c sampler(render.tables.get(), &render.blocks, 5489);
    for (int i = 0; i < 9999; ++i) sampler.random();
    EXPECT_EQ(sampler.random(), twister_value(4123659995u));
}

TEST(Sampler, AFixedSeedGivesTheSameNumbersInEveryRun) {
    std::vector<double> runs[2];
    for (auto& run : runs) {
        render_fixture_t render;
        lvx_rqmc_c sampler(render.tables.get(), &render.blocks, 99);
        for (int i = 0; i < 1000; ++i) {
            sampler.next_sample();
            run.push_back(sampler.pixel_x_dim());
            run.push_back(sampler.scatter_dim2(false, 4));
            run.push_back(sampler.random());
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// Named by its pixel, a sample reads point `pass` of each dimension's
// sequence, moved around the unit circle by an offset of that pixel and
// dimension: one pixel's passes keep the sequence's spacing, and two pixels'
// offsets differ.
TEST(Sampler, APixelReadsItsOwnRotationOfTheSequence) {
    render_fixture_t render;
    lvx_rqmc_c sampler(render.tables.get(), &render.blocks, 1);
    auto read_all = [&](uint64_t pass, uint64_t pixel_key) {
        sampler.next_sample();
        sampler.set_pixel(pass, pixel_key);
        std::vector<double> values;
        for (const auto& accessor : halton_accessors()) values.push_back(accessor.read(sampler));
        return values;
    };
    const auto accessors = halton_accessors();
    const std::vector<double> start = read_all(0, 77), other = read_all(0, 78);
    int32_t same = 0;
    for (size_t a = 0; a < accessors.size(); ++a) {
        EXPECT_TRUE(start[a] >= 0 && start[a] < 1) << accessors[a].name;
        same += start[a] == other[a];
    }
    EXPECT_EQ(same, 0);
    for (const uint64_t pass : {uint64_t{1}, uint64_t{2}, uint64_t{9}, uint64_t{1000}}) {
        const std::vector<double> moved = read_all(pass, 77);
        const std::vector<double> points = dimension_values(render.tables.get(), pass);
        for (size_t a = 0; a < accessors.size(); ++a) {
            const double step = moved[a] - start[a] + (moved[a] < start[a] ? 1.0 : 0.0);
            EXPECT_NEAR(step, points[size_t(accessors[a].expected_dimension)], 1e-12)
                << accessors[a].name << ", pass " << pass;
        }
    }
    // The next sample without a pixel reads the plain sequence again.
    sampler.next_sample();
    EXPECT_NEAR(sampler.light_dim1(), dimension_values(render.tables.get(), sampler.sample_number())[5], 1e-12);
}
