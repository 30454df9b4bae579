#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

#include "render/frame/bloom_glare.h"
#include "render/frame/outliers.h"

namespace {

// A 1920 x 1080 output of noisy light with bloom and glare on (glare with
// its aberration, so three apertures), transforms over `threads` threads.
struct full_hd_post_t {
    static constexpr int32_t width = 1920, height = 1080;
    tonemap_c tonemap;
    img_c reduced{width, height, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr};
    img_c light{width, height, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr};
    float base_scale = 1.0f;
    develop_worker_t record{};

    explicit full_hd_post_t(int32_t threads) {
        lens().set_int(TONEMAP_LENS_USE_BLOOM, 1);
        lens().set_int(TONEMAP_LENS_USE_GLARE, 1);
        std::mt19937 random(1);
        std::exponential_distribution<float> radiance(2.0f);
        float* p = reinterpret_cast<float*>(reduced.buf());
        for (int64_t i = 0; i < int64_t{width} * height * 3; ++i) p[i] = radiance(random);
        record.tonemap = &tonemap;
        record.set = TONEMAP_SET_MAIN;
        record.reduced = &reduced;
        record.light = &light;
        record.base_scale = &base_scale;
        record.bands = threads;
    }
    pblock_c& lens() { return tonemap.lens[TONEMAP_SET_MAIN]; }
};

// Runs step once per iteration, with the processor time of all threads:
// the work, whatever else the machine runs.
template <typename Step>
void time_steps(benchmark::State& state, const img_c& light, Step step) {
    const std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(light.buf());
    }
    state.counters["cpu_ms"] =
        1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t{full_hd_post_t::width} * full_hd_post_t::height);
}

// By thread count (first argument), with the kernels kept from the last
// iteration, as repeated develops keep them (second argument 1), or made
// again after a settings change (0: "Glare" goes between 50 and 51). The
// first apply, which also allocates, is not timed.
void bloom_glare_full_hd(benchmark::State& state) {
    full_hd_post_t post(int32_t(state.range(0)));
    bloom_glare_c kept;
    kept.apply(post.record);
    int32_t glare = 50;
    time_steps(state, post.light, [&] {
        if (!state.range(1)) {
            glare = 101 - glare;
            post.lens().set_int(TONEMAP_LENS_GLARE, glare);
        }
        kept.apply(post.record);
    });
}

// On a fresh object every time, as the first develop of a frame at its
// size: with the allocation of the kernels and grids.
void bloom_glare_first_full_hd(benchmark::State& state) {
    full_hd_post_t post(int32_t(state.range(0)));
    time_steps(state, post.light, [&] {
        bloom_glare_c fresh;
        fresh.apply(post.record);
    });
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

BENCHMARK(bloom_glare_full_hd)->ArgsProduct({{1, 6, 8}, {0, 1}})->ArgNames({"threads", "kept"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bloom_glare_first_full_hd)->ArgName("threads")->Arg(1)->Arg(6)->Arg(8)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(outliers_full_hd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
