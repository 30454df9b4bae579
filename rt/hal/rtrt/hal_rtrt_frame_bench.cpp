// The ray-traced preview's present within the first pass at 4k: a
// sixty-fourth of a pass more before each, so that each one searches the
// unsampled pixels' stand-ins again, on range(0) threads (the render
// scene's CPU threads), with range(1) percent of the pixels sampled. And
// the present of a range(0) x range(1) image under range(2) full-width
// lines spread evenly down it (a far grid's lines close up more, near ones
// lie far apart: both in one picture).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "render/engine/engine.h"
#include "render/frame/frame.h"
#include "render/material/color.h"
#include "render/scene/scene.h"
#include "rt/hal/rtrt/hal_rtrt.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"
#include "rt/hal/rtrt/rtrt_context.h"

namespace {

void rtrt_present_first_pass(benchmark::State& state) {
    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    hal.begin_frame(3840, 2160);
    hal.job().scene().render_block.set_int(RENDER_CPU_THREADS, static_cast<int32_t>(state.range(0)));
    rtrt_context_c& host = hal.host();
    const int32_t width = view.image->w(), height = view.image->h();
    std::mt19937 random(7);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (random() % 100 >= uint32_t(state.range(1))) continue;
            host.add_color(0, FRAME_CHANNEL_LAYER0, x, y, color3_t{{0.2f, 0.3f, 0.4f}});
            host.sample_done(0, x, y);
        }
    }
    const int64_t pixels = int64_t(width) * height;
    for (auto _ : state) {
        state.PauseTiming();
        for (int64_t k = 0; k < pixels / 64; ++k) host.sample_done(0, 0, 0);
        state.ResumeTiming();
        view.present();
        benchmark::DoNotOptimize(view.image->pixel_at(1, 1));
    }
}

void rtrt_present_lines(benchmark::State& state) {
    hal_rtrt_frame_c view;
    hal_rtrt_c hal(&view);
    hal.begin_frame(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const auto lines = static_cast<int32_t>(state.range(2));
    // From the top, each line a little lower than the one before it drew
    // closer, and each slightly tilted, as a grid's lines seen from above
    // the floor.
    for (int32_t k = 0; k < lines; ++k) {
        const float s = float(k) / float(lines), y = 1.0f - 2.0f * s * s;
        const float from[2] = {-1.0f, y}, to[2] = {1.0f, y - 0.01f}, grey[3] = {0.1f, 0.1f, 0.1f};
        view.add_line(from, to, grey);
    }
    for (auto _ : state) {
        view.present();
        benchmark::DoNotOptimize(view.image->pixel_at(1, 1));
    }
}

}  // namespace

BENCHMARK(rtrt_present_lines)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 2000})
    ->Args({1920, 1080, 16384})
    ->Args({3840, 2160, 16384})
    ->ArgNames({"w", "h", "lines"})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(rtrt_present_first_pass)
    ->ArgsProduct({{1, 8}, {1, 20, 50}})
    ->ArgNames({"threads", "sampled_percent"})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
