#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

#include "render/frame/develop.h"

namespace {

// A full develop of a 1920 x 1080 frame with two light layers into the
// 8-bit display image, by band count (first argument); the second switches
// bloom and glare (with its aberration, the default) on. Develops repeat
// with the same settings, as the display's do while a render runs: the
// first, which makes the bloom and glare kernels, is not timed.
void develop_full_hd(benchmark::State& state) {
    constexpr int32_t width = 1920, height = 1080;
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = enables.channel[FRAME_CHANNEL_LAYER1] = 1;
    frame_c frame;
    frame.create(FRAME_STORAGE_COMPACT, width, height, 1, &enables);
    std::mt19937 random(1);
    std::exponential_distribution<float> radiance(2.0f);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            for (FRAME_CHANNEL layer : {FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_LAYER1})
                frame.channel(layer)->add(x, y, color3_t{radiance(random), radiance(random), radiance(random)});
            frame.count_sample();
        }

    tonemap_c tonemap;
    tonemap.current.layer(TONEMAP_SET_MAIN, 1).set_int(LAYER_KELVIN, 3100);
    const int32_t post = state.range(1) ? 1 : 0;
    tonemap.lens[TONEMAP_SET_MAIN].set_int(TONEMAP_LENS_USE_BLOOM, post);
    tonemap.lens[TONEMAP_SET_MAIN].set_int(TONEMAP_LENS_USE_GLARE, post);
    develop_settings_t settings;
    settings.tonemap = &tonemap;
    settings.light_layers = true;
    settings.cpu_threads = int32_t(state.range(0));
    img_c image(width, height, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);

    develop_frame(settings, frame, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN);
    // Processor time of all threads: the work, whatever else the machine runs.
    const std::clock_t cpu_start = std::clock();
    for (auto _ : state) {
        develop_frame(settings, frame, image, FRAME_CHANNEL_LAYER0, nullptr, TONEMAP_SET_MAIN);
        benchmark::DoNotOptimize(image.buf());
    }
    state.counters["cpu_ms"] =
        1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}

}  // namespace

BENCHMARK(develop_full_hd)->ArgsProduct({{1, 2, 4, 8}, {0, 1}})->ArgNames({"threads", "bloom_glare"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
