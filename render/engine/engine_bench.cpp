#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <thread>
#include <vector>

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

// An environment variable as a positive number, else the fallback.
double environment_number(const char* name, double fallback) {
    const char* text = std::getenv(name);
    const double value = text ? std::atof(text) : 0.0;
    return value > 0 ? value : fallback;
}

// The light layers' sum of every pixel as CIE XYZ averages, written as a
// colour PFM (rows bottom to top): what an outside script compares with a
// reference render.
bool write_xyz_pfm(frame_c& frame, const char* path) {
    frame.update_scale();
    const int32_t width = frame.width(), height = frame.height();
    std::vector<float> row(size_t(width) * 3);
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "PF\n%d %d\n-1\n", width, height);
    bool written = true;
    for (int32_t y = height - 1; y >= 0 && written; --y) {
        for (int32_t x = 0; x < width; ++x) {
            color3_t sum{0, 0, 0};
            for (int32_t layer = 0; layer < frame_light_layers; ++layer) {
                const color3_t c = frame.get_color(static_cast<FRAME_CHANNEL>(layer), x, y);
                for (int i = 0; i < 3; ++i) sum[i] += c[i];
            }
            for (int i = 0; i < 3; ++i) row[size_t(x) * 3 + i] = sum[i];
        }
        written = std::fwrite(row.data(), sizeof(float), row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && written;
}

// Renders the engine's scene at width x height (1280 x 960 unless given)
// with `workers` workers. Workers add to one shared frame: at a
// thumbnail's size its cache lines would travel between the processors
// with nearly every add, which a render at a working size rarely meets.
// With `image`, the frame is written there as an XYZ PFM at the end.
void measure_render(benchmark::State& state, lvx_engine_c& engine, int32_t workers, int32_t width = 1280,
                    int32_t height = 960, std::chrono::milliseconds run = run_per_iteration,
                    const char* image = nullptr) {
    lvx_scene_c& scene = engine.scene();
    scene.render_block.set_int(RENDER_CPU_THREADS, workers);
    // Without limits: the host would end the render during the measurement.
    for (lvx_kernel_c* kernel : scene.kernels) kernel->clear_limits();
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    resolution->res_block.set_int(RESOLUTION_WIDTH, width);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, height);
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
        const auto until = std::chrono::steady_clock::now() + run;
        engine.resume();
        while (std::chrono::steady_clock::now() < until) sleep_ms(10);
        engine.pause();
        samples += host.buffer.total_samples() - samples_before;
        rays += rays_cast(engine) - rays_before;
    }
    const double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    if (image && !write_xyz_pfm(host.buffer, image)) state.SkipWithError("the image could not be written");
    engine.stop("nopath", true);
    state.counters["samples/cpu_s"] = cpu_seconds > 0 ? static_cast<double>(samples) / cpu_seconds : 0.0;
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
    state.counters["samples/s/worker"] =
        benchmark::Counter(static_cast<double>(samples) / workers, benchmark::Counter::kIsRate);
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

// The Cornell box sample scene at 256 x 256, the scene docs/bench/cornell.pbrt
// matches for other renderers, at one, six and all hardware threads.
// LVX_BENCH_SECONDS sets each of the two runs' length (2 s), LVX_BENCH_SEED
// the render seed and LVX_BENCH_IMAGE a PFM file that receives the frame:
// the noise at equal time is measured against a long render's image.
void engine_cornell_256(benchmark::State& state) {
    lvx_engine_c engine;
    build_cornell_scene(engine.scene());
    lvx_scene_c& scene = engine.scene();
    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
    scene.render_block.set_int(RENDER_SEED, static_cast<int32_t>(environment_number("LVX_BENCH_SEED", 0)));
    const auto run = std::chrono::milliseconds(static_cast<int64_t>(1000 * environment_number("LVX_BENCH_SECONDS", 2)));
    measure_render(state, engine, static_cast<int32_t>(state.range(0)), 256, 256, run, std::getenv("LVX_BENCH_IMAGE"));
}

// The same scene rendered to whole passes (LVX_BENCH_PASSES, 4 unless
// given) by one worker, then written to LVX_BENCH_IMAGE when that is set:
// whole passes give every pixel the same number of samples, as a renderer
// that takes a count of samples per pixel does.
void engine_cornell_256_passes(benchmark::State& state) {
    const auto passes = static_cast<int32_t>(environment_number("LVX_BENCH_PASSES", 4));
    uint64_t samples = 0;
    const std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        lvx_engine_c engine;
        lvx_scene_c& scene = engine.scene();
        build_cornell_scene(scene);
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
        scene.render_block.set_int(RENDER_CPU_THREADS, 1);
        scene.render_block.set_int(RENDER_SEED, static_cast<int32_t>(environment_number("LVX_BENCH_SEED", 0)));
        auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
        resolution->res_block.set_int(RESOLUTION_WIDTH, 256);
        resolution->res_block.set_int(RESOLUTION_HEIGHT, 256);
        scene.kernels[RENDER_KERNEL_BIDIRECTIONAL]->limit_passes(passes);
        trace_null_c trace;
        test_render_host_c host(engine);
        engine.start("nopath", &trace, &host);
        if (!host.wait_until_idle(std::chrono::hours(1))) {
            state.SkipWithError("the render did not end");
            return;
        }
        samples += host.buffer.total_samples();
        const char* image = std::getenv("LVX_BENCH_IMAGE");
        if (image && !write_xyz_pfm(host.buffer, image)) state.SkipWithError("the image could not be written");
    }
    const double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    state.counters["samples/cpu_s"] = cpu_seconds > 0 ? static_cast<double>(samples) / cpu_seconds : 0.0;
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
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

void cornell_arguments(benchmark::internal::Benchmark* bench) {
    const auto all = static_cast<int64_t>(
        std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, lvx_engine_c::max_workers));
    bench->Arg(1);
    if (all > 6) bench->Arg(6);
    if (all > 1) bench->Arg(all);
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
BENCHMARK(engine_cornell_256)->Apply(cornell_arguments)->ArgNames({"workers"})->Iterations(2)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engine_cornell_256_passes)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(engine_unbiased)->Apply(unbiased_arguments)->ArgNames({"scene", "workers"})->Iterations(2)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
