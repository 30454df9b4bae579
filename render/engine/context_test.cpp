/*
 * Tests the render host interface through a test host that writes every callback into a frame_c
 * and records each state it is set to. One test feeds a single worker's progress and checks the
 * pass count derived from it. The threaded test runs eight workers, each with its own lvx_rqmc_c
 * drawing from one shared sample_block_counter_c, and checks two things: their sample numbers
 * never repeat, and the frame's channels and counts add up to exactly one contribution per sample.
 */
#include "render/engine/context.h"

#include "foundation/thread.h"
#include "render/engine/render_stats.h"
#include "render/engine/sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A host as the program keeps one: full or compact storage with a fixed
// supersampling factor, vectors mapped into 0..1, progress on worker 0.
class test_host_c : public lvx_context_c {
public:
    // storage and supersampling are kept only to be passed to each create_frame call.
    test_host_c(FRAME_STORAGE storage, int32_t supersampling) : storage(storage), supersampling(supersampling) {}

    bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) override {
        // With a supersampling factor of 2, a 640 x 480 request yields a 1280 x 960 frame, as the
        // pass test checks, so workers address frame pixels rather than requested ones.
        return buffer.create(storage, width, height, supersampling, &enables);
    }
    void add_color(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        buffer.channel(channel)->add(x, y, value);
    }
    void add_splat(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        buffer.add_splat(channel, x, y, value);
    }
    void add_weight(int32_t, int32_t x, int32_t y, float weight) override { buffer.add_weight(x, y, weight); }
    void set_vector(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy, float vz) override {
        // Maps each component from -1..1 onto 0..1 and clamps anything outside, so the normal (0,
        // 1, -3) is stored as (0.5, 1, 0).
        const auto unit = [](float c) { return std::clamp(0.5f * c + 0.5f, 0.0f, 1.0f); };
        buffer.channel(channel)->add(x, y, color3_t{unit(vx), unit(vy), unit(vz)});
    }
    void set_scalar(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) override {
        buffer.channel(channel)->add_scalar(x, y, value);
    }
    void sample_done(int32_t worker, int32_t x, int32_t y) override {
        // Counted for every worker before the worker-0 check, so the frame's sample total covers
        // all threads while only worker 0 updates progress.
        const uint64_t total = buffer.count_sample(x, y);
        if (worker != 0) return;
        ++progress_calls;
        // The pass test shows the result: after half of 1280 x 960 samples passes_x100 is 50, and
        // after all of them it is 100.
        stats = make_render_stats(0, total, buffer.width(), buffer.height());
    }
    frame_c* frame() override { return &buffer; }
    void flush_output(int32_t) override {}
    int32_t set_state(int32_t state) override {
        states.push_back(state);
        // Returns 1 only for RENDER_STATE_RUNNING and 0 for every other state; each call is
        // recorded in order, repeats included.
        return state == RENDER_STATE_RUNNING;
    }

    FRAME_STORAGE storage;
    int32_t supersampling;
    frame_c buffer;
    render_stats_t stats{};
    int64_t progress_calls = 0;
    std::vector<int32_t> states;
};

// Enables exactly the three channels the workers write; every other channel stays 0 from
// value-initialisation.
channel_enables_t layer0_normal_alpha() {
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = enables.channel[FRAME_CHANNEL_NORMAL] =
        enables.channel[FRAME_CHANNEL_ALPHA] = 1;
    return enables;
}

// What a worker does with its host per sample, minus camera and kernel.
struct worker_t {
    lvx_context_c* host;
    // Each worker has its own sampler, but all samplers share one block counter, and the threaded
    // test expects their sample numbers never to coincide.
    lvx_rqmc_c* sampler;
    int32_t index;
    int32_t samples;
    // Every sample number this worker drew, in order, for the uniqueness check.
    std::vector<uint64_t> numbers;
};

uintptr_t run_worker(void* argument) {
    auto* w = static_cast<worker_t*>(argument);
    // Stops early when the host's stop flag is set; the tests never set it, so each worker runs
    // all its samples.
    for (int32_t i = 0; i < w->samples && !w->host->stop; ++i) {
        w->sampler->next_sample();
        w->numbers.push_back(w->sampler->sample_number());
        const frame_c* frame = w->host->frame();
        // The clamp keeps a dimension value of exactly 1 on the last column instead of one past
        // it; the row below is clamped the same way.
        const int32_t x = std::min(static_cast<int32_t>(w->sampler->pixel_x_dim() * frame->width()), frame->width() - 1);
        const int32_t y =
            std::min(static_cast<int32_t>(w->sampler->pixel_y_dim() * frame->height()), frame->height() - 1);
        // A green component of 1 makes each sample add exactly 1 to the summed LAYER0 green
        // channel.
        w->host->add_color(w->index, FRAME_CHANNEL_LAYER0, x, y, color3_t{2, 1, 3});
        w->host->set_vector(w->index, FRAME_CHANNEL_NORMAL, x, y, 0, 1, -3);
        w->host->set_scalar(w->index, FRAME_CHANNEL_ALPHA, x, y, 1);
        // Called last, after all three channels for this pixel are written.
        w->host->sample_done(w->index, x, y);
    }
    return 0;
}

}  // namespace

TEST(RenderHost, RenderStateValues) {
    const int32_t values[] = {RENDER_STATE_STARTING, RENDER_STATE_RUNNING, RENDER_STATE_ABORTED,
                              RENDER_STATE_FINISHED, RENDER_STATE_IDLE};
    const int32_t expected[] = {-1, 1, -2, -3, 0};
    // Pins the numeric values, since the threaded test compares the recorded states as raw
    // integers.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], expected[i]);
}

TEST(RenderHost, BaseOperationsAndFlags) {
    test_host_c host(FRAME_STORAGE_FULL, 1);
    lvx_context_c& context = host;
    // A freshly built host has none of its control flags set.
    EXPECT_FALSE(context.stop);
    EXPECT_FALSE(context.aborted);
    EXPECT_FALSE(context.pause);
    EXPECT_EQ(context.camera_index(), 0);
    context.next_frame();
    // Called through the base reference to reach the override, which answers 1 for running.
    EXPECT_EQ(context.set_state(RENDER_STATE_RUNNING), 1);
}

TEST(RenderHost, OnePassAfterWidthTimesHeightSamples) {
    test_host_c host(FRAME_STORAGE_COMPACT, 2);
    host.create_frame(640, 480, layer0_normal_alpha());
    ASSERT_EQ(host.frame()->width(), 1280);
    ASSERT_EQ(host.frame()->height(), 960);
    // Every sample lands on pixel (0, 0) from worker 0; the pass count follows the frame's total
    // samples, not the pixel they hit.
    for (int i = 0; i < 1280 * 960; ++i) {
        host.sample_done(0, 0, 0);
        if (i == 1280 * 960 / 2 - 1) {
            EXPECT_EQ(host.stats.passes_x100, 50);
        }
    }
    EXPECT_EQ(host.stats.passes_x100, 100);
}

TEST(RenderHost, EightWorkersDeliverEverySampleOnce) {
    sample_block_counter_c blocks;
    for (FRAME_STORAGE storage : {FRAME_STORAGE_FULL, FRAME_STORAGE_COMPACT}) {
        test_host_c host(storage, 2);
        // STARTING is recorded before the frame is created, so the expected sequence opens with
        // -1.
        host.set_state(RENDER_STATE_STARTING);
        host.create_frame(60, 30, layer0_normal_alpha());

        std::vector<std::unique_ptr<lvx_rqmc_c>> samplers;
        std::vector<worker_t> workers;
        for (int32_t i = 0; i < 8; ++i) {
            // Distinct seeds 42 to 49, but one shared counter for all eight samplers.
            samplers.push_back(std::make_unique<lvx_rqmc_c>(&blocks, 42 + i));
            workers.push_back({&host, samplers.back().get(), i, 30000, {}});
        }
        std::vector<thread_handle_t> threads;
        // Threads start before RUNNING is set; the state check covers only the order of set_state
        // calls.
        for (auto& w : workers) threads.push_back(create_thread(run_worker, &w));
        host.set_state(RENDER_STATE_RUNNING);
        for (thread_handle_t t : threads) {
            join_thread(t);
            close_thread(t);
        }
        host.set_state(RENDER_STATE_FINISHED);
        host.set_state(RENDER_STATE_IDLE);
        // STARTING, RUNNING, FINISHED and IDLE as raw values.
        EXPECT_EQ(host.states, (std::vector<int32_t>{-1, 1, -3, 0}));

        // No two workers shared a sample number.
        std::vector<uint64_t> numbers;
        for (const auto& w : workers) numbers.insert(numbers.end(), w.numbers.begin(), w.numbers.end());
        std::sort(numbers.begin(), numbers.end());
        // After sorting, a repeated number would sit next to its twin, so finding no equal
        // adjacent pair means all numbers are distinct.
        EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());

        const int64_t total = 8 * 30000;
        const frame_c& frame = *host.frame();
        EXPECT_EQ(frame.total_samples(), static_cast<uint64_t>(total));
        EXPECT_EQ(host.progress_calls, 30000);  // worker 0's calls only
        int64_t alpha = 0, counts = 0;
        double y = 0, normal_y = 0;
        for (int32_t py = 0; py < frame.height(); ++py)
            for (int32_t px = 0; px < frame.width(); ++px) {
                counts += frame.pixel_samples(px, py);
                alpha += std::llround(frame.channel(FRAME_CHANNEL_ALPHA)->get_scalar(px, py));
                y += frame.channel(FRAME_CHANNEL_LAYER0)->get(px, py)[1];
                normal_y += frame.channel(FRAME_CHANNEL_NORMAL)->get(px, py)[1];
            }
        EXPECT_EQ(alpha, total);
        EXPECT_EQ(counts, total);  // each sample at its own pixel
        // Exact equality holds because each sample adds exactly 1.0, and sums of whole numbers
        // this small are exact in double.
        EXPECT_EQ(y, static_cast<double>(total));
        EXPECT_EQ(normal_y, static_cast<double>(total));  // 0.5 x 1 + 0.5
    }
}
