// How long the window thread waits while the host works, for a frame of
// the full program (blending on) at supersampling 2 with all ten light
// layers, at 1080p and 4k. The window thread calls what Start and an edit
// call (the question before Start, an edit's develop, the view's try of
// the image lock) in a loop and keeps its longest call (window_ms) while
// another thread does the work: `start` makes the frame as a start does
// (making_ms), then the window asks for Start's clear (clear_ms, the clear
// with its develop, until the window's commands come back); `edit` develops
// the frame at the display size and saves it, under the image lock, as the
// autosave does (work_ms). The window edits about once a frame (16 ms).
// Before this build the window thread took the image lock for those calls
// and emptied the frame itself: its wait was the work's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/context.h"
#include "app/render_control.h"
#include "render/engine/engine.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point from) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - from).count();
}

struct full_host_t {
    lvx_engine_c engine;
    trace_null_c log;
    lx_context_c host{nullptr, true};
    channel_enables_t enables{};

    full_host_t() {
        host.attach(&engine, "bench.lvx", &log);
        auto& resolution =
            *static_cast<lvx_resolution_c*>(engine.scene().output_block.custom_data(OUTPUT_RESOLUTION));
        resolution.qty_block.set_int(RESOLUTION_QUALITY, RENDER_QUALITY_DEFAULT);  // supersampling 2
        for (int32_t c = 0; c < frame_light_layers; ++c) enables.channel[c] = 1;
    }
};

// The window's calls until done() holds; the longest, in ms.
template <typename F>
double window_longest(lx_context_c& host, F done) {
    double longest = 0;
    int32_t iso = 100;
    while (!done()) {
        const auto t0 = clock_type::now();
        host.tonemap().tone[TONEMAP_SET_BLENDING].set_int(TONE_ISO_FILM, iso = iso == 100 ? 200 : 100);
        host.request_develop();
        (void)lx_render_start_asks(host);
        (void)host.try_lock_images();
        longest = std::max(longest, ms_since(t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(16));  // about a frame of edits
    }
    return longest;
}

void frame_start_window_wait(benchmark::State& state) {
    const auto height = static_cast<int32_t>(state.range(0));
    double window = 0, making = 0, clearing = 0;
    for (auto _ : state) {
        full_host_t full;
        std::atomic<bool> made{false};
        std::thread start([&] {
            const auto t0 = clock_type::now();
            full.host.create_frame(height * 16 / 9, height, full.enables);
            full.host.frame()->count_sample();
            making = ms_since(t0);
            made = true;
        });
        window = window_longest(full.host, [&] { return made.load(); });
        start.join();
        // Start's clear of the kept frame, asked for by the window.
        const auto t0 = clock_type::now();
        full.host.clear_later();
        window = std::max(window, ms_since(t0));
        window = std::max(window, window_longest(full.host, [&] { return !full.host.making_frame(); }));
        clearing = ms_since(t0);
        full.host.wait_until_idle(INT32_MAX);
        full.host.wait_develops(INT32_MAX);
    }
    state.counters["window_ms"] = window;
    state.counters["making_ms"] = making;
    state.counters["clear_ms"] = clearing;
}
BENCHMARK(frame_start_window_wait)->ArgName("height")->Arg(1080)->Arg(2160)->Iterations(1)->Unit(benchmark::kSecond);

void edit_window_wait(benchmark::State& state) {
    const auto height = static_cast<int32_t>(state.range(0));
    full_host_t full;
    if (!full.host.create_frame(height * 16 / 9, height, full.enables)) {
        state.SkipWithError("no frame");
        return;
    }
    full.host.frame()->count_sample();
    double window = 0, work = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread autosave([&] {
            const auto t0 = clock_type::now();
            full.host.save_rgb32f("/dev/shm/edit_window_wait.hdr");
            work = ms_since(t0);
            done = true;
        });
        window = window_longest(full.host, [&] { return done.load(); });
        autosave.join();
        full.host.wait_develops(INT32_MAX);
    }
    state.counters["window_ms"] = window;
    state.counters["work_ms"] = work;
}
BENCHMARK(edit_window_wait)->ArgName("height")->Arg(1080)->Arg(2160)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
