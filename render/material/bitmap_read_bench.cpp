// The window thread's wait for a file picked for a bitmap map: before
// (before:1), the pick read the file there; now the pick hands the read to a
// thread of its own and the picture takes its place when it arrives. The
// window's longest call (window_ms: the pick's, or the arrival's) and the
// time until the picture is in place (result_ms). The file is an 8192 x 4096
// picture in /dev/shm: a Radiance HDR file (format:15, RGB32F) or a 16-bit
// TIFF (format:7, RGB16), its pixels a gradient.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "foundation/image/img_format.h"
#include "render/material/bitmap_read.h"
#include "render/material/submap_bitmap.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point from) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - from).count();
}

std::string write_picture(int32_t format) {
    constexpr int32_t w = 8192, h = 4096;
    img_c image(w, h, format, 1, 1, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.pixel_at(x, y);
            if (format == OZMSDK_IMG_FORMAT_RGB32F) {
                float* f = reinterpret_cast<float*>(p);
                f[0] = float(x) / w * 4.0f;
                f[1] = float(y) / h;
                f[2] = 0.5f;
            } else {
                uint16_t* c = reinterpret_cast<uint16_t*>(p);
                c[0] = uint16_t(x * 8);
                c[1] = uint16_t(y * 16);
                c[2] = 32768;
            }
        }
    const std::string path =
        format == OZMSDK_IMG_FORMAT_RGB32F ? "/dev/shm/bitmap_read_bench.hdr" : "/dev/shm/bitmap_read_bench.tif";
    image.save(path.c_str(), 85);
    return path;
}

void bitmap_read_window_wait(benchmark::State& state) {
    const auto format = static_cast<int32_t>(state.range(0));
    const bool before = state.range(1) != 0;
    const std::string path = write_picture(format);
    // The window side's reader, as the program installs it: the read on a
    // thread of its own, the arrival back here.
    std::thread reading;
    std::function<void()> arrival;
    if (!before) {
        bitmap_set_reader({[&](std::function<void()> read, std::function<void()> arrive) {
                               reading = std::thread(std::move(read));
                               arrival = std::move(arrive);
                               return true;
                           },
                           {}});
    }
    double window = 0, result = 0;
    bool read = true;
    for (auto _ : state) {
        lvx_submap_bitmap_c bitmap;
        pblock_c& image = bitmap.blocks[SUBMAP_BLOCK_KIND];
        image.set_text(BITMAP_PATH, path.c_str());
        const auto given = clock_type::now();
        bitmap.notify(&image, BITMAP_PATH);
        window = ms_since(given);
        if (!before) {
            reading.join();
            const auto arrived = clock_type::now();
            arrival();
            window = std::max(window, ms_since(arrived));
        }
        result = ms_since(given);
        read = read && bitmap.get_width() == 8192;
    }
    bitmap_set_reader({});
    std::remove(path.c_str());
    if (!read) state.SkipWithError("not read");
    state.counters["window_ms"] = window;
    state.counters["result_ms"] = result;
}

}  // namespace

BENCHMARK(bitmap_read_window_wait)
    ->ArgNames({"format", "before"})
    ->ArgsProduct({{OZMSDK_IMG_FORMAT_RGB32F, OZMSDK_IMG_FORMAT_RGB16}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
