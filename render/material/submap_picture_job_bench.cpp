// The map editor's preview of a large bitmap: what the window thread pays
// for each request (at the editor's opening and at every change), and what
// the worker pays to draw it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "foundation/image/img_format.h"
#include "render/material/submap_bitmap.h"
#include "render/material/submap_picture_job.h"

namespace {

constexpr int32_t preview_size = 192;  // the map editor's

// A bitmap holding a range(0) x range(1) image of pixel format range(2),
// its bytes a pattern (the pages touched, as a loaded file's would be).
void make_bitmap(lvx_submap_bitmap_c& bitmap, const benchmark::State& state) {
    img_c image(int32_t(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)), 1, 1, nullptr);
    const size_t bytes = size_t(image.w()) * size_t(image.h()) * size_t(image.bytes_per_pixel());
    for (size_t k = 0; k < bytes; k += 4096) image.buf()[k] = uint8_t(k >> 12);
    bitmap.set_image(std::move(image), 1.0f, true);
}

void map_preview_request(benchmark::State& state) {
    lvx_submap_bitmap_c bitmap;
    make_bitmap(bitmap, state);
    for (auto _ : state) {
        picture_worker_c::job_t job = submap_picture_job(bitmap, preview_size);
        benchmark::DoNotOptimize(job);
    }
}

void map_preview_draw(benchmark::State& state) {
    lvx_submap_bitmap_c bitmap;
    make_bitmap(bitmap, state);
    const picture_worker_c::job_t job = submap_picture_job(bitmap, preview_size);
    const std::atomic<bool> superseded{false};
    for (auto _ : state) {
        int32_t handed = 0;
        job([&](const img_c&) { ++handed; }, superseded);
        benchmark::DoNotOptimize(handed);
    }
}

}  // namespace

BENCHMARK(map_preview_request)
    ->Args({4096, 4096, OZMSDK_IMG_FORMAT_RGB8})
    ->Args({8192, 4096, OZMSDK_IMG_FORMAT_RGB32F})
    ->ArgNames({"w", "h", "format"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(map_preview_draw)
    ->Args({4096, 4096, OZMSDK_IMG_FORMAT_RGB8})
    ->Args({8192, 4096, OZMSDK_IMG_FORMAT_RGB32F})
    ->ArgNames({"w", "h", "format"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
