#pragma once
// Test support: a render host that keeps its frame in memory, adds every
// value as the program's host does, records what the engine told it, and
// ends the render from a thread of its own once the kernel's limits say so.
// The engine ends a pass or sample limit's render exactly; a time limit ends
// it at whole samples: every sample is admitted or dropped as one, at its
// first call, in the order those calls come.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/thread.h"
#include "render/engine/context.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/engine/render_stats.h"
#include "render/frame/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"

// Sets a scene up for a render of side x side pixels by the bidirectional
// kernel on `workers` threads, from a fixed seed.
inline void set_seeded_bidirectional_render(lvx_scene_c& scene, int32_t side, int32_t workers, int32_t seed) {
    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
    scene.render_block.set_int(RENDER_CPU_THREADS, workers);
    scene.render_block.set_int(RENDER_USE_SEED, 1);
    scene.render_block.set_int(RENDER_SEED, seed);
    auto* resolution = static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    resolution->res_block.set_int(RESOLUTION_WIDTH, side);
    resolution->res_block.set_int(RESOLUTION_HEIGHT, side);
}

class test_render_host_c : public lvx_context_c {
public:
    explicit test_render_host_c(lvx_engine_c& engine, int32_t supersampling = 1,
                                FRAME_STORAGE storage = FRAME_STORAGE_COMPACT)
        : engine(engine), supersampling(supersampling), storage(storage) {}
    // Ends a render still running, so that the engine never calls a host
    // that is gone; an engine that went first has detached already.
    ~test_render_host_c() override {
        if (attached()) stop_render(true);
        join_stopper();
    }

    bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) override {
        join_stopper();  // of the previous render, whose stop has returned
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = false;
        }
        frame_width = width;
        frame_height = height;
        lvx_scene_c& scene = engine.scene();
        kernel = scene.kernels[std::clamp(scene.render_block.limited_int(RENDER_KERNEL), 0, 1)];
        finished.store(false);
        first_sample_seen = false;
        elapsed_ms.store(0, std::memory_order_relaxed);
        for (sample_slot_t& slot : slots) slot = sample_slot_t{};
        // The sample limit counts this render's samples (the engine counts
        // a pass limit's from the frame's).
        tickets.store(0, std::memory_order_relaxed);
        if (frame_side > 0) width = height = frame_side;
        if (keep_frame && buffer.same_layout(storage, width * supersampling, height * supersampling, supersampling,
                                             &enables))
            return true;
        splat_handed.store(0, std::memory_order_relaxed);
        splats.store(0, std::memory_order_relaxed);
        return buffer.create(storage, width, height, supersampling, &enables);
    }
    // A square frame of this many output pixels a side instead of the
    // scene's resolution (whose least is 128), as the ray-traced preview's
    // host lays out its own: renders small enough for the sanitizers. 0 for
    // the size asked for.
    int32_t frame_side = 0;
    // Renders resume: a frame of the same layout is kept with its samples,
    // as the program's host keeps it.
    bool keep_frame = false;
    // Ends the render after exactly this many samples, beside the
    // kernel's limits; 0 for none.
    uint64_t sample_limit = 0;

    void add_color(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        if (admitted(worker)) buffer.channel(channel)->add(x, y, value);
    }
    void add_splat(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        if (!admitted(worker)) return;
        buffer.add_splat(channel, x, y, value);
        splat_handed.fetch_add(value[1], std::memory_order_relaxed);
        splats.fetch_add(1, std::memory_order_relaxed);
    }
    // The luminance of every splat the frame was handed since it was made,
    // and how many.
    std::atomic<double> splat_handed{0};
    std::atomic<uint64_t> splats{0};
    void add_weight(int32_t worker, int32_t x, int32_t y, float weight) override {
        if (admitted(worker)) buffer.add_weight(x, y, weight);
    }
    void set_vector(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy,
                    float vz) override {
        if (!admitted(worker)) return;
        auto unit = [](float c) { return std::clamp(0.5f * c + 0.5f, 0.0f, 1.0f); };
        buffer.channel(channel)->add(x, y, color3_t{{unit(vx), unit(vy), unit(vz)}});
    }
    void set_scalar(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) override {
        if (admitted(worker)) buffer.channel(channel)->add_scalar(x, y, value);
    }
    // The sample that reaches the limit starts the stop; the samples before
    // it that are still on their way are counted while the stop joins their
    // workers.
    void sample_done(int32_t worker, int32_t x, int32_t y) override {
        const bool admit = admitted(worker);
        sample_slot_t& slot = slots[static_cast<size_t>(worker)];
        slot.open = false;
        if (worker == 0) measure_time();
        if (!admit) return;
        buffer.count_sample(x, y);
        // Once: a time limit holds for every sample after it.
        if (limit_reached(slot.ticket + 1)) stop_from_own_thread();
    }
    render_limits_t limits() override {
        return {kernel ? uint64_t(kernel->pass_limit()) : 0, sample_limit};
    }
    void samples_exhausted() override { stop_from_own_thread(); }
    frame_c* frame() override { return &buffer; }
    void flush_output(int32_t elapsed_ms) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++flush_calls;
        flushed_elapsed_ms = elapsed_ms;
    }
    void next_frame() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++next_frame_calls;
    }
    int32_t set_state(int32_t state) override {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
        if (state == RENDER_STATE_STARTING) {
            engine_attached = true;
            ++starts;
        }
        if (state == RENDER_STATE_RUNNING) {
            started = starts;  // the last thing the engine's start does
            started_signal.notify_all();
        }
        if (state == RENDER_STATE_IDLE) engine_attached = false;
        return state;
    }

    // The engine's stop, never at the same time as the host's own.
    void stop_render(bool abort) {
        std::lock_guard<std::mutex> lock(stop_mutex);
        engine.stop("nopath", abort);
    }

    // Waits until the host has stopped the render on reaching a limit and
    // that stop has returned. The time only guards against a hang
    // (testing/hang_guard.h).
    bool wait_until_idle(std::chrono::milliseconds limit = hang_guard_left()) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!stopped_signal.wait_for(lock, limit, [this] { return stopped; })) return false;
        }
        join_stopper();
        return true;
    }
    std::vector<int32_t> recorded_states() {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    int32_t next_frames() {
        std::lock_guard<std::mutex> lock(mutex);
        return next_frame_calls;
    }
    bool attached() {
        std::lock_guard<std::mutex> lock(mutex);
        return engine_attached;
    }
    int32_t flushes() {
        std::lock_guard<std::mutex> lock(mutex);
        return flush_calls;
    }

    lvx_engine_c& engine;
    frame_c buffer;
    int32_t supersampling;
    FRAME_STORAGE storage;
    // The sizes the engine asked for, before supersampling.
    int32_t frame_width = 0;
    int32_t frame_height = 0;
    int32_t flushed_elapsed_ms = -1;
    std::atomic<bool> finished{false};  // a limit was reached and the render is being stopped

private:
    // Where a worker's current sample stands; each worker's own, on a cache
    // line of its own.
    struct alignas(64) sample_slot_t {
        bool open = false;   // a call of the sample came, its sample_done not yet
        bool admit = false;  // the sample lies within the limit
        uint64_t ticket = 0; // samples admitted or dropped before it
    };

    bool limit_reached(uint64_t samples) const {
        if (sample_limit && samples >= sample_limit) return true;
        if (!kernel) return false;
        const render_stats_t stats =
            make_render_stats(elapsed_ms.load(std::memory_order_relaxed), samples, buffer.width(), buffer.height());
        return kernel->is_finished(stats);
    }
    // Whether the worker's current sample counts; decided at its first call.
    bool admitted(int32_t worker) {
        sample_slot_t& slot = slots[static_cast<size_t>(worker)];
        if (!slot.open) {
            slot.open = true;
            slot.ticket = tickets.fetch_add(1, std::memory_order_relaxed);
            slot.admit = !limit_reached(slot.ticket);
        }
        return slot.admit;
    }
    // The time since worker 0's first sample, which the limits read.
    void measure_time() {
        const auto now = std::chrono::steady_clock::now();
        if (!first_sample_seen) {
            first_sample = now;
            first_sample_seen = true;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - first_sample).count();
        elapsed_ms.store(static_cast<int32_t>(std::min<int64_t>(elapsed, INT32_MAX)), std::memory_order_relaxed);
    }

    // The render ends, once: stopping joins the workers, and one of them is
    // this very thread, so another thread does it.
    void stop_from_own_thread() {
        if (finished.exchange(true)) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop_for = starts;
        }
        stopper = create_thread(
            [](void* self) -> uintptr_t {
                auto* host = static_cast<test_render_host_c*>(self);
                {
                    // A limit can come while the start still starts workers:
                    // the stop waits until the start has returned, as the
                    // engine's calls must never overlap.
                    std::unique_lock<std::mutex> lock(host->mutex);
                    host->started_signal.wait(lock, [host] { return host->started >= host->stop_for; });
                }
                host->stop_render(false);
                std::lock_guard<std::mutex> lock(host->mutex);
                host->stopped = true;
                host->stopped_signal.notify_all();
                return 0;
            },
            this);
    }

    void join_stopper() {
        join_thread(stopper);
        close_thread(stopper);
        stopper = nullptr;
    }

    const lvx_kernel_c* kernel = nullptr;
    std::array<sample_slot_t, lvx_engine_c::max_workers> slots{};
    std::atomic<uint64_t> tickets{0};
    std::atomic<int32_t> elapsed_ms{0};
    std::chrono::steady_clock::time_point first_sample;
    bool first_sample_seen = false;  // worker 0's alone
    thread_handle_t stopper = nullptr;
    std::mutex stop_mutex;
    std::mutex mutex;
    std::condition_variable stopped_signal;
    bool stopped = false;
    std::condition_variable started_signal;
    int32_t starts = 0;    // renders begun
    int32_t started = 0;   // renders whose start has returned
    int32_t stop_for = 0;  // the render the pending limit stop belongs to
    std::vector<int32_t> states;
    bool engine_attached = false;  // from the render's start to its idle state
    int32_t next_frame_calls = 0;
    int32_t flush_calls = 0;
};

// The host's frame's stored pixels by count: how many hold each count from
// 0 up.
inline std::vector<uint64_t> count_histogram(const frame_c& frame) {
    std::vector<uint64_t> histogram;
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) {
            const uint32_t n = frame.pixel_samples(x, y);
            if (histogram.size() <= n) histogram.resize(n + 1, 0);
            ++histogram[n];
        }
    return histogram;
}
