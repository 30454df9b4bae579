/*
 * Measures the cost of one `eval` or `sample` call on the basic layer's BRDF for a few roughness,
 * anisotropy and transmittance rows. Each benchmark builds a `bench_t` from its row, then calls
 * the layer's `brdf` over and over on the same hit. The scene it passes is a query that reports no
 * hits. Each iteration counts as one item processed.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/material/dirt_occlusion.h"
#include "render/material/layer_basic.h"

namespace {

// Every `intersect` reports a miss, so no ray the BRDF casts finds anything.
class nothing_c : public ray_query_c {
public:
    void intersect(ray_hit_t& hit, const double*, const double*, int32_t, double, double,
                   const lvx_object_c*) const override {
        hit.hit = 0;
    }
};

// A basic layer at its defaults but for these rows, and a hit on the xy
// plane.
struct bench_t {
    // `update` comes after the parameter writes, so the `brdf` read later is built from them.
    bench_t(float roughness, float anisotropy, int32_t transmittance) {
        layer.blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, roughness);
        layer.blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ANISOTROPY, anisotropy);
        layer.blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, transmittance);
        layer.update();
        // This gives an orthonormal frame at the hit: normal +z, with tangents along x and y.
        hit.normal[2] = hit.geometric_normal[2] = 1;
        hit.tangent_u[0] = hit.tangent_v[1] = 1;
    }
    layer_basic_c layer;
    sample_block_counter_c blocks;
    // `blocks` is declared before `worker`, so `&blocks` points to a member that is already built.
    lvx_thread_c worker{&blocks, 1, nullptr};
    nothing_c tree;
    ray_hit_t hit;
};

// This is a unit vector travelling downward onto the surface: 0.25 + 0.01 + 0.74 = 1.
const double wi[3] = {0.5, 0.1, -0.86023252670426265};

void brdf_eval(benchmark::State& state) {
    // The anisotropy row is a percentage; for example, 60 becomes 0.6.
    bench_t b(float(state.range(0)), float(state.range(1)) / 100, 0);
    // This is a unit vector leaving above the surface: 0.09 + 0.04 + 0.87 = 1.
    const double wo[3] = {-0.3, 0.2, 0.93273790530888150};
    spectrum_t out;
    for (auto _ : state) {
        b.layer.brdf->eval(b.worker, b.tree, b.hit, true, out, wi, wo);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(brdf_eval)->ArgNames({"roughness", "anisotropy%"})->Args({100, 0})->Args({30, 0})->Args({30, 60});

void brdf_sample(benchmark::State& state) {
    bench_t b(float(state.range(0)), float(state.range(1)) / 100, int32_t(state.range(2)));
    int64_t i = 0;
    for (auto _ : state) {
        spectrum_t weight{};
        // The periods 97, 89 and 83 are coprime, so the (u0, u1, u2) triple only repeats after 97
        // x 89 x 83 iterations.
        double wo[3], u0 = double(i % 97) / 97, u1 = double(i % 89) / 89, u2 = double(i % 83) / 83, scale = 1;
        ++i;
        // Clearing the media each iteration starts every sample from the same empty media.
        b.worker.media.clear();
        benchmark::DoNotOptimize(
            b.layer.brdf->sample(b.worker, b.tree, b.hit, true, 1, weight, wi, wo, u0, u1, u2, scale));
        benchmark::DoNotOptimize(weight);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(brdf_sample)
    ->ArgNames({"roughness", "anisotropy%", "transmittance"})
    ->Args({100, 0, 0})
    ->Args({30, 0, 0})
    ->Args({30, 60, 0})
    ->Args({0, 0, 1})
    ->Args({30, 0, 1});

}  // namespace
