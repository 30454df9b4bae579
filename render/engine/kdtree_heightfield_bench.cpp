/*
 * Benchmarks the displacement heightfield at refinement 256: each iteration of the first benchmark
 * builds a fresh tree from a noise map, and the second runs the same 100000 texture-space segments
 * through one tree per iteration.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/cpu.h"
#include "foundation/trace.h"
#include "render/engine/kdtree.h"
#include "render/engine/ray_hit.h"
#include "render/material/map.h"

// The displacement heightfield: its build from a noise map at the default
// refinement, and texture-space segments through a prism's worth of
// heights (a few tiles across, top to bottom), as displacement shells ask.

namespace {

// A scalar map with an active noise submap, so the build samples varying heights.
struct noise_map_t {
    noise_map_t() : map(MAP_KIND_SCALAR) {
        map.create_submap(SUBMAP_NOISE);
        map.factor_block.set_int(MAP_ACTIVE, 1);
    }
    lvx_map_c map;
};

void kdtree_heightfield_build(benchmark::State& state) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    noise_map_t noise;
    for (auto _ : state) {
        lvx_kdtree_c tree;
        // At refinement 256 the build holds 2 * 256 * 256 = 131072 triangles.
        tree.build_heightfield(&quiet, &noise.map, int32_t(state.range(0)));
        state.counters["tris"] = tree.prim_count;
        state.counters["MB"] = double(tree.memory_bytes) / (1 << 20);
    }
}
// Fixed at three iterations, each timing a whole build.
BENCHMARK(kdtree_heightfield_build)->Arg(256)->Iterations(3)->Unit(benchmark::kMillisecond);

void kdtree_heightfield_query(benchmark::State& state) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    noise_map_t noise;
    lvx_kdtree_c tree;
    tree.build_heightfield(&quiet, &noise.map, int32_t(state.range(0)));
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> any(0, 1), across(-0.05, 0.05);
    struct segment_t {
        double o[3], d[3];
    };
    std::vector<segment_t> segments(100000);
    for (segment_t& s : segments) {
        // Origins spread over four tiles each way at the top height; each segment falls one unit
        // while drifting at most 0.05 in u and v.
        s.o[0] = any(rng) * 4, s.o[1] = any(rng) * 4, s.o[2] = 1;
        s.d[0] = across(rng), s.d[1] = across(rng), s.d[2] = -1;
    }
    // Water at zero lifts no lower bound, so the whole height range is searched.
    const float water = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const segment_t& s : segments) {
            ray_hit_t hit;
            tree.intersect_periodic(hit, s.o, s.d, &water);
            hits += hit.hit;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(segments.size()));
    // The share of segments that hit.
    state.counters["hit_share"] = double(hits) / double(state.iterations() * segments.size());
}
BENCHMARK(kdtree_heightfield_query)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
