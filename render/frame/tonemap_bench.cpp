/*
 * Times map_pixel over a fixed random 256 x 256 image under three settings: block defaults, a
 * colour-corrected set and the faux colour operator. Each case changes blocks of set 0 and
 * prepares TONEMAP_SET_MAIN before the timed loop, so prepare_set is not measured.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/frame/tonemap.h"

namespace {

enum bench_settings_e { DEFAULTS, CORRECTED, FAUX };

// Develop-like work: every pixel of a 256 x 256 image of random HDR colours.
void tonemap_map_pixel(benchmark::State& state) {
    tonemap_c tonemap;
    switch (state.range(0)) {
    case CORRECTED:
        tonemap.tone[0].set_int(TONE_BRIGHTNESS, 10);
        tonemap.tone[0].set_int(TONE_CONTRAST, 20);
        tonemap.post[0].set_int(POST_RED, 10);
        tonemap.post[0].set_int(POST_SATURATION, 20);
        tonemap.post[0].set_int(POST_KELVIN, 3100);
        break;
    case FAUX: tonemap.tone[0].set_int(TONE_OPERATOR, TONEMAP_FAUX_COLOR); break;
    default: break;
    }
    tonemap.prepare_set(TONEMAP_SET_MAIN);

    constexpr int32_t size = 256;
    std::vector<float> source(size_t(size) * size * 3);
    std::mt19937 random(1);
    std::exponential_distribution<float> radiance(2.0f);
    // An exponential with rate 2 gives a mean of 0.5 with a long tail above 1; seed 1 keeps the
    // image the same from run to run.
    for (float& v : source) v = radiance(random);
    std::vector<float> pixels(source.size());

    for (auto _ : state) {
        // map_pixel works in place, so each iteration starts from the source again instead of
        // mapping already mapped values.
        pixels = source;
        float* p = pixels.data();
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x, p += 3) tonemap.map_pixel(p, TONEMAP_SET_MAIN, x, y, size, size, true);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Items are pixels: 65536 per iteration.
    state.SetItemsProcessed(state.iterations() * size * size);
}

}  // namespace

BENCHMARK(tonemap_map_pixel)->Arg(DEFAULTS)->Arg(CORRECTED)->Arg(FAUX);
