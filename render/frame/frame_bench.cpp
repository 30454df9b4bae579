#include "render/frame/frame.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Made before any benchmark thread starts: the threads of one run share it.
frame_c& frame_1080p(FRAME_STORAGE storage) {
    static frame_c frames[2];
    static const bool made = [] {
        frames[FRAME_STORAGE_FULL].create(FRAME_STORAGE_FULL, 1920, 1080, 1, nullptr);
        frames[FRAME_STORAGE_COMPACT].create(FRAME_STORAGE_COMPACT, 1920, 1080, 1, nullptr);
        return true;
    }();
    (void)made;
    return frames[storage];
}

// Colour adds at random pixels; with several threads all add to one frame,
// as render workers do.
void frame_add_color(benchmark::State& state) {
    frame_c& frame = frame_1080p(static_cast<FRAME_STORAGE>(state.range(0)));
    frame_channel_c& layer = *frame.channel(FRAME_CHANNEL_LAYER0);
    std::mt19937 random(state.thread_index());
    const uint32_t w = frame.width(), h = frame.height();
    for (auto _ : state) {
        const uint32_t r = random();
        layer.add(static_cast<int32_t>(r % w), static_cast<int32_t>((r >> 11) % h), color3_t{0.5f, 1, 2});
    }
    state.SetItemsProcessed(state.iterations());
}

// Every thread adds to the same pixel: the worst contention of the atomic adds.
void frame_add_color_hot_pixel(benchmark::State& state) {
    frame_channel_c& layer = *frame_1080p(FRAME_STORAGE_COMPACT).channel(FRAME_CHANNEL_LAYER0);
    for (auto _ : state) layer.add(5, 5, color3_t{0.5f, 1, 2});
    state.SetItemsProcessed(state.iterations());
}

// A develop's update within the first pass: a 3840 x 2160 frame at
// supersampling range(0) whose pixels have a sample of their own in
// range(1) percent, scattered at random: each update finds every other
// pixel its nearest sampled one, on range(2) threads (a develop's).
void frame_update_scale_first_pass(benchmark::State& state) {
    const auto s = static_cast<int32_t>(state.range(0));
    frame_c frame;
    frame.create(FRAME_STORAGE_COMPACT, 3840, 2160, s, nullptr);
    std::mt19937 random(7);
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x)
            if (random() % 100 < uint32_t(state.range(1))) frame.count_sample(x, y);
    const int64_t pixels = int64_t(frame.width()) * frame.height();
    for (auto _ : state) {
        // A sixty-fourth of a pass more: the update searches again.
        state.PauseTiming();
        for (int64_t k = 0; k < pixels / 64; ++k) frame.count_sample(0, 0);
        state.ResumeTiming();
        frame.update_scale(static_cast<int32_t>(state.range(2)));
        benchmark::DoNotOptimize(frame.get_color(FRAME_CHANNEL_LAYER0, 1, 1));
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

}  // namespace

BENCHMARK(frame_update_scale_first_pass)
    ->ArgsProduct({{1, 2}, {1, 20, 50, 90}, {1, 8}})
    ->ArgNames({"supersampling", "sampled_percent", "threads"})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(frame_add_color)->Arg(FRAME_STORAGE_FULL)->Arg(FRAME_STORAGE_COMPACT)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(frame_add_color_hot_pixel)->Threads(1)->Threads(8)->UseRealTime();
