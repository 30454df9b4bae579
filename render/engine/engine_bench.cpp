#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <thread>

#include "foundation/thread.h"
#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"

// Whole-render throughput: image samples and rays per second, by kernel,
// scene and worker count. Each iteration lets the paused workers run for
// two seconds, so preparing the scene, pausing and resuming are a small
// share of the figure whatever the worker count; samples and rays are
// counted while paused.

namespace {

uint64_t rays_cast(const lvx_engine_c& engine) {
    uint64_t rays = 0;
    for (int32_t i = 0; i < engine.worker_count(); ++i) rays += engine.worker(i)->rays_cast;
    return rays;
}

constexpr auto run_per_iteration = std::chrono::seconds(2);

// Renders the engine's scene at 1280 x 960 with `workers` workers. Workers
// add to one shared frame: at a thumbnail's size its cache lines would
// travel between the processors with nearly every add, which a render at
// a working size rarely meets.
void measure_render(benchmark::State& state, lvx_engine_c& engine, int32_t workers) {
    lvx_scene_c& scene = engine.scene();
    scene.render_block.set_int(RENDER_CPU_THREADS, workers);
    // Without limits: the host would end the render during the measurement.
    for (lvx_kernel_c* kernel : scene.kernels) kernel->clear_limits();
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    resolution->res_block.set_int(RESOLUTION_WIDTH, 1280);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, 960);
    trace_null_c trace;
    test_render_host_c host(engine);
    engine.start("nopath", &trace, &host);
    engine.pause();

    uint64_t samples = 0;
    uint64_t rays = 0;
    // Processor time of all threads: samples per processor second fall with
    // the workers only where they hinder each other, whatever else the
    // machine runs.
    const std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        const uint64_t samples_before = host.buffer.total_samples();
        const uint64_t rays_before = rays_cast(engine);
        const auto until = std::chrono::steady_clock::now() + run_per_iteration;
        engine.resume();
        while (std::chrono::steady_clock::now() < until) sleep_ms(10);
        engine.pause();
        samples += host.buffer.total_samples() - samples_before;
        rays += rays_cast(engine) - rays_before;
    }
    const double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    engine.stop("nopath", true);
    state.counters["samples/cpu_s"] = cpu_seconds > 0 ? static_cast<double>(samples) / cpu_seconds : 0.0;
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
    state.counters["rays/sample"] = samples ? static_cast<double>(rays) / static_cast<double>(samples) : 0.0;
}

// The toon kernel on the room scene: the scaling figure.
void engine_toon_room(benchmark::State& state) {
    lvx_engine_c engine;
    build_room_scene(engine.scene());
    engine.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    measure_render(state, engine, static_cast<int32_t>(state.range(0)));
}

// The bidirectional kernel on each sample scene (first argument, an index
// into sample_scenes) at one, six and all hardware threads (second).
void engine_unbiased(benchmark::State& state) {
    const sample_scene_t& sample = sample_scenes[state.range(0)];
    lvx_engine_c engine;
    sample.build(engine.scene());
    engine.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
    state.SetLabel(sample.name);
    measure_render(state, engine, static_cast<int32_t>(state.range(1)));
}

void unbiased_arguments(benchmark::internal::Benchmark* bench) {
    const auto all = static_cast<int64_t>(
        std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, lvx_engine_c::max_workers));
    for (int64_t scene = 0; scene < static_cast<int64_t>(std::size(sample_scenes)); ++scene) {
        bench->Args({scene, 1});
        if (all > 6) bench->Args({scene, 6});
        if (all > 1) bench->Args({scene, all});
    }
}

// The program's start-up scene (app/scene: 640 x 480, its supersampling and
// thread count) from the start to a limit of `passes` passes, as the program
// renders it from its command line: the native figure beside the Windows
// build's.
void engine_program_scene(benchmark::State& state) {
    uint64_t samples = 0;
    const std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        lvx_engine_c engine;
        trace_null_c trace;
        if (!engine.scene().load(LVX_PROGRAM_SCENE, &trace)) {
            state.SkipWithError("the program's scene did not load");
            return;
        }
        lvx_scene_c& scene = engine.scene();
        lvx_kernel_c* kernel = scene.kernels[RENDER_KERNEL_BIDIRECTIONAL];
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
        kernel->settings.set_int(UNBIASED_USE_MAX_TIME, 0);
        kernel->settings.set_int(UNBIASED_USE_MAX_PASSES, 1);
        kernel->settings.set_int(UNBIASED_MAX_PASSES, static_cast<int32_t>(state.range(0)));
        // The program's frame: the scene's supersampling, the kernel's storage.
        const auto* resolution = static_cast<const lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
        test_render_host_c host(engine, resolution->supersampling(), kernel->frame_storage());
        engine.start("nopath", &trace, &host);
        if (!host.wait_until_idle(std::chrono::minutes(30))) {
            state.SkipWithError("the render did not reach its limit");
            return;
        }
        samples += host.buffer.total_samples();
    }
    const double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    state.counters["cpu_s"] = cpu_seconds / static_cast<double>(state.iterations());
    state.counters["samples/cpu_s"] = cpu_seconds > 0 ? static_cast<double>(samples) / cpu_seconds : 0.0;
}

}  // namespace

BENCHMARK(engine_program_scene)->ArgName("passes")->Arg(1)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(engine_toon_room)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(2)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engine_unbiased)->Apply(unbiased_arguments)->ArgNames({"scene", "workers"})->Iterations(2)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
