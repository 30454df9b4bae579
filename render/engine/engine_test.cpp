#include "render/engine/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/os.h"
#include "foundation/str.h"
#include "foundation/thread.h"
#include "foundation/trace.h"
#include "render/engine/kernel.h"
#include "render/engine/render_host_testing.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"
#include "testing/poll_until.h"
#include "testing/trace_lines.h"

namespace {

lvx_resolution_c& resolution_of(lvx_scene_c& scene) {
    return *static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
}

// A grey floor seen from above in every frame, toon kernel, the smallest
// frame the resolution allows, no sky.
void build_tiny_scene(lvx_scene_c& scene, int32_t frames = 1) {
    scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    scene.render_block.set_int(RENDER_CPU_THREADS, 2);
    scene.sky_block.set_int(SCENE_SKY_USE, 0);
    resolution_of(scene).res_block.set_int(RESOLUTION_WIDTH, resolution_min);
    resolution_of(scene).res_block.set_int(RESOLUTION_HEIGHT, resolution_min);
    material_c* grey = sample_diffuse(scene, "Grey", 0x808080);
    for (int32_t f = 0; f < frames; ++f) {
        lvx_frame_c& frame = *scene.add_frame();
        const double eye[3] = {0, -3, 2}, target[3] = {0, 0, 0};
        sample_camera(frame, eye, target);
        sample_mesh_t floor;
        const double a[3] = {-2, -2, 0}, b[3] = {2, -2, 0}, c[3] = {2, 2, 0}, d[3] = {-2, 2, 0};
        floor.quad(a, b, c, d);
        floor.add_to(*sample_object(frame, "Floor"), grey);
    }
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override { build_tiny_scene(engine.scene()); }

    // Waits until the render has delivered that many samples in all.
    void wait_for_samples(uint64_t count) {
        ASSERT_TRUE(poll_until([&] { return host.buffer.total_samples() >= count; })) << count << " samples";
    }

    // The luminance over the whole frame.
    double luminance() const {
        double sum = 0;
        for (int32_t y = 0; y < host.buffer.height(); ++y)
            for (int32_t x = 0; x < host.buffer.width(); ++x)
                sum += host.buffer.channel(FRAME_CHANNEL_LAYER0)->get(x, y)[1];
        return sum;
    }

    trace_null_c trace;
    lvx_engine_c engine;
    test_render_host_c host{engine};
};

TEST_F(Engine, AsksForAFrameRaisedToMultiplesOfFour) {
    struct {
        int32_t width, height, frame_width, frame_height;
    } const cases[] = {{641, 481, 644, 484}, {640, 480, 640, 480}, {130, 131, 132, 132}};
    for (const auto& c : cases) {
        resolution_of(engine.scene()).res_block.set_int(RESOLUTION_WIDTH, c.width);
        resolution_of(engine.scene()).res_block.set_int(RESOLUTION_HEIGHT, c.height);
        engine.start("nopath", &trace, &host);
        engine.stop("nopath", true);
        EXPECT_EQ(host.frame_width, c.frame_width) << c.width;
        EXPECT_EQ(host.frame_height, c.frame_height) << c.height;
    }
}

TEST_F(Engine, CompleteRenderEndsIdle) {
    EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_RUNNING);
    EXPECT_TRUE(engine.rendering());
    wait_for_samples(100);
    engine.stop("nopath", false);
    EXPECT_EQ(host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                            RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
    EXPECT_EQ(host.flushes(), 1);
    EXPECT_EQ(host.next_frames(), 0);
    EXPECT_FALSE(engine.rendering());
    EXPECT_FALSE(host.stop.load());
    EXPECT_FALSE(host.aborted.load());
    EXPECT_GT(luminance(), 0.0);
    EXPECT_EQ(engine.scene().kdtree, nullptr);  // render data released
}

TEST_F(Engine, AFrameThatCannotBeMadeStopsTheStartWithAnError) {
    class refusing_host_c : public test_render_host_c {
    public:
        using test_render_host_c::test_render_host_c;
        bool create_frame(int32_t, int32_t, const channel_enables_t&) override { return false; }
    } refusing{engine};
    EXPECT_EQ(engine.start("nopath", &trace, &refusing), RENDER_STATE_IDLE);
    EXPECT_EQ(trace.error_count, 1);
    EXPECT_FALSE(engine.rendering());
    EXPECT_EQ(refusing.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_IDLE}));
    EXPECT_EQ(engine.scene().kdtree, nullptr);  // render data released
    engine.stop("nopath", true);                // nothing to stop
    EXPECT_EQ(refusing.flushes(), 0);
    // The next start with a frame renders.
    EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_RUNNING);
    wait_for_samples(10);
    engine.stop("nopath", true);
}

// A Stop while the start makes the frame, or while it prepares the scene,
// ends the start there: no worker, no frame rendered, the render data
// released, and the next start renders as ever.
TEST_F(Engine, AStopDuringTheStartEndsItBeforeAnyWorker) {
    class stopping_host_c : public test_render_host_c {
    public:
        using test_render_host_c::test_render_host_c;
        bool start_cancelled() override { return ++asked == stop_at; }
        int32_t stop_at = 0;
        int32_t asked = 0;
    };
    const struct {
        int32_t stop_at;
        bool prepared;  // the scene's preparation ran before the stop
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_at);
        stopping_host_c stopping{engine};
        stopping.stop_at = c.stop_at;
        trace_lines_c log;
        EXPECT_EQ(engine.start("nopath", &log, &stopping), RENDER_STATE_IDLE);
        EXPECT_EQ(stopping.asked, c.stop_at);
        EXPECT_FALSE(engine.rendering());
        EXPECT_EQ(stopping.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_IDLE}));
        EXPECT_EQ(stopping.buffer.total_samples(), 0u);
        EXPECT_EQ(engine.scene().kdtree, nullptr);  // render data released
        EXPECT_NE(log.text().find("Stopped before the render began"), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find("Validating materials...") != std::string::npos, c.prepared) << log.text();
        EXPECT_EQ(log.text().find("Rendering frame"), std::string::npos) << log.text();
        EXPECT_EQ(stopping.flushes(), 0);
    }
    EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_RUNNING);
    wait_for_samples(10);
    engine.stop("nopath", true);
}

TEST_F(Engine, AbortSkipsTheAnimationsNextFrame) {
    lvx_engine_c animated;
    build_tiny_scene(animated.scene(), 2);
    animated.scene().output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
    test_render_host_c animation_host(animated);
    animated.start("nopath", &trace, &animation_host);
    animated.stop("nopath", true);
    EXPECT_EQ(animation_host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                                      RENDER_STATE_ABORTED, RENDER_STATE_IDLE}));
    EXPECT_EQ(animation_host.next_frames(), 0);
    EXPECT_EQ(animation_host.flushes(), 1);
    EXPECT_EQ(animated.scene().current_frame, 0);
    EXPECT_FALSE(animated.rendering());
    EXPECT_FALSE(animation_host.stop.load());
    EXPECT_FALSE(animation_host.aborted.load());
}

TEST_F(Engine, CompleteFrameOfAnAnimationHandsOverToTheNext) {
    lvx_engine_c animated;
    build_tiny_scene(animated.scene(), 2);
    animated.scene().output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
    test_render_host_c animation_host(animated);
    animated.start("nopath", &trace, &animation_host);
    animated.stop("nopath", false);
    EXPECT_EQ(animation_host.recorded_states(),
              (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING, RENDER_STATE_FINISHED}));
    EXPECT_EQ(animation_host.next_frames(), 1);
    EXPECT_EQ(animated.scene().current_frame, 1);
    EXPECT_TRUE(animated.rendering());  // the host stays attached for the next start

    // The last frame ends the animation.
    animated.start("nopath", &trace, &animation_host);
    animated.stop("nopath", false);
    EXPECT_EQ(animation_host.recorded_states(),
              (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING, RENDER_STATE_FINISHED,
                                    RENDER_STATE_STARTING, RENDER_STATE_RUNNING, RENDER_STATE_FINISHED,
                                    RENDER_STATE_IDLE}));
    EXPECT_EQ(animation_host.next_frames(), 1);
    EXPECT_EQ(animation_host.flushes(), 2);
    EXPECT_FALSE(animated.rendering());
}

TEST_F(Engine, AbortBetweenTheFramesOfAnAnimationEndsIt) {
    lvx_engine_c animated;
    build_tiny_scene(animated.scene(), 3);
    animated.scene().output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
    test_render_host_c animation_host(animated);
    animated.start("nopath", &trace, &animation_host);
    animated.stop("nopath", false);
    ASSERT_TRUE(animated.rendering());  // waiting for the second frame's start
    animated.stop("nopath", false);     // only an abort ends the wait
    EXPECT_TRUE(animated.rendering());
    animated.stop("nopath", true);
    EXPECT_FALSE(animated.rendering());
    EXPECT_EQ(animation_host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                                      RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
    EXPECT_EQ(animation_host.flushes(), 1);
    EXPECT_EQ(animation_host.next_frames(), 1);
    EXPECT_FALSE(animation_host.stop.load());
    EXPECT_FALSE(animation_host.aborted.load());
    EXPECT_EQ(animated.scene().current_frame, 1);
}

TEST_F(Engine, NextFrameWhoseGeometryCannotBeReadEndsTheAnimationWithAnError) {
    lvx_engine_c animated;
    build_tiny_scene(animated.scene(), 2);
    animated.scene().output_block.set_int(OUTPUT_ANIMATION, ANIMATION_FULL_RANGE);
    // The second frame's companion files are nowhere to be found.
    const std::filesystem::path nowhere =
        std::filesystem::temp_directory_path() / ("lvx_missing_" + std::to_string(std::random_device{}()));
    animated.scene().frames[1]->companion_prefix.set((nowhere / "frame_001_").string().c_str());
    trace_lines_c lines;
    test_render_host_c animation_host(animated);
    animated.start("nopath", &lines, &animation_host);
    animated.stop("nopath", false);
    EXPECT_EQ(animation_host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                                      RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
    EXPECT_EQ(animation_host.next_frames(), 0);
    EXPECT_EQ(animation_host.flushes(), 1);
    EXPECT_FALSE(animated.rendering());
    EXPECT_EQ(lines.error_count, 1) << lines.text();
    EXPECT_NE(lines.text().find("error: frame 2 cannot be rendered: Could not open companion file "),
              std::string::npos)
        << lines.text();
}

TEST_F(Engine, CallsWithoutARenderDoNothing) {
    engine.stop("nopath", false);
    engine.pause();
    engine.resume();
    EXPECT_TRUE(host.recorded_states().empty());
    EXPECT_FALSE(host.pause.load());

    // A resume without a pause leaves the running workers alone.
    engine.start("nopath", &trace, &host);
    engine.resume();
    wait_for_samples(100);
    engine.stop("nopath", false);
    engine.stop("nopath", false);
    EXPECT_EQ(host.recorded_states().size(), 4u);
    EXPECT_EQ(host.flushes(), 1);
}

TEST(EngineLifetime, DestructorAbortsARunningRender) {
    trace_null_c trace;
    auto running = std::make_unique<lvx_engine_c>();
    build_tiny_scene(running->scene());
    test_render_host_c host(*running);
    running->start("nopath", &trace, &host);
    ASSERT_TRUE(poll_until([&] { return host.buffer.total_samples() >= 10; }));
    running.reset();
    EXPECT_EQ(host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                            RENDER_STATE_ABORTED, RENDER_STATE_IDLE}));
    EXPECT_EQ(host.flushes(), 1);
}

TEST(RunningTime, HoursMinutesSeconds) {
    struct {
        int64_t elapsed_ms;
        const char* text;
    } const cases[] = {
        {0, "00:00:00"},          {999, "00:00:00"},          {3723000, "01:02:03"},
        {3599999, "00:59:59"},    {360000000, "100:00:00"},   {-5, "00:00:00"},
    };
    for (const auto& c : cases) EXPECT_STREQ(format_running_time(c.elapsed_ms).c_str(), c.text) << c.elapsed_ms;
}

TEST_F(Engine, FixedSeedRepeatsAcrossRenders) {
    engine.scene().render_block.set_int(RENDER_USE_SEED, 1);
    engine.scene().render_block.set_int(RENDER_SEED, 12345);
    for (int32_t render = 0; render < 2; ++render) {
        engine.start("nopath", &trace, &host);
        EXPECT_EQ(engine.seed(), 12345);
        engine.stop("nopath", true);
    }
}

// Without a fixed seed a render takes the tick count at its start, so a
// render started once the clock has moved on takes another.
TEST_F(Engine, FreeSeedChangesBetweenRenders) {
    engine.scene().render_block.set_int(RENDER_USE_SEED, 0);
    const auto before = uint32_t(os_tick_ms());
    engine.start("nopath", &trace, &host);
    const auto after = uint32_t(os_tick_ms());
    const int32_t first = engine.seed();
    EXPECT_LE(uint32_t(first) - before, after - before) << "the tick count at the start";
    engine.stop("nopath", true);
    ASSERT_TRUE(poll_until([&] { return os_tick_ms() != first; }));
    engine.start("nopath", &trace, &host);
    EXPECT_NE(engine.seed(), first);
    engine.stop("nopath", true);
}

TEST_F(Engine, WorkerCountFollowsCpuThreadsWithinTheTable) {
    struct {
        int32_t row, workers;
    } const cases[] = {{1, 1}, {3, 3}, {64, 64}, {100, 64}, {0, 1}, {-7, 1}};
    for (const auto& c : cases) {
        engine.scene().render_block.set_int(RENDER_CPU_THREADS, c.row);
        engine.start("nopath", &trace, &host);
        EXPECT_EQ(engine.worker_count(), c.workers) << c.row;
        for (int32_t i = 0; i < lvx_engine_c::max_workers; ++i) {
            const lvx_thread_c* worker = engine.worker(i);
            ASSERT_EQ(worker != nullptr, i < c.workers) << c.row << " slot " << i;
            if (worker) {
                EXPECT_EQ(worker->index, i);
            }
        }
        engine.stop("nopath", true);
        for (int32_t i = 0; i < lvx_engine_c::max_workers; ++i) EXPECT_EQ(engine.worker(i), nullptr);
    }
}

TEST_F(Engine, PauseAndResumeContinueWhereTheWorkersStopped) {
    engine.scene().render_block.set_int(RENDER_CPU_THREADS, 2);
    engine.start("nopath", &trace, &host);
    wait_for_samples(2000);
    engine.pause();
    EXPECT_TRUE(host.pause.load());
    const lvx_thread_c* workers[2] = {engine.worker(0), engine.worker(1)};
    const uint64_t numbers[2] = {workers[0]->sampler.sample_number(), workers[1]->sampler.sample_number()};
    const uint64_t samples = host.buffer.total_samples();
    const double light = luminance();

    engine.resume();
    EXPECT_FALSE(host.pause.load());
    wait_for_samples(samples + 2000);
    engine.pause();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(engine.worker(i), workers[i]);
        // New workers would start their sequences again from the first block.
        EXPECT_GE(workers[i]->sampler.sample_number(), numbers[i]) << i;
    }
    EXPECT_GT(workers[0]->sampler.sample_number() + workers[1]->sampler.sample_number(), numbers[0] + numbers[1]);
    EXPECT_GE(luminance(), light);  // the frame kept what it had
    engine.stop("nopath", false);
    EXPECT_FALSE(host.pause.load());
    EXPECT_EQ(host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                            RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
}

TEST_F(Engine, StopWhilePausedLetsTheNextRenderRun) {
    engine.start("nopath", &trace, &host);
    engine.pause();
    engine.stop("nopath", true);
    EXPECT_FALSE(host.pause.load());
    engine.start("nopath", &trace, &host);
    wait_for_samples(100);
    engine.stop("nopath", true);
}

TEST_F(Engine, PassLimitEndsTheRender) {
    pblock_c& toon = engine.scene().kernels[RENDER_KERNEL_TOON]->settings;
    toon.set_int(TOON_KERNEL_USE_MAX_PASSES, 1);
    toon.set_int(TOON_KERNEL_MAX_PASSES, 1);
    engine.scene().render_block.set_int(RENDER_CPU_THREADS, 4);
    engine.start("nopath", &trace, &host);
    ASSERT_TRUE(host.wait_until_idle());
    EXPECT_FALSE(engine.rendering());
    EXPECT_GE(host.buffer.total_samples(), uint64_t(host.buffer.width()) * host.buffer.height());
    EXPECT_EQ(host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                            RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
}

// A frame that holds its pass limit already: the start asks for the frame
// and plans the render before it prepares the scene, finds nothing to add,
// and the host stops the render as at any limit, without the scene having
// been prepared (no line of the preparation in the log) and with the frame
// as it was.
TEST_F(Engine, AFrameAtItsLimitAlreadyEndsWithoutPreparingTheScene) {
    host.keep_frame = true;
    pblock_c& toon = engine.scene().kernels[RENDER_KERNEL_TOON]->settings;
    toon.set_int(TOON_KERNEL_USE_MAX_PASSES, 1);
    toon.set_int(TOON_KERNEL_MAX_PASSES, 1);
    trace_lines_c log;
    for (const bool at_limit : {false, true}) {
        // The outputs written again take the camera's ISO as it is now.
        const int32_t iso = at_limit ? 400 : 200;
        engine.scene().current()->cameras[0]->blocks[CAMERA_BLOCK_EXPOSURE].set_int(CAMERA_ISO_FILM, iso);
        log.lines.clear();
        EXPECT_EQ(engine.start("nopath", &log, &host), RENDER_STATE_RUNNING);
        ASSERT_TRUE(host.wait_until_idle());
        EXPECT_EQ(host.buffer.total_samples(), uint64_t(resolution_min) * resolution_min);
        EXPECT_EQ(log.text().find("Validating materials...") == std::string::npos, at_limit) << log.text();
        EXPECT_EQ(engine.scene().tonemap.tone[TONEMAP_SET_MAIN].get_int(TONE_ISO_FILM), iso);
    }
    EXPECT_EQ(host.flushes(), 2);
    EXPECT_EQ(host.recorded_states(),
              (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING, RENDER_STATE_FINISHED,
                                    RENDER_STATE_IDLE, RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                    RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
    EXPECT_EQ(engine.scene().kdtree, nullptr);
}

// Sample and pass limits end a render at exactly their count, whichever of
// four workers is where, and renders resumed after such stops level the
// frame first: after every stop the pixels' counts lie within one of each
// other, the higher count held by exactly total mod pixels of them (as one
// uninterrupted run's), and a pass limit counts the samples the frame held.
TEST_F(Engine, LimitsEndRendersExactlyAndResumesLevelTheCounts) {
    engine.scene().render_block.set_int(RENDER_CPU_THREADS, 4);
    host.keep_frame = true;
    pblock_c& toon = engine.scene().kernels[RENDER_KERNEL_TOON]->settings;
    const uint64_t pixels = uint64_t(resolution_min) * resolution_min;
    const struct {
        uint64_t samples;  // this render's limit, 0 none
        int32_t passes;    // the frame's, 0 none
        uint64_t total;    // the frame's samples after it
    } steps[] = {
        {pixels * 37 / 100, 0, pixels * 37 / 100},
        {pixels / 2, 0, pixels * 87 / 100},
        {0, 2, 2 * pixels},
        {pixels * 5 / 4 + 3, 0, pixels * 13 / 4 + 3},
        {7, 0, pixels * 13 / 4 + 10},
        {0, 4, 4 * pixels},
        {0, 4, 4 * pixels},  // nothing left to do: ends at once
        {pixels * 3, 5, 5 * pixels},
    };
    for (const auto& step : steps) {
        host.sample_limit = step.samples;
        toon.set_int(TOON_KERNEL_USE_MAX_PASSES, step.passes > 0);
        toon.set_int(TOON_KERNEL_MAX_PASSES, step.passes);
        engine.start("nopath", &trace, &host);
        ASSERT_TRUE(host.wait_until_idle());
        const frame_c& frame = host.buffer;
        ASSERT_EQ(frame.total_samples(), step.total) << step.samples << " samples, " << step.passes << " passes";
        const uint64_t low = step.total / pixels;
        uint64_t high = 0, other = 0;
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                const uint32_t n = frame.pixel_samples(x, y);
                high += n == low + 1;
                other += n != low && n != low + 1;
            }
        EXPECT_EQ(other, 0u) << "after " << step.total << " samples";
        EXPECT_EQ(high, step.total % pixels) << "after " << step.total << " samples";
        EXPECT_EQ(host.recorded_states().back(), RENDER_STATE_IDLE);
    }
}

// A host that answers RENDER_STATE_RUNNING only once worker 0 has reached
// the limit, and then a while later: a limit stop that did not wait for the
// start would run into it.
class late_answer_host_c : public test_render_host_c {
public:
    using test_render_host_c::test_render_host_c;
    int32_t set_state(int32_t state) override {
        if (state == RENDER_STATE_RUNNING) {
            poll_until([this] { return finished.load(); });
            sleep_ms(20);
        }
        return test_render_host_c::set_state(state);
    }
};

TEST_F(Engine, LimitReachedWhileStartingStopsOnlyAfterTheStart) {
    // With Color off the samples cost nothing and the pass comes at once.
    lvx_engine_c quick;
    build_tiny_scene(quick.scene());
    quick.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
    quick.scene().render_block.set_int(RENDER_COLOR, 0);
    quick.scene().render_block.set_int(RENDER_CPU_THREADS, 4);
    pblock_c& unbiased = quick.scene().kernels[RENDER_KERNEL_BIDIRECTIONAL]->settings;
    unbiased.set_int(UNBIASED_USE_MAX_TIME, 0);
    unbiased.set_int(UNBIASED_USE_MAX_PASSES, 1);
    unbiased.set_int(UNBIASED_MAX_PASSES, 1);
    late_answer_host_c late(quick);
    EXPECT_EQ(quick.start("nopath", &trace, &late), RENDER_STATE_RUNNING);
    ASSERT_TRUE(late.wait_until_idle());
    EXPECT_EQ(late.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                            RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
    EXPECT_EQ(late.flushes(), 1);
    EXPECT_FALSE(quick.rendering());
}

TEST_F(Engine, TimeLimitEndsTheRender) {
    // The bidirectional kernel keeps the time limit; with Color off no
    // kernel traces, so this needs nothing but counted samples.
    engine.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);
    engine.scene().render_block.set_int(RENDER_COLOR, 0);
    pblock_c& unbiased = engine.scene().kernels[RENDER_KERNEL_BIDIRECTIONAL]->settings;
    unbiased.set_int(UNBIASED_USE_MAX_TIME, 1);
    unbiased.set_int(UNBIASED_HOURS, 0);
    unbiased.set_int(UNBIASED_MINUTES, 0);
    unbiased.set_int(UNBIASED_SECONDS, 1);
    unbiased.set_int(UNBIASED_USE_MAX_PASSES, 0);
    engine.start("nopath", &trace, &host);
    ASSERT_TRUE(host.wait_until_idle());
    EXPECT_GE(host.flushed_elapsed_ms, 1000);
    EXPECT_EQ(luminance(), 0.0);
    EXPECT_EQ(host.recorded_states().back(), RENDER_STATE_IDLE);
}

// Run under ThreadSanitizer as well: every transition with eight workers,
// on a frame small enough that each start's frame costs nothing. The stops
// take turns aborting and finishing, one half of the cycles beginning with
// either; the halves run as tests of their own (on shards apart).
class EngineCycles : public Engine, public ::testing::WithParamInterface<bool> {};

TEST_P(EngineCycles, OfStartPauseResumeStop) {
    engine.scene().render_block.set_int(RENDER_CPU_THREADS, 8);
    host.frame_side = 8;
    for (int32_t cycle = 0; cycle < 50; ++cycle) {
        engine.start("nopath", &trace, &host);
        engine.pause();
        engine.resume();
        engine.stop("nopath", (cycle % 2 == 0) == GetParam());
        ASSERT_FALSE(engine.rendering()) << cycle;
    }
    EXPECT_EQ(host.recorded_states().size(), 200u);
    EXPECT_EQ(host.flushes(), 50);
}

INSTANTIATE_TEST_SUITE_P(FirstStop, EngineCycles, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Aborts" : "Finishes";
                         });

// An engine on which the system starts the threads of the first `threads`
// workers only, as when it has no more to give.
class short_of_threads_engine_c : public lvx_engine_c {
public:
    explicit short_of_threads_engine_c(int32_t threads) : threads(threads) { build_tiny_scene(scene()); }
    std::atomic<int32_t> threads;
    // Workers whose threads started: worker_count() is 0 again once a short
    // render has ended, which may be before start returns.
    std::atomic<int32_t> started{0};

protected:
    bool start_worker(lvx_thread_c& worker) override {
        const bool ok = worker.index < threads.load() && lvx_engine_c::start_worker(worker);
        if (ok) ++started;
        return ok;
    }
};

// A host that ends a limited render only when the engine says every sample
// is done, as the program's does once its workers have left: it adds and
// counts every value, without a limit of its own.
class exhaustion_host_c : public test_render_host_c {
public:
    using test_render_host_c::test_render_host_c;
    void add_color(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        buffer.channel(channel)->add(x, y, value);
    }
    void sample_done(int32_t, int32_t x, int32_t y) override { buffer.count_sample(x, y); }
};

// Four workers asked for, fewer threads to be had: the render goes on with
// those that started (worker 0 among them) and ends exactly at its limit,
// with a warning; without any thread the start ends idle with an error,
// and the next start with threads renders.
TEST(EngineThreads, ARenderShortOfThreadsEndsAtItsLimitOrDoesNotStart) {
    const uint64_t pixels = uint64_t(resolution_min) * resolution_min;
    const struct {
        int32_t threads, passes;
        uint64_t samples;  // the host's limit, 0 none
    } cases[] = {{1, 1, 0}, {3, 2, 0}, {2, 0, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads");
        short_of_threads_engine_c engine(c.threads);
        engine.scene().render_block.set_int(RENDER_CPU_THREADS, 4);
        pblock_c& toon = engine.scene().kernels[RENDER_KERNEL_TOON]->settings;
        toon.set_int(TOON_KERNEL_USE_MAX_PASSES, c.passes > 0);
        toon.set_int(TOON_KERNEL_MAX_PASSES, c.passes);
        trace_null_c trace;  // outlives the host, whose end stops a render still running
        exhaustion_host_c host(engine);
        host.sample_limit = c.samples;
        EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_RUNNING);
        EXPECT_EQ(engine.started.load(), c.threads);
        ASSERT_TRUE(host.wait_until_idle());
        EXPECT_EQ(host.buffer.total_samples(), c.samples ? c.samples : pixels * uint64_t(c.passes));
        EXPECT_EQ(host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_RUNNING,
                                                                RENDER_STATE_FINISHED, RENDER_STATE_IDLE}));
        EXPECT_EQ(trace.warning_count, 1);
        EXPECT_EQ(trace.error_count, 0);
    }

    short_of_threads_engine_c engine(0);
    trace_null_c trace;
    test_render_host_c host(engine);
    EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_IDLE);
    EXPECT_EQ(trace.error_count, 1);
    EXPECT_FALSE(engine.rendering());
    EXPECT_EQ(host.recorded_states(), (std::vector<int32_t>{RENDER_STATE_STARTING, RENDER_STATE_IDLE}));
    EXPECT_EQ(engine.scene().kdtree, nullptr);  // render data released
    for (int32_t i = 0; i < lvx_engine_c::max_workers; ++i) EXPECT_EQ(engine.worker(i), nullptr);
    engine.stop("nopath", true);  // nothing to stop
    EXPECT_EQ(host.flushes(), 0);
    engine.threads = 2;
    pblock_c& toon = engine.scene().kernels[RENDER_KERNEL_TOON]->settings;
    toon.set_int(TOON_KERNEL_USE_MAX_PASSES, 1);
    toon.set_int(TOON_KERNEL_MAX_PASSES, 1);
    EXPECT_EQ(engine.start("nopath", &trace, &host), RENDER_STATE_RUNNING);
    ASSERT_TRUE(host.wait_until_idle());
    EXPECT_EQ(host.buffer.total_samples(), pixels);
}

// A worker whose thread cannot be started again after a pause stays out,
// with an error; the others go on.
TEST(EngineThreads, AWorkerThatCannotStartAgainStaysOutWithAnError) {
    short_of_threads_engine_c engine(2);
    trace_null_c trace;
    test_render_host_c host(engine);
    engine.start("nopath", &trace, &host);
    ASSERT_TRUE(poll_until([&] { return host.buffer.total_samples() >= 100; }));
    engine.pause();
    engine.threads = 1;
    const uint64_t paused_at = host.buffer.total_samples();
    engine.resume();
    EXPECT_EQ(trace.error_count, 1);
    EXPECT_TRUE(poll_until([&] { return host.buffer.total_samples() >= paused_at + 100; }));
    engine.stop("nopath", true);
    EXPECT_EQ(host.recorded_states().back(), RENDER_STATE_IDLE);
}

}  // namespace
