// Saving a frame-buffer file of a render at supersampling 2 with all ten
// light layers (compact storage): how long a host holds its workers (the
// image taken in memory) and how long the file takes, at 1080p and 4k, to
// memory (/dev/shm) and to disk (the working folder).

#include "app/dsi.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/thread.h"
#include "render/frame/frame.h"

namespace {

// Every stored pixel of every layer lit, counted and weighted, every
// output pixel of every splat layer lit: the writers' work does not depend
// on the values, but a compact block without light decodes sooner.
const frame_c& rendered_frame(int32_t height) {
    static frame_c frames[2];
    frame_c& frame = frames[height > 1080 ? 1 : 0];
    if (frame.width() > 0) return frame;
    channel_enables_t enables{};
    for (int32_t c = 0; c < frame_light_layers; ++c) enables.channel[c] = 1;
    frame.create(FRAME_STORAGE_COMPACT, height * 16 / 9, height, 2, &enables);
    frame.set_filter_radius(2);
    run_shares(frame.height(), 8, [&frame](int32_t first, int32_t end, int32_t) {
        for (int32_t y = first; y < end; ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                for (int32_t c = 0; c < frame_light_layers; ++c)
                    frame.channel(FRAME_CHANNEL(c))->add(x, y, color3_t{{0.5f + c, 1.0f + x % 7, 2.0f + y % 5}});
                frame.add_weight(x, y, 0.75f);
                frame.count_sample(x, y);
                if (x % 2 == 0 && y % 2 == 0)
                    for (int32_t c = 0; c < frame_light_layers; ++c)
                        frame.add_splat(FRAME_CHANNEL(c), x / 2, y / 2, color3_t{{0.25f, 0.5f + c, 0.125f}});
            }
    });
    return frame;
}

std::string file_path(int64_t to_disk) { return to_disk ? "dsi_bench.dsi" : "/dev/shm/dsi_bench.dsi"; }

// What a host holds its workers for: the file's image taken in memory.
void dsi_hold(benchmark::State& state) {
    const frame_c& frame = rendered_frame(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();  // made while the workers still run
        auto image = std::make_unique<dsi_image_c>();
        image->reserve(frame);
        state.ResumeTiming();
        benchmark::DoNotOptimize(image->take(frame));
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
}

// A whole save: the image taken, then written.
void dsi_save(benchmark::State& state) {
    const frame_c& frame = rendered_frame(static_cast<int32_t>(state.range(0)));
    const std::string path = file_path(state.range(1));
    for (auto _ : state) {
        {
            dsi_image_c image;
            benchmark::DoNotOptimize(image.reserve(frame) && image.take(frame) && image.write(path.c_str()));
        }
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
    }
}

// The file written straight from the frame: what a host holds its workers
// for when the image's memory cannot be had.
void dsi_write_file(benchmark::State& state) {
    const frame_c& frame = rendered_frame(static_cast<int32_t>(state.range(0)));
    const std::string path = file_path(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(dsi_write(frame, path.c_str()));
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(dsi_hold)->ArgName("height")->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dsi_save)
    ->ArgNames({"height", "disk"})
    ->ArgsProduct({{1080, 2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(dsi_write_file)
    ->ArgNames({"height", "disk"})
    ->ArgsProduct({{1080, 2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
