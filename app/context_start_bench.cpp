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
//
// command_window_wait gives each Context command behind that autosave and
// keeps the window thread's longest stretch without a check-in (it checks
// in every millisecond) until the command's result is there (window_ms,
// result_ms from the command): now (before:0) as the commands run, the
// develop thread doing Tag, Histo and Sync, a background job the image
// saves; before:1 as the earlier build ran them on the window thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/context.h"
#include "app/render_control.h"
#include "foundation/background_job.h"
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

// What an autosave does with the image, on a thread of its own: the frame
// developed at the display size and saved under the image lock.
class autosave_c {
public:
    autosave_c(lx_context_c& host, const char* path)
        : thread([this, &host, path] {
              const auto t0 = clock_type::now();
              host.save_rgb32f(path);
              ms = ms_since(t0);
              done = true;
          }) {}
    ~autosave_c() { thread.join(); }
    std::atomic<bool> done{false};
    double ms = 0;  // once done

private:
    std::thread thread;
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
        {
            autosave_c autosave(full.host, "/dev/shm/edit_window_wait.hdr");
            window = window_longest(full.host, [&] { return autosave.done.load(); });
            work = autosave.ms;
        }
        full.host.wait_develops(INT32_MAX);
    }
    state.counters["window_ms"] = window;
    state.counters["work_ms"] = work;
}
BENCHMARK(edit_window_wait)->ArgName("height")->Arg(1080)->Arg(2160)->Iterations(1)->Unit(benchmark::kSecond);

enum COMMAND : int32_t { COMMAND_TAG, COMMAND_HISTO, COMMAND_SYNC, COMMAND_RGB8, COMMAND_RGB16, COMMAND_RGB32F };

// The command as the window thread gives it: now, or as the earlier build
// did. Returns once the command has returned; result() says whether its
// result is there.
class command_run_c {
public:
    command_run_c(lx_context_c& host, COMMAND command, bool before) : host(host), command(command), before(before) {}

    void give() {
        tonemap_c& t = host.tonemap();
        const char* const saved[] = {"/dev/shm/command_window_wait.png", "/dev/shm/command_window_wait16.png",
                                     "/dev/shm/command_window_wait.hdr"};
        const int32_t rgb = command - COMMAND_RGB8;
        switch (command) {
        case COMMAND_TAG:
            if (before) {
                auto lock = host.lock_images();  // the earlier toggle's lock
                t.infotag = !t.infotag;
            } else {
                host.toggle_infotag();
            }
            break;
        case COMMAND_HISTO:
            if (before) {
                t.histogram = !t.histogram;
                host.develop(1);  // the earlier toggle: the blend's develop under the lock
            } else {
                host.toggle_histogram();
            }
            break;
        case COMMAND_SYNC:
            if (before)
                host.sync_tonemap(t);
            else
                host.request_sync_tonemap();
            break;
        default: {
            const auto save = [this, rgb, path = saved[rgb]] {
                if (rgb == 0) host.save_rgb8(path);
                if (rgb == 1) host.save_rgb16(path);
                if (rgb == 2) host.save_rgb32f(path);
            };
            if (before)
                save();
            else
                job.start("bench", [save](progress_c&) { save(); }, [] {});
        }
        }
    }
    // Done when the develop thread is idle, or the job's work has returned
    // (then its end is taken here, as the window's end message does).
    bool result() {
        if (before) return true;
        if (command >= COMMAND_RGB8) {
            if (!job.work_ended()) return false;
            job.finish();
            return true;
        }
        return host.wait_develops(0);
    }

private:
    lx_context_c& host;
    const COMMAND command;
    const bool before;
    background_job_c job;
};

void command_window_wait(benchmark::State& state) {
    const auto height = static_cast<int32_t>(state.range(0));
    const auto command = static_cast<COMMAND>(state.range(1));
    const bool before = state.range(2) != 0;
    full_host_t full;
    if (!full.host.create_frame(height * 16 / 9, height, full.enables)) {
        state.SkipWithError("no frame");
        return;
    }
    full.host.frame()->count_sample();
    full.host.sync();
    double window = 0, result = 0, work = 0;
    for (auto _ : state) {
        autosave_c autosave(full.host, "/dev/shm/command_window_wait_autosave.hdr");
        // The command comes once the autosave has the image.
        while (!autosave.done && full.host.try_lock_images().owns_lock()) std::this_thread::yield();
        command_run_c run(full.host, command, before);
        const auto given = clock_type::now();
        auto last = given;
        run.give();
        for (;;) {
            window = std::max(window, ms_since(last));
            if (run.result()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            last = clock_type::now();
        }
        window = std::max(window, ms_since(last));
        result = ms_since(given);
        while (!autosave.done) std::this_thread::yield();
        work = autosave.ms;
        full.host.wait_develops(INT32_MAX);
    }
    state.counters["window_ms"] = window;
    state.counters["result_ms"] = result;
    state.counters["autosave_ms"] = work;
}
BENCHMARK(command_window_wait)
    ->ArgNames({"height", "command", "before"})
    ->ArgsProduct({{1080, 2160}, {COMMAND_TAG, COMMAND_HISTO, COMMAND_SYNC, COMMAND_RGB8, COMMAND_RGB16, COMMAND_RGB32F},
                   {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
