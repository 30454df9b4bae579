#include "render/engine/sampler.h"

#include <benchmark/benchmark.h>

// One sample's worth of decisions, as a render asks them: the pixel's pass
// named, then lens, a light start and four vertices on each subpath.
static void sampler_sample(benchmark::State& state) {
    sample_block_counter_c blocks;
    lvx_rqmc_c sampler(&blocks, 1);
    uint64_t pixel = 0;
    for (auto _ : state) {
        sampler.next_sample();
        sampler.set_pixel(sampler.sample_number() >> 16, ++pixel * 0x9e3779b97f4a7c15ull);
        double sum = sampler.pixel_x_dim() + sampler.pixel_y_dim() + sampler.lens_dim1() + sampler.lens_dim2();
        sum += sampler.light_dim1() + sampler.light_dim2() + sampler.light_dim3();
        for (int32_t v = 0; v < 4; ++v) {
            for (bool eye : {true, false}) {
                sum += sampler.layer_dim(eye, v) + sampler.scatter_dim1(eye, v) + sampler.scatter_dim2(eye, v) +
                       sampler.scatter_dim3(eye, v) + sampler.roulette_dim(eye, v);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sampler_sample);

static void sampler_random(benchmark::State& state) {
    sample_block_counter_c blocks;
    lvx_rqmc_c sampler(&blocks, 1);
    for (auto _ : state) benchmark::DoNotOptimize(sampler.random());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sampler_random);
