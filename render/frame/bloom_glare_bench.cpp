#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

#include "render/frame/bloom_glare.h"
#include "render/frame/outliers.h"

namespace {

// Bloom and glare (with aberration, so three apertures) of a 1920 x 1080
// output, by thread count of the transforms (first argument), with the
// kernels kept from the last iteration, as repeated develops keep them
// (second argument 1), or made afresh every time (0).
void bloom_glare_full_hd(benchmark::State& state) {
    constexpr int32_t width = 1920, height = 1080;
    tonemap_c tonemap;
    pblock_c& lens = tonemap.lens[TONEMAP_SET_MAIN];
    lens.set_int(TONEMAP_LENS_USE_BLOOM, 1);
    lens.set_int(TONEMAP_LENS_USE_GLARE, 1);
    img_c reduced(width, height, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    img_c light(width, height, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    std::mt19937 random(1);
    std::exponential_distribution<float> radiance(2.0f);
    float* p = reinterpret_cast<float*>(reduced.buf());
    for (int64_t i = 0; i < int64_t{width} * height * 3; ++i) p[i] = radiance(random);

    float base_scale = 1.0f;
    develop_worker_t record{};
    record.tonemap = &tonemap;
    record.set = TONEMAP_SET_MAIN;
    record.reduced = &reduced;
    record.light = &light;
    record.base_scale = &base_scale;
    record.bands = int32_t(state.range(0));
    bloom_glare_c kept;
    if (state.range(1)) kept.apply(record);
    // Processor time of all threads: the work, whatever else the machine runs.
    const std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        if (state.range(1)) {
            kept.apply(record);
        } else {
            bloom_glare_c fresh;
            fresh.apply(record);
        }
        benchmark::DoNotOptimize(light.buf());
    }
    state.counters["cpu_ms"] =
        1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}

// The outlier filter over the develop buffer of a 1920 x 1080 output
// supersampled by 2, in one band: a noisy field (argument 1), where many
// windows fire, or a smooth one with a speckle in every 500 pixels.
void outliers_full_hd(benchmark::State& state) {
    frame_c frame;
    frame.create(FRAME_STORAGE_COMPACT, 1920, 1080, 2, nullptr);
    std::mt19937 random(2);
    std::exponential_distribution<float> radiance(2.0f);
    std::uniform_int_distribution<int32_t> speckle(0, 499);
    frame_channel_c& buffer = *frame.develop_buffer();
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            color3_t c{radiance(random), radiance(random), radiance(random)};
            if (!state.range(0)) {
                const float v = (speckle(random) ? 0.2f : 4.0f) + x * 1e-4f;
                c = {v, v + y * 1e-4f, v};
            }
            buffer.set_packed(x, y, c);
        }
    outlier_filter_c filter;
    filter.prepare(frame.width(), frame.height(), 1);
    for (auto _ : state) {
        filter.keep_margins(buffer, 0, 0, frame.height());
        filter.filter_band(buffer, 0, 0, frame.height());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{frame.width()} * frame.height());
}

}  // namespace

BENCHMARK(bloom_glare_full_hd)->ArgsProduct({{1, 8}, {0, 1}})->ArgNames({"threads", "kept"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(outliers_full_hd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
