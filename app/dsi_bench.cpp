// Saving a frame-buffer file through the program's host, as the Save
// command does, of a render at supersampling 2 with all ten light layers
// (compact storage), while a worker adds samples: how long the save takes,
// how long the worker waits within a sample (hold_ms, the longest wait of
// each save), and how much the process's peak memory grows (peak_MB, over
// the whole run: run one row a process), at 1080p and 4k, to memory
// (/dev/shm) and to disk (the working folder); and against it a plain
// write of as many bytes and its sync, to disk.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/context.h"
#include "app/dsi.h"
#include "foundation/background_job.h"
#include "foundation/os.h"
#include "foundation/progress.h"
#include "foundation/thread.h"
#include "render/engine/engine.h"
#include "render/frame/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

int64_t peak_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A host whose frame has every stored pixel of every layer lit, counted
// and weighted, and every output pixel of every splat layer lit: the
// writers' work does not depend on the values, but a compact block without
// light decodes sooner.
struct rendered_host_t {
    lvx_engine_c engine;
    trace_null_c log;
    lx_context_c host;

    // With blending, the full program's host, which keeps the blending
    // thumbnail; its develops use every processor, as the program's do.
    explicit rendered_host_t(int32_t height, bool blending = false, int32_t layers = frame_light_layers)
        : host(nullptr, blending) {
        host.attach(&engine, "bench.lvx", &log);
        engine.scene().render_block.set_int(RENDER_CPU_THREADS, os_logical_processors());
        auto& resolution =
            *static_cast<lvx_resolution_c*>(engine.scene().output_block.custom_data(OUTPUT_RESOLUTION));
        resolution.qty_block.set_int(RESOLUTION_QUALITY, RENDER_QUALITY_DEFAULT);  // supersampling 2
        channel_enables_t enables{};
        for (int32_t c = 0; c < layers; ++c) enables.channel[c] = 1;
        if (!host.create_frame(height * 16 / 9, height, enables)) return;
        frame_c& frame = *host.frame();
        frame.set_filter_radius(2);
        run_shares(frame.height(), 8, [&frame, layers](int32_t first, int32_t end, int32_t) {
            for (int32_t y = first; y < end; ++y)
                for (int32_t x = 0; x < frame.width(); ++x) {
                    for (int32_t c = 0; c < layers; ++c)
                        frame.channel(FRAME_CHANNEL(c))->add(x, y, color3_t{{0.5f + c, 1.0f + x % 7, 2.0f + y % 5}});
                    frame.add_weight(x, y, 0.75f);
                    frame.count_sample(x, y);
                    if (x % 2 == 0 && y % 2 == 0)
                        for (int32_t c = 0; c < layers; ++c)
                            frame.add_splat(FRAME_CHANNEL(c), x / 2, y / 2, color3_t{{0.25f, 0.5f + c, 0.125f}});
                }
        });
    }
};

void dsi_host_save(benchmark::State& state) {
    rendered_host_t rendered(static_cast<int32_t>(state.range(0)));
    lx_context_c& host = rendered.host;
    if (!host.frame() || host.frame()->supersampling() != 2) {
        state.SkipWithError("no frame");
        return;
    }
    const std::string path = state.range(1) ? "dsi_bench.dsi" : "/dev/shm/dsi_bench.dsi";
    // Worker 1 adds samples all along; its longest sample is the hold.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> longest_us{0};
    std::atomic<uint64_t> samples{0};
    std::thread worker([&] {
        const frame_c& frame = *host.frame();
        for (int32_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            const int32_t x = i % frame.width(), y = i / frame.width() % frame.height();
            const auto start = std::chrono::steady_clock::now();
            host.add_color(1, FRAME_CHANNEL_LAYER0, x, y, color3_t{{1, 1, 1}});
            host.sample_done(1, x, y);
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
            if (us > longest_us.load(std::memory_order_relaxed)) longest_us.store(us, std::memory_order_relaxed);
            samples.fetch_add(1, std::memory_order_release);
        }
    });
    const int64_t peak_before = peak_kb();
    double held_ms = 0;
    bool saved = true;
    for (auto _ : state) {
        longest_us.store(0);
        saved = host.save_dsi(path.c_str()) && saved;
        state.PauseTiming();
        // The sample the save held is in once the one after it is.
        const uint64_t then = samples.load(std::memory_order_acquire);
        while (samples.load(std::memory_order_acquire) < then + 2) std::this_thread::yield();
        held_ms += double(longest_us.load()) / 1000.0;
        std::remove(path.c_str());
        state.ResumeTiming();
    }
    stop.store(true);
    worker.join();
    if (!saved) state.SkipWithError("not saved");
    state.counters["hold_ms"] = benchmark::Counter(held_ms, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = double(peak_kb() - peak_before) / 1024.0;
}

}  // namespace

BENCHMARK(dsi_host_save)
    ->ArgNames({"height", "disk"})
    ->ArgsProduct({{1080, 2160}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

namespace {

// The bytes of the host's save at that height written in pieces of a
// megabyte from memory into a new file in the working folder, flushed to the
// disk and closed: what the disk alone asks of a save.
void dsi_plain_write_sync(benchmark::State& state) {
    int64_t size = 0;
    {
        rendered_host_t rendered(static_cast<int32_t>(state.range(0)));
        if (!rendered.host.save_dsi("dsi_plain.dsi")) {
            state.SkipWithError("not saved");
            return;
        }
        std::error_code failed;
        const auto bytes = std::filesystem::file_size("dsi_plain.dsi", failed);
        if (!failed) size = int64_t(bytes);
        std::remove("dsi_plain.dsi");
    }
    const std::vector<char> piece(size_t{1} << 20, 'x');
    bool written = size > 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen("dsi_plain.dsi", "wb");
        written = written && file;
        for (int64_t at = 0; written && at < size; at += int64_t(piece.size())) {
            const size_t n = size_t(std::min<int64_t>(int64_t(piece.size()), size - at));
            written = std::fwrite(piece.data(), 1, n, file) == n;
        }
        written = written && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
        if (file) written = std::fclose(file) == 0 && written;
        state.PauseTiming();
        std::remove("dsi_plain.dsi");
        state.ResumeTiming();
    }
    if (!written) state.SkipWithError("not written");
    state.counters["MB"] = double(size) / (1 << 20);
}

}  // namespace

BENCHMARK(dsi_plain_write_sync)
    ->ArgNames({"height"})
    ->Args({1080})
    ->Args({2160})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

namespace {

// The window thread's longest wait for Save and Load .DSI of that frame (no
// render running, as the commands ask): before, the command ran the work on
// it (mode 0); now it starts a background job and goes on taking messages,
// here a check every millisecond, until the job's end message, when it
// takes the result (mode 1). wait_ms is the longest stretch the thread could
// not answer, over the run of each.
void dsi_window_wait(benchmark::State& state) {
    rendered_host_t rendered(static_cast<int32_t>(state.range(0)));
    lx_context_c& host = rendered.host;
    if (!host.frame() || host.frame()->supersampling() != 2) {
        state.SkipWithError("no frame");
        return;
    }
    const bool load = state.range(1) != 0;
    const bool background = state.range(2) != 0;
    const std::string path = "dsi_window_wait.dsi";
    if (load && !host.save_dsi(path.c_str())) {
        state.SkipWithError("not saved");
        return;
    }
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double longest = 0;
    bool done = true;
    background_job_c job;
    for (auto _ : state) {
        bool ok = false;
        const auto work = [&](progress_c& progress) {
            ok = load ? host.load_dsi(path.c_str(), nullptr, &progress) : host.save_dsi(path.c_str());
        };
        auto before = clock::now();
        if (!background) {
            progress_c progress;
            work(progress);
        } else {
            job.start("bench", work, [] {});
            while (!job.work_ended()) {
                const auto now = clock::now();
                longest = std::max(longest, ms(now - before));
                before = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                before = clock::now();
            }
            job.finish();
        }
        longest = std::max(longest, ms(clock::now() - before));
        done = done && ok;
    }
    std::remove(path.c_str());
    if (!done) state.SkipWithError("failed");
    state.counters["wait_ms"] = longest;
}

}  // namespace

BENCHMARK(dsi_window_wait)
    ->ArgNames({"height", "load", "background"})
    ->ArgsProduct({{1080, 2160}, {0, 1}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

namespace {

// Load .DSI through the full program's host, as the command's work does,
// of the frame above (with all ten light layers or layer 0 alone) saved to
// disk: the whole load (the benchmark's time), and apart from it the file
// read into a frame of its own (read_ms, dsi_read alone) and the read's
// share of the load (read_share, %): the rest is the host's images and
// develops.
void dsi_host_load(benchmark::State& state) {
    rendered_host_t rendered(static_cast<int32_t>(state.range(0)), true, static_cast<int32_t>(state.range(1)));
    lx_context_c& host = rendered.host;
    if (!host.frame() || host.frame()->supersampling() != 2) {
        state.SkipWithError("no frame");
        return;
    }
    const std::string path = "dsi_host_load.dsi";
    if (!host.save_dsi(path.c_str())) {
        state.SkipWithError("not saved");
        return;
    }
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double read_ms = 0, load_ms = 0;
    bool loaded = true;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const auto start = clock::now();
            frame_c alone;
            loaded = dsi_read(alone, path.c_str()) && loaded;
            read_ms += ms(clock::now() - start);
        }
        state.ResumeTiming();
        const auto start = clock::now();
        loaded = host.load_dsi(path.c_str()) && loaded;
        load_ms += ms(clock::now() - start);
    }
    std::remove(path.c_str());
    if (!loaded) state.SkipWithError("not loaded");
    state.counters["read_ms"] = benchmark::Counter(read_ms, benchmark::Counter::kAvgIterations);
    state.counters["read_share"] = load_ms > 0 ? 100.0 * read_ms / load_ms : 0.0;
}

}  // namespace

BENCHMARK(dsi_host_load)
    ->ArgNames({"height", "layers"})
    ->ArgsProduct({{1080, 2160}, {1, 10}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
