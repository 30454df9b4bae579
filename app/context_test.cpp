#include "app/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dsi.h"
#include "app/held_images_testing.h"
#include "app/status_text.h"
#include "foundation/background_job.h"
#include "foundation/progress.h"
#include "foundation/image/img.h"
#include "foundation/path.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/frame/develop_overlay.h"
#include "render/frame/tonemap.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/resolution.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "testing/give_up_after.h"
#include "testing/hang_guard.h"
#include "testing/poll_until.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

const std::filesystem::path data_dir = lvx_test_data_dir;

// Records what the host asks of the windows.
class recording_view_c : public lx_context_view_c {
public:
    void show_image(const img_c* image, bool shown) override {
        std::lock_guard<std::mutex> lock(mutex);
        this->image = image;
        image_shown = shown;
    }
    void show_blending_image(const img_c* image, bool shown) override {
        std::lock_guard<std::mutex> lock(mutex);
        blending = image;
        blending_shown = shown;
    }
    void show_sync_time(int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (host) sync_counts.push_back(host->samples());
    }
    void show_stats(const render_stats_t& stats, uint64_t samples, int32_t, int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        status.push_back(stats);
        status_samples.push_back(samples);
    }
    void enable_pages(bool enabled) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            pages_enabled.push_back(enabled);
        }
        if (on_enable_pages) on_enable_pages(enabled);
    }
    void show_note(const char* text) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            notes.emplace_back(text);
        }
        if (on_note) on_note(text);
    }
    void refresh_animation_bar() override { ++animation_refreshes; }
    void show_pass_limit_reached() override { ++pass_limit_notes; }
    bool quit_when_idle() override { return quit; }
    void close_program() override { ++closes; }

    std::mutex mutex;
    lx_context_c* host = nullptr;  // whose sample count each sync records
    const img_c* image = nullptr;
    bool image_shown = false;
    const img_c* blending = nullptr;
    bool blending_shown = false;
    std::vector<uint64_t> sync_counts;
    std::vector<render_stats_t> status;
    std::vector<uint64_t> status_samples;
    std::vector<bool> pages_enabled;
    std::vector<std::string> notes;
    std::atomic<int32_t> animation_refreshes{0};
    std::atomic<int32_t> pass_limit_notes{0};
    std::atomic<int32_t> closes{0};
    bool quit = false;
    std::function<void(bool)> on_enable_pages;
    std::function<void(const char*)> on_note;  // on the thread that shows it
};

// A clock the test moves, or that moves by a step at every reading.
struct test_clock_t {
    std::atomic<int32_t> now{5000};
    std::atomic<int32_t> step{0};
    std::function<int32_t()> source() {
        return [this] { return now.fetch_add(step.load()) + step.load(); };
    }
};

channel_enables_t enables_of(std::initializer_list<FRAME_CHANNEL> list) {
    channel_enables_t enables{};
    for (FRAME_CHANNEL c : list) enables.channel[c] = 1;
    return enables;
}

channel_enables_t every_channel() {
    channel_enables_t enables{};
    enables.channel[FRAME_CHANNEL_LAYER0] = 1;
    for (int32_t c = FRAME_CHANNEL_ALPHA; c < FRAME_CHANNEL_COUNT; ++c) enables.channel[c] = 1;
    return enables;
}

lvx_resolution_c& resolution_of(lvx_scene_c& scene) {
    return *static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
}

void set_resolution(lvx_scene_c& scene, int32_t width, int32_t height, RENDER_QUALITY quality) {
    lvx_resolution_c& r = resolution_of(scene);
    r.res_block.set_int(RESOLUTION_WIDTH, width);
    r.res_block.set_int(RESOLUTION_HEIGHT, height);
    r.qty_block.set_int(RESOLUTION_QUALITY, quality);
}

// A host on an engine with the default scene, for work that needs no render.
class Context : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        view.host = &host;
        host.set_tick_source(clock.source());
        host.attach(&engine, at("scene.lvx").c_str(), &trace);
        set_resolution(engine.scene(), 128, 128, RENDER_QUALITY_DRAFT);
        engine.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
    }

    // Some light in every pixel of every channel, counted as samples.
    void paint(int32_t samples) {
        frame_c& f = *host.frame();
        for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
            frame_channel_c* channel = f.channel(FRAME_CHANNEL(c));
            if (!channel) continue;
            for (int32_t y = 0; y < f.height(); ++y)
                for (int32_t x = 0; x < f.width(); ++x) {
                    if (frame_channel_is_scalar(FRAME_CHANNEL(c)))
                        channel->add_scalar(x, y, 0.5f);
                    else
                        channel->add(x, y, color3_t{{0.3f, float(x) / f.width(), 0.2f}});
                }
        }
        for (int32_t i = 0; i < samples; ++i) f.count_sample();
    }

    // A render on a frame of side x side pixels: samples shared by workers
    // 0 and 1 at the tick `from`, flushed at the tick `to`.
    void render_flushed(int32_t side, uint64_t samples, int32_t from, int32_t to) {
        ASSERT_TRUE(host.create_frame(side, side, nullptr));
        clock.now = from;
        for (uint64_t i = 0; i < samples; ++i) host.sample_done(int32_t(i % 2), 0, 0);
        clock.now = to;
        host.flush_output(0);
    }
    lvx_engine_c engine;
    trace_lines_c trace;
    test_clock_t clock;
    recording_view_c view;
    lx_context_c host{&view, true};
};

TEST(ContextSyncPoints, quarter_pass_then_doubling) {
    struct case_t {
        uint64_t count, pixels;
        bool sync;
        int32_t progress;
    } cases[] = {
        {76800, 640 * 480, true, 0},     {153600, 640 * 480, true, 0},  {307200, 640 * 480, true, 0},
        {614400, 640 * 480, true, 0},    {76799, 640 * 480, false, 99}, {230400, 640 * 480, false, 50},
        {0, 640 * 480, false, 0},        {4, 16, true, 0},              {2, 16, false, 50},
        {12, 16, false, 50},             {16, 16, true, 0},             {0, 16, false, 0},
        {1ull << 40, 16, true, 0},       {3, 0, false, 0},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(lx_is_sync_point(c.count, c.pixels), c.sync) << c.count << " of " << c.pixels;
        EXPECT_EQ(lx_sync_progress(c.count, c.pixels), c.progress) << c.count << " of " << c.pixels;
    }
}

TEST(ContextSyncPoints, blending_thumbnail_keeps_the_display_shape) {
    struct case_t {
        int32_t w, h, a, b;
    } cases[] = {{640, 480, 177, 133}, {800, 200, 202, 50}, {202, 133, 202, 133}, {24, 24, 133, 133}};
    for (const case_t& c : cases) {
        int32_t a = 0, b = 0;
        lx_blending_size(c.w, c.h, a, b);
        EXPECT_EQ(a, c.a) << c.w << " x " << c.h;
        EXPECT_EQ(b, c.b) << c.w << " x " << c.h;
    }
}

TEST_F(Context, placeholder_frame_is_not_shown_and_a_render_frame_is) {
    ASSERT_TRUE(host.create_frame(-1, -1, nullptr));
    EXPECT_EQ(host.frame()->width(), 48);
    EXPECT_EQ(host.frame()->supersampling(), 2);
    EXPECT_EQ(view.image, host.display_image());
    EXPECT_EQ(host.display_image()->w(), 24);
    EXPECT_FALSE(view.image_shown);
    EXPECT_FALSE(view.blending_shown);

    // Supersampling from the quality row: the frame stores three samples
    // a side, the display shows the output size.
    set_resolution(engine.scene(), 128, 128, RENDER_QUALITY_MAXIMUM);
    ASSERT_TRUE(host.create_frame(128, 128, every_channel()));
    EXPECT_EQ(host.frame()->width(), 384);
    EXPECT_EQ(host.frame()->supersampling(), 3);
    EXPECT_EQ(host.frame()->storage(), FRAME_STORAGE_COMPACT);
    ASSERT_NE(host.display_image(), nullptr);
    EXPECT_EQ(host.display_image()->w(), 128);
    EXPECT_TRUE(view.image_shown);
    EXPECT_EQ(view.image, host.display_image());
    // The blending copy: full floats, the frame's channels, thumbnail sized.
    ASSERT_NE(host.blending_frame(), nullptr);
    EXPECT_EQ(host.blending_frame()->storage(), FRAME_STORAGE_FULL);
    EXPECT_EQ(host.blending_frame()->width(), 136);  // 133 raised to a multiple of 4
    EXPECT_NE(host.blending_frame()->channel(FRAME_CHANNEL_AO), nullptr);
    EXPECT_TRUE(view.blending_shown);
}

TEST_F(Context, blending_thumbnail_of_a_frame_smaller_than_it_has_no_empty_pixels) {
    // 128 x 128 stored pixels spread over the 136 x 136 thumbnail, all of
    // one grey: so is the mean of any rectangle of them.
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    frame_c& f = *host.frame();
    for (int32_t y = 0; y < f.height(); ++y)
        for (int32_t x = 0; x < f.width(); ++x) {
            f.channel(FRAME_CHANNEL_LAYER0)->add(x, y, color3_t{{0.3f, 0.3f, 0.3f}});
            f.count_sample();
        }
    host.sync();
    const frame_c& thumbnail = *host.blending_frame();
    ASSERT_GT(thumbnail.width(), f.width());
    int32_t off = 0;
    for (int32_t py = 0; py < thumbnail.height(); ++py)
        for (int32_t px = 0; px < thumbnail.width(); ++px)
            off += std::abs(thumbnail.get_color(FRAME_CHANNEL_LAYER0, px, py).v[1] - 0.3f) > 1e-4f;
    EXPECT_EQ(off, 0);
}

TEST_F(Context, a_frame_beyond_the_machines_memory_is_refused_before_it_is_allocated) {
    set_resolution(engine.scene(), resolution_max, resolution_max, RENDER_QUALITY_MAXIMUM);
    EXPECT_FALSE(host.create_frame(resolution_max, resolution_max, every_channel()));
    EXPECT_EQ(trace.error_count, 1);
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines.back(), "error: no memory for a frame of 16384 x 16384 at supersampling 3");
    // The host holds an empty frame and no image.
    ASSERT_NE(host.frame(), nullptr);
    EXPECT_EQ(host.frame()->width(), 0);
    EXPECT_EQ(host.frame()->height(), 0);
    EXPECT_EQ(host.display_image(), nullptr);

    // A frame that fits is had as before.
    set_resolution(engine.scene(), 128, 128, RENDER_QUALITY_DRAFT);
    ASSERT_TRUE(host.create_frame(128, 128, every_channel()));
    EXPECT_EQ(host.frame()->width(), 128);
    EXPECT_EQ(trace.error_count, 1);
}

TEST_F(Context, same_layout_keeps_the_frame_and_its_samples_and_restarts_the_pass_state) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    const frame_c* first = host.frame();
    const img_c* image = host.display_image();
    for (int32_t i = 0; i < 100; ++i) host.sample_done(1, 0, 0);
    EXPECT_EQ(host.samples(), 100u);

    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    EXPECT_EQ(host.frame(), first);
    EXPECT_EQ(host.display_image(), image);
    EXPECT_EQ(host.frame()->total_samples(), 100u);
    EXPECT_EQ(host.samples(), 0u);

    // Another channel set is another layout: a new, empty frame.
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_ALPHA})));
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    EXPECT_NE(host.frame()->channel(FRAME_CHANNEL_ALPHA), nullptr);
}

TEST_F(Context, worker_zero_syncs_at_each_sync_point_and_reports_status_once_a_second) {
    // 16 x 16 pixels: syncs once 64, 128 and 256 samples were counted.
    set_resolution(engine.scene(), 128, 128, RENDER_QUALITY_DRAFT);
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));
    const size_t at_start = view.status.size();  // the start's own
    for (int32_t i = 0; i < 300; ++i) host.sample_done(0, 0, 0);
    {
        std::lock_guard<std::mutex> lock(view.mutex);
        EXPECT_EQ(view.sync_counts, (std::vector<uint64_t>{65, 129, 257}));
        EXPECT_EQ(view.status.size(), at_start);
    }

    // The clock: the first sample of worker 0 starts it, a status comes
    // only after more than a second.
    clock.now = 1000;
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));
    const size_t resumed = view.status.size();
    host.sample_done(0, 0, 0);  // starts the clock at 1000
    clock.now = 2000;
    host.sample_done(0, 0, 0);
    EXPECT_EQ(view.status.size(), resumed);
    clock.now = 2001;
    for (int32_t i = 0; i < 5; ++i) host.sample_done(3, 0, 0);
    host.sample_done(0, 0, 0);
    ASSERT_EQ(view.status.size(), resumed + 1);
    EXPECT_EQ(view.status.back().elapsed_ms, 1001);
    // The kept frame's passes: the 300 samples before and these 8.
    EXPECT_EQ(view.status.back().passes_x100, (300 + 8) * 100 / 256);
    EXPECT_EQ(view.status.back().samples_per_second, 8 * 1000 / 1001);
    host.sample_done(0, 0, 0);
    EXPECT_EQ(view.status.size(), resumed + 1);
}

// What the status shows as a render starts is the new render's: a render
// resumed on the kept frame shows that frame's time, passes and samples
// at no rate yet; one on a new frame shows nothing rendered. Never the
// figures the last render left.
TEST_F(Context, a_render_starts_with_the_status_of_its_own_frame) {
    // 16 x 16 stored pixels: 256 samples a pass; 512 samples in 2 s.
    render_flushed(16, 512, 1000, 3000);
    ASSERT_EQ(view.status.back().samples_per_second, 256);

    ASSERT_TRUE(host.create_frame(16, 16, nullptr));  // resumed
    EXPECT_EQ(view.status.back().elapsed_ms, 2000);
    EXPECT_EQ(view.status.back().passes_x100, 200);
    EXPECT_EQ(view.status.back().samples_per_second, 0);
    EXPECT_EQ(view.status_samples.back(), 512u);

    ASSERT_TRUE(host.create_frame(32, 32, nullptr));  // another layout: a new frame
    EXPECT_EQ(view.status.back().elapsed_ms, 0);
    EXPECT_EQ(view.status.back().passes_x100, 0);
    EXPECT_EQ(view.status.back().samples_per_second, 0);
    EXPECT_EQ(view.status_samples.back(), 0u);
}

// The status describes the frame shown: a render resumed on it counts on
// from the samples and the time already in it, and a cleared frame shows
// nothing rendered.
TEST_F(Context, status_figures_describe_the_frame_across_a_resume_and_a_clear) {
    // 16 x 16 stored pixels: 256 samples a pass.
    render_flushed(16, 512, 1000, 3000);
    ASSERT_FALSE(view.status.empty());
    EXPECT_EQ(view.status.back().elapsed_ms, 2000);
    EXPECT_EQ(view.status.back().passes_x100, 200);
    EXPECT_EQ(view.status_samples.back(), 512u);

    // Resumed: 129 more samples in 1001 ms.
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));
    clock.now = 10000;
    for (int32_t i = 0; i < 128; ++i) host.sample_done(0, 0, 0);
    clock.now = 11001;
    host.sample_done(0, 0, 0);
    EXPECT_EQ(view.status.back().elapsed_ms, 2000 + 1001);
    EXPECT_EQ(view.status.back().passes_x100, (512 + 129) * 100 / 256);
    EXPECT_EQ(view.status.back().samples_per_second, 129 * 1000 / 1001);  // this render's rate
    EXPECT_EQ(view.status_samples.back(), 512u + 129u);
    clock.now = 12000;
    host.flush_output(0);
    EXPECT_EQ(view.status.back().elapsed_ms, 2000 + 2000);
    EXPECT_EQ(view.status.back().passes_x100, (512 + 129) * 100 / 256);

    host.clear(true);
    EXPECT_EQ(view.status.back().elapsed_ms, 0);
    EXPECT_EQ(view.status.back().passes_x100, 0);
    EXPECT_EQ(view.status.back().samples_per_second, 0);
    EXPECT_EQ(view.status_samples.back(), 0u);
}

// What stands beside the image describes the frame shown: after a resume
// the stamp and the auto-sync line count the samples and the time of both
// renders (the status bar's figures), at the resumed render's rate.
TEST_F(Context, stamp_and_auto_sync_line_describe_the_frame_across_a_resume) {
    engine.scene().sky_block.set_int(SCENE_SKY_USE, 0);  // no sky caption in the stamp
    host.toggle_infotag();  // as the Tag command does: the develops take it
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    constexpr int32_t side = 136;  // wide enough for the stamp, drafted: one stored pixel each
    constexpr uint64_t pass = uint64_t{side} * side;
    render_flushed(side, 2 * pass, 1000, 3000);  // two passes in 2 s

    ASSERT_TRUE(host.create_frame(side, side, nullptr));  // resumed on the same frame
    clock.now = 10000;
    host.sample_done(0, 0, 0);  // starts this render's clock
    clock.now = 11500;
    for (uint64_t i = 1; i < pass / 4; ++i) host.sample_done(1, 0, 0);
    trace.lines.clear();
    host.sample_done(0, 0, 0);  // a quarter pass in: a status and a sync
    std::vector<std::string> synced;
    for (const std::string& line : trace.lines)
        if (line.rfind("[Y]- ", 0) == 0) synced.push_back(line);
    // 2 s before and 1.5 s now; 2.25 passes of samples in the frame.
    EXPECT_EQ(synced, (std::vector<std::string>{"[Y]- 00:00:03 - 2.25 passes"}));

    while (host.frame()->total_samples() < 3 * pass) host.sample_done(1, 0, 0);
    clock.now = 13000;
    host.flush_output(0);  // one pass in 3 s
    EXPECT_EQ(host.frame_time_ms(3000), 5000) << "the end line's time";

    // The stamp of 2 + 3 s, three passes and this render's 6165 samples a
    // second, over the same image developed without a stamp.
    img_c stamped;
    {
        auto lock = host.lock_images();
        ASSERT_NE(host.display_image(), nullptr);
        stamped = *host.display_image();
    }
    host.tonemap().infotag = false;
    host.sync();
    img_c expected;
    {
        auto lock = host.lock_images();
        expected = *host.display_image();
    }
    ASSERT_EQ(expected.w(), side);
    draw_stamp(expected, "136x136 | 00h 00m 05s | 3 passes | 62 efficiency");
    const size_t bytes = size_t(side) * side * 3;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stamped.buffer), bytes),
              std::string(reinterpret_cast<const char*>(expected.buffer), bytes));
}

// Each frame of an animation is a render of its own: its status counts its
// own time, not the frames' before it.
TEST_F(Context, an_animation_frame_counts_only_its_own_time) {
    render_flushed(16, 512, 1000, 3000);
    ASSERT_EQ(view.status.back().elapsed_ms, 2000);

    host.next_frame();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));  // as the next frame's start makes it
    clock.now = 10000;
    host.sample_done(0, 0, 0);
    clock.now = 11001;
    host.sample_done(0, 0, 0);
    EXPECT_EQ(view.status.back().elapsed_ms, 1001);
    EXPECT_EQ(view.status.back().passes_x100, 2 * 100 / 256);
    EXPECT_EQ(view.status_samples.back(), 2u);
    clock.now = 12000;
    host.flush_output(0);
    EXPECT_EQ(view.status.back().elapsed_ms, 2000);
    EXPECT_EQ(host.frame_time_ms(2000), 2000);
}

// The panels change the blending set on the GUI thread while worker 0
// develops the blending image at its sync points; each change is followed
// by the page's develop. Under ThreadSanitizer any read of the scene's
// blocks by worker 0 shows as a race.
TEST_F(Context, panels_edit_the_blending_set_while_worker_zero_develops) {
    engine.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);  // light layers: mixing
    engine.scene().render_block.set_int(RENDER_CPU_THREADS, 2);
    tonemap_c& t = host.tonemap();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // 16 x 16 pixels: three sync points in every 300 samples.
        for (int32_t round = 0; round < 20; ++round) {
            host.create_frame(16, 16, nullptr);
            for (int32_t i = 0; i < 300; ++i) host.sample_done(0, 0, 0);
        }
        done = true;
    });
    for (int32_t edit = 0; !done; ++edit) {
        t.current.layer(TONEMAP_SET_BLENDING, 0).set_float(LAYER_POWER, float(50 + edit % 100));
        t.current.master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, float(80 + edit % 40));
        t.tone[TONEMAP_SET_BLENDING].set_int(TONE_BURN, edit % 100);
        t.post[TONEMAP_SET_BLENDING].set_int(POST_KELVIN, 3000 + edit % 4000);
        t.lens[TONEMAP_SET_BLENDING].set_int(TONEMAP_LENS_VIGNETTING, 20 + edit % 60);
        host.develop(1);
    }
    worker.join();
    {
        std::lock_guard<std::mutex> lock(view.mutex);
        EXPECT_EQ(view.sync_counts.size(), 20u * 3u);
    }

    // The last change stands in the developed blend: layer 0 switched off
    // leaves it black, at the page's develop and at worker 0's next sync.
    ASSERT_TRUE(host.create_frame(32, 32, nullptr));  // a fresh frame, lit once
    paint(1);
    const auto black = [&] {
        auto lock = host.lock_images();
        const img_c& image = *host.blending_image();
        for (int32_t i = 0; i < image.w() * image.h() * 3; ++i)
            if (image.buf()[i] != 0) return false;
        return true;
    };
    host.sync();
    EXPECT_FALSE(black());
    t.current.layer(TONEMAP_SET_BLENDING, 0).set_int(LAYER_ACTIVE, 0);
    host.develop(1);
    EXPECT_TRUE(black());
    for (int32_t i = 0; i < 300; ++i) host.sample_done(0, 0, 0);  // a sync at 256 samples
    EXPECT_TRUE(black());
    t.current.layer(TONEMAP_SET_BLENDING, 0).set_int(LAYER_ACTIVE, 1);
    host.develop(1);
    EXPECT_FALSE(black());
}

TEST_F(Context, pass_limit_finishes_once_and_drops_later_samples) {
    engine.scene().kernels[RENDER_KERNEL_TOON]->limit_passes(1);
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));
    host.sample_done(0, 0, 0);
    for (int32_t i = 0; i < 256; ++i) host.sample_done(2, 0, 0);
    EXPECT_FALSE(host.finished()) << "no status yet, so no finish test";
    clock.now += 1001;
    host.sample_done(0, 0, 0);
    EXPECT_TRUE(host.finished());
    const uint64_t total = host.frame()->total_samples();
    host.sample_done(1, 0, 0);
    host.add_color(1, FRAME_CHANNEL_LAYER0, 0, 0, color3_t{{1, 1, 1}});
    EXPECT_EQ(host.frame()->total_samples(), total);
    EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(0, 0).v[1], 0.0f);
    EXPECT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    // A new render begins unfinished.
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));
    EXPECT_FALSE(host.finished());
}

// A sample that a worker began before the limit fell goes in whole, light
// and count; one begun after stays out whole.
TEST_F(Context, a_sample_under_way_when_the_limit_falls_goes_in_whole) {
    engine.scene().kernels[RENDER_KERNEL_TOON]->limit_passes(1);
    ASSERT_TRUE(host.create_frame(16, 16, nullptr));
    host.sample_done(0, 0, 0);
    host.add_color(3, FRAME_CHANNEL_LAYER0, 5, 5, color3_t{{1, 1, 1}});  // worker 3's sample begins
    for (int32_t i = 0; i < 256; ++i) host.sample_done(2, 0, 0);
    clock.now += 1001;
    host.sample_done(0, 0, 0);
    ASSERT_TRUE(host.finished());
    host.add_color(3, FRAME_CHANNEL_LAYER0, 5, 5, color3_t{{1, 1, 1}});
    host.sample_done(3, 5, 5);
    EXPECT_EQ(host.frame()->pixel_samples(5, 5), 1u);
    EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(5, 5).v[1], 2.0f);
    // Worker 3's next sample begins past the limit.
    host.add_color(3, FRAME_CHANNEL_LAYER0, 6, 5, color3_t{{1, 1, 1}});
    host.sample_done(3, 6, 5);
    EXPECT_EQ(host.frame()->pixel_samples(6, 5), 0u);
    EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(6, 5).v[1], 0.0f);
    EXPECT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
}

TEST_F(Context, forced_autosave_writes_the_autosave_files_at_the_next_sample_of_worker_zero) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH})));
    paint(1);
    host.sample_done(0, 0, 0);
    host.force_autosave();
    host.sample_done(1, 0, 0);
    EXPECT_FALSE(std::filesystem::exists(root / "autosave.dsi"));
    host.sample_done(0, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(root / "autosave.dsi"));
    EXPECT_TRUE(std::filesystem::exists(root / "autosave_color.tga"));
    EXPECT_TRUE(std::filesystem::exists(root / "autosave_depth.tga"));
    const std::string log = trace.text();
    EXPECT_NE(log.find("[Y]Auto-sync... \n"), std::string::npos) << log;
    EXPECT_NE(log.find("Auto-saving ... \n"), std::string::npos) << log;
    // Every file written is named in full.
    for (const char* name : {"autosave.dsi", "autosave_color.tga", "autosave_depth.tga"}) {
        std::string path = (root / name).string();
        path_to_active_os(path.data());
        EXPECT_NE(log.find("Written: " + path + "\n"), std::string::npos) << log;
    }
    EXPECT_NE(log.find("autosave_depth.tga\nDone!\n"), std::string::npos) << log;
    EXPECT_EQ(trace.error_count, 0) << log;

    // The flag went with the autosave.
    std::filesystem::remove(root / "autosave.dsi");
    host.sample_done(0, 0, 0);
    EXPECT_FALSE(std::filesystem::exists(root / "autosave.dsi"));
}

// Worker 0 autosaves while the others go on adding samples: the file's
// total is what its pixels' counts add up to, so it reads back.
TEST_F(Context, an_autosave_written_while_other_workers_add_samples_reads_back) {
    ASSERT_TRUE(host.create_frame(256, 192, enables_of({FRAME_CHANNEL_LAYER0})));
    host.sample_done(0, 0, 0);  // worker 0's clock starts
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> added{0};
    std::thread worker([&] {
        for (uint32_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            const auto x = static_cast<int32_t>(i % 256), y = static_cast<int32_t>(i / 256 % 192);
            host.add_color(1, FRAME_CHANNEL_LAYER0, x, y, color3_t{{1, 1, 1}});
            host.sample_done(1, x, y);
            added.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int32_t round = 0; round < 4; ++round) {
        // Each save begins with the worker under way.
        const uint64_t before = added.load();
        EXPECT_TRUE(poll_until([&] { return added.load() >= before + 1000; }));
        host.force_autosave();
        host.sample_done(0, 0, 0);
        frame_c back;
        dsi_read_info_t info;
        EXPECT_TRUE(dsi_read(back, (root / "autosave.dsi").string().c_str(), &info)) << round << info.error.c_str();
    }
    stop.store(true);
    worker.join();
}

TEST_F(Context, colour_image_format_follows_the_output_extension) {
    struct case_t {
        const char* extension;
        int32_t format;
    } cases[] = {
        {".tga", OZMSDK_IMG_FORMAT_RGB8},  {".png", OZMSDK_IMG_FORMAT_RGB16}, {".hdr", OZMSDK_IMG_FORMAT_RGB32F},
        {".TIF", OZMSDK_IMG_FORMAT_RGB32F}, {".tiff", OZMSDK_IMG_FORMAT_RGB8}, {".bmp", OZMSDK_IMG_FORMAT_RGB8},
    };
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_ALPHA})));
    paint(128 * 128);
    host.sync();
    lvx_scene_c& scene = engine.scene();
    scene.output_block.set_int(OUTPUT_USE_RGB, 1);
    for (const case_t& c : cases) {
        const std::string shot = "shot" + std::string(c.extension);
        scene.output_block.set_text(OUTPUT_RGB, at(shot).c_str());
        ASSERT_TRUE(host.save_outputs(7)) << trace.text();
        img_c image;
        ASSERT_TRUE(image.load(at("shot_007_color" + std::string(c.extension)).c_str())) << c.extension;
        EXPECT_EQ(image.format, c.format) << c.extension;
        EXPECT_EQ(image.w(), 128);
        // Auxiliary channels are TGA files whatever the extension.
        img_c alpha;
        ASSERT_TRUE(alpha.load(at("shot_007_alpha.tga").c_str())) << c.extension;
        EXPECT_EQ(alpha.format, OZMSDK_IMG_FORMAT_RGB8);
        std::filesystem::remove(at("shot_007_alpha.tga"));
    }
    // The frame-buffer file is named "output" beside the scene, unnumbered.
    EXPECT_TRUE(std::filesystem::exists(root / "output.dsi"));

    // The 8-bit file holds the display's colours red first.
    img_c tga;
    ASSERT_TRUE(tga.load(at("shot_007_color.tga").c_str()));
    const uint8_t* shown = host.display_image()->pixel_at(100, 50);
    const uint8_t* saved = tga.pixel_at(100, 50);
    EXPECT_EQ(saved[0], shown[2]);
    EXPECT_EQ(saved[2], shown[0]);
}

TEST_F(Context, failed_writes_are_logged_as_errors) {
    // A file where the outputs' folder would be made.
    write("blocked", "a file");
    host.attach(&engine, at("blocked/folder/scene.lvx").c_str(), &trace);
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_ALPHA,
                                                         FRAME_CHANNEL_NORMAL})));
    paint(10);
    EXPECT_FALSE(host.save_outputs(1));
    // The frame buffer, the colour image and two auxiliary images, each
    // with its reason.
    EXPECT_EQ(trace.error_count, 4) << trace.text();
    int32_t error_lines = 0;
    for (const std::string& line : trace.lines)
        error_lines += line.rfind("error: ", 0) == 0 && line.find(": its folder ") != std::string::npos;
    EXPECT_EQ(error_lines, 4) << trace.text();
    EXPECT_NE(trace.text().find("output_001_norml.tga"), std::string::npos) << trace.text();

    // The same files written where the folder exists: no error.
    trace.reset();
    host.attach(&engine, at("scene.lvx").c_str(), &trace);
    EXPECT_TRUE(host.save_outputs(1));
    EXPECT_EQ(trace.error_count, 0) << trace.text();
}

TEST_F(Context, outputs_a_scene_aims_at_other_files_are_refused_and_nothing_is_written) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_ALPHA})));
    paint(10);
    write("settings.ini", "keep me");
    lvx_scene_c& scene = engine.scene();
    for (const auto& [use, row] : {std::pair{OUTPUT_USE_DSI, OUTPUT_DSI}, std::pair{OUTPUT_USE_RGB, OUTPUT_RGB}}) {
        scene.output_block.set_int(use, 1);
        scene.output_block.set_text(row, at("settings.ini").c_str());
        trace.reset();
        EXPECT_FALSE(host.save_outputs(1)) << row;
        EXPECT_FALSE(host.save_outputs(-1)) << row;
        EXPECT_EQ(trace.error_count, 2) << trace.text();
        EXPECT_EQ(read("settings.ini"), "keep me");
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"settings.ini"}) << row;
        scene.output_block.set_int(use, 0);
    }
}

TEST_F(Context, dsi_load_replaces_the_frame_only_when_the_file_reads) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH})));
    paint(5000);
    ASSERT_TRUE(host.save_dsi(at("kept.dsi").c_str()));
    const frame_c* frame = host.frame();
    const img_c* image = host.display_image();

    write("bad.dsi", std::string(300, 'x'));
    for (const char* name : {"missing.dsi", "bad.dsi"}) {
        EXPECT_FALSE(host.load_dsi(at(name).c_str())) << name;
        EXPECT_EQ(host.frame(), frame) << name;
        EXPECT_EQ(host.frame()->total_samples(), 5000u) << name;
        EXPECT_EQ(host.display_image(), image) << name;
        EXPECT_EQ(view.image, image) << name;
        EXPECT_TRUE(view.image_shown) << name;
    }

    // A file that reads takes the frame's place, with its count, and a
    // render of the same layout goes on from it.
    host.clear(true);
    ASSERT_TRUE(host.create_frame(-1, -1, nullptr));
    ASSERT_TRUE(host.load_dsi(at("kept.dsi").c_str()));
    EXPECT_EQ(host.frame()->total_samples(), 5000u);
    EXPECT_EQ(host.frame()->width(), 128);
    EXPECT_EQ(view.image, host.display_image());
    EXPECT_TRUE(view.image_shown);
    const frame_c* loaded = host.frame();
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH})));
    EXPECT_EQ(host.frame(), loaded);
    EXPECT_EQ(host.frame()->total_samples(), 5000u);
}

// Save and Load .DSI as the program runs them, on a job's thread: while
// the work waits at the image lock (held here, as a develop would hold it)
// the editing thread goes on (the view's paint only tries the lock, the
// old frame stays), the load has read its whole file and developed its
// images meanwhile, and the frames it leaves behind are the file's.
TEST_F(Context, dsi_save_and_load_run_off_the_editing_thread_held_at_the_image_lock) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0, FRAME_CHANNEL_DEPTH})));
    paint(5000);
    background_job_c job;
    const std::string path = at("saved.dsi");
    {
        held_images_c held(host);
        bool saved = false;
        ASSERT_TRUE(job.start("save", [&](progress_c&) { saved = host.save_dsi(path.c_str()); }, [] {}));
        EXPECT_FALSE(host.try_lock_images().owns_lock());
        EXPECT_TRUE(job.busy());
        EXPECT_FALSE(std::filesystem::exists(path));
        held.release();
        job.wait();
        EXPECT_TRUE(saved);
    }
    frame_c written;
    ASSERT_TRUE(dsi_read(written, path.c_str()));
    EXPECT_EQ(written.total_samples(), 5000u);

    host.clear(true);
    const frame_c* before = host.frame();
    {
        held_images_c held(host);
        bool loaded = false;
        str_c why;
        ASSERT_TRUE(job.start("load", [&](progress_c& progress) { loaded = host.load_dsi(path.c_str(), &why, &progress); },
                              [] {}));
        ASSERT_TRUE(poll_until([&] { return job.progress().done() == lx_context_c::load_share_whole; }));
        EXPECT_EQ(job.progress().total(), lx_context_c::load_share_whole);
        EXPECT_FALSE(job.work_ended());  // waiting for the swap
        EXPECT_EQ(host.frame(), before);
        held.release();
        job.wait();
        EXPECT_TRUE(loaded) << why.c_str();
    }
    EXPECT_NE(host.frame(), before);
    EXPECT_EQ(host.frame()->total_samples(), 5000u);
    std::lock_guard<std::mutex> lock(view.mutex);
    EXPECT_EQ(view.image, host.display_image());
    EXPECT_TRUE(view.image_shown);
}

// A load given up part way (a close cancelling it) keeps the frame, its
// images and samples as they were, and logs no error.
TEST_F(Context, a_cancelled_load_keeps_the_frame) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    paint(5000);
    const std::string path = at("other.dsi");
    ASSERT_TRUE(host.save_dsi(path.c_str()));
    paint(1000);
    const frame_c* before = host.frame();
    const img_c* shown = host.display_image();
    give_up_after_c given_up;
    str_c why;
    EXPECT_FALSE(host.load_dsi(path.c_str(), &why, &given_up));
    EXPECT_STREQ(why.c_str(), dsi_cancelled);
    EXPECT_EQ(host.frame(), before);
    EXPECT_EQ(host.display_image(), shown);
    EXPECT_EQ(host.frame()->total_samples(), 6000u);
    EXPECT_EQ(trace.text().find("error"), std::string::npos) << trace.text();
}

// A load's progress moves through its develops, the display's and the
// blending thumbnail's, and a cancel is heard inside them: given up at a
// gate part way through the display's develop, the load ends there, without
// finishing that develop or starting the next, and keeps the frame.
TEST_F(Context, a_loads_progress_moves_through_its_develops_and_a_cancel_ends_them) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    paint(5000);
    const std::string path = at("develops.dsi");
    ASSERT_TRUE(host.save_dsi(path.c_str()));
    struct gate_c : progress_c {
        bool cancel_in_display = false;
        int64_t at_gate = -1;
        std::vector<int64_t> counts;
        void moved() override {
            counts.push_back(done());
            if (at_gate < 0 && done() > lx_context_c::load_share_read) {
                at_gate = done();
                if (cancel_in_display) cancel();
            }
        }
        bool seen_within(int64_t from, int64_t to) const {
            return std::any_of(counts.begin(), counts.end(), [&](int64_t n) { return n > from && n < to; });
        }
    };
    gate_c whole;
    ASSERT_TRUE(host.load_dsi(path.c_str(), nullptr, &whole)) << trace.text();
    EXPECT_EQ(whole.done(), lx_context_c::load_share_whole);
    EXPECT_TRUE(std::is_sorted(whole.counts.begin(), whole.counts.end()));
    EXPECT_TRUE(whole.seen_within(lx_context_c::load_share_read, lx_context_c::load_share_display));
    EXPECT_TRUE(whole.seen_within(lx_context_c::load_share_display, lx_context_c::load_share_whole));

    paint(1000);
    const frame_c* before = host.frame();
    gate_c cancelled;
    cancelled.cancel_in_display = true;
    str_c why;
    EXPECT_FALSE(host.load_dsi(path.c_str(), &why, &cancelled));
    EXPECT_STREQ(why.c_str(), dsi_cancelled);
    EXPECT_LT(cancelled.at_gate, lx_context_c::load_share_display);
    EXPECT_LT(cancelled.done(), lx_context_c::load_share_display) << "the display's develop went on";
    EXPECT_EQ(host.frame(), before);
    EXPECT_EQ(host.frame()->total_samples(), 6000u);
}

TEST_F(Context, idle_state_enables_the_pages_and_closes_the_program_on_quit) {
    view.quit = true;
    for (int32_t state : {RENDER_STATE_STARTING, RENDER_STATE_RUNNING, RENDER_STATE_ABORTED})
        EXPECT_EQ(host.set_state(state), state);
    EXPECT_EQ(view.closes, 0);
    host.set_state(RENDER_STATE_IDLE);
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(view.pages_enabled, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(host.render_state(), RENDER_STATE_IDLE);
}

TEST_F(Context, release_drops_the_frame_after_the_views_only_while_idle_and_never_waits_for_left_work) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    host.set_state(RENDER_STATE_RUNNING);
    EXPECT_FALSE(host.release_frame(false));
    EXPECT_NE(host.frame(), nullptr);
    EXPECT_EQ(view.image, host.display_image());

    host.set_state(RENDER_STATE_IDLE);
    {
        // Work the program left running holding the image (a save on a
        // file that hangs) keeps it: the release does not wait for it.
        held_images_c held(host);
        EXPECT_FALSE(host.release_frame(true));
        EXPECT_NE(host.frame(), nullptr);
        EXPECT_EQ(view.image, host.display_image());
    }
    ASSERT_TRUE(host.release_frame(true));
    EXPECT_EQ(host.frame(), nullptr);
    EXPECT_EQ(host.display_image(), nullptr);
    EXPECT_EQ(host.blending_frame(), nullptr);
    EXPECT_EQ(view.image, nullptr);
    EXPECT_EQ(view.blending, nullptr);
    EXPECT_FALSE(view.image_shown);
    // Without a frame nothing is written or developed, and a new frame can
    // still be made.
    EXPECT_FALSE(host.save_outputs(1));
    host.sync();
    ASSERT_TRUE(host.create_frame(64, 64, enables_of({FRAME_CHANNEL_LAYER0})));
    EXPECT_EQ(view.image, host.display_image());
}

// Another scene opened while the host's develop holds the image (a Sync,
// held at its note): the release waits for the develop, and the frame and
// its picture go. The next scene's frame of the same layout is a frame of
// its own, without the old samples.
TEST_F(Context, release_waits_for_a_develop_that_holds_the_image) {
    const channel_enables_t enables = enables_of({FRAME_CHANNEL_LAYER0});
    ASSERT_TRUE(host.create_frame(128, 128, enables));
    paint(4);
    ASSERT_NE(host.held_frame(), -1);
    std::promise<void> holding;
    std::atomic<bool> let_go{false};
    bool held = false;
    // Until the release has begun; a release that does not wait for the
    // develop is answered (false) before the test lets the develop go.
    view.on_note = [&](const char* text) {
        if (std::strcmp(text, LX_STATUS_SYNCING) != 0 || std::exchange(held, true)) return;
        holding.set_value();
        poll_until([&] { return let_go.load() || host.held_frame() == -1; });
    };
    host.request_sync_tonemap();
    ASSERT_EQ(holding.get_future().wait_for(hang_guard_left()), std::future_status::ready);
    const bool released = host.release_frame(false);
    let_go = true;
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    view.on_note = nullptr;
    EXPECT_TRUE(released);
    EXPECT_EQ(host.frame(), nullptr);
    EXPECT_EQ(view.image, nullptr);

    ASSERT_TRUE(host.create_frame(128, 128, enables));
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL_LAYER0)->get(64, 64).v[0], 0.0f);
}

// A Stop whose thread cannot start stops nothing: the render log says so,
// the status bar does not say that the render stops, and worker 0 goes on
// with its autosaves and its status.
TEST_F(Context, a_stop_whose_thread_cannot_start_says_so_and_the_render_goes_on) {
    ASSERT_TRUE(host.create_frame(128, 128, enables_of({FRAME_CHANNEL_LAYER0})));
    host.set_state(RENDER_STATE_RUNNING);
    paint(1);
    host.sample_done(0, 0, 0);  // worker 0's clock starts
    host.set_job_thread_source([](thread_entry_t, void*) -> thread_handle_t { return nullptr; });
    host.stop_render(true);
    host.set_job_thread_source(create_thread);
    EXPECT_NE(trace.text().find("error: could not start a thread to stop the render: it goes on"), std::string::npos)
        << trace.text();
    EXPECT_EQ(std::count(view.notes.begin(), view.notes.end(), LX_STATUS_STOPPING), 0);

    host.force_autosave();
    host.sample_done(0, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(root / "autosave.dsi"));
    EXPECT_NE(trace.text().find("Auto-saving ... \n"), std::string::npos) << trace.text();
    const size_t shown = view.status.size();
    clock.now += 1500;
    host.sample_done(0, 0, 0);
    EXPECT_EQ(view.status.size(), shown + 1) << "the status a second on";
    host.set_state(RENDER_STATE_IDLE);
}

// Renders of the sample scene through the engine, as the program runs them.
class ContextRender : public Context {
protected:
    void SetUp() override {
        Context::SetUp();
        lvx_scene_c& scene = engine.scene();
        ASSERT_TRUE(scene.load((data_dir / "scenes" / "outdoor" / "outdoor.lvx").string().c_str(), &trace))
            << trace.text();
        scene.output_block.set_int(OUTPUT_USE_RGB, 0);
        scene.render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_TOON);
        scene.render_block.set_int(RENDER_CPU_THREADS, 4);
        for (int32_t row : {RENDER_ALPHA, RENDER_NORMALS, RENDER_OBJECT_ID, RENDER_MATERIAL_ID, RENDER_MATTE,
                            RENDER_DEPTH, RENDER_MASK, RENDER_VELOCITY, RENDER_AO})
            scene.render_block.set_int(row, 1);
        set_resolution(scene, 128, 128, RENDER_QUALITY_DEFAULT);
        scene.kernels[RENDER_KERNEL_TOON]->limit_passes(1);
        // Worker 0's every sample is a millisecond: a status, and with it
        // the finish test, every thousand of its samples.
        clock.step = 1;
    }

    void render() {
        engine.start(at("").c_str(), &trace, &host);
        ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    }
};

TEST_F(ContextRender, render_ends_at_the_pass_limit_and_writes_every_output) {
    render();
    if (HasFatalFailure()) return;
    const uint64_t pixels = 256 * 256;  // supersampled twice a side
    EXPECT_EQ(host.frame()->width(), 256);
    EXPECT_EQ(host.frame()->total_samples(), pixels);
    EXPECT_TRUE(host.finished());
    EXPECT_EQ(trace.error_count, 0) << trace.text();

    img_c color;
    ASSERT_TRUE(color.load(at("output_001_color.tga").c_str()));
    EXPECT_EQ(color.w(), 128);
    EXPECT_EQ(color.h(), 128);
    for (const char* suffix : lx_aux_suffixes) {
        img_c aux;
        EXPECT_TRUE(aux.load(at("output_001" + std::string(suffix) + ".tga").c_str())) << suffix;
        EXPECT_EQ(aux.w(), 128) << suffix;
    }
    frame_c read;
    ASSERT_TRUE(dsi_read(read, at("output.dsi").c_str()));
    EXPECT_EQ(read.total_samples(), host.frame()->total_samples());
    EXPECT_EQ(read.width(), 256);
    EXPECT_EQ(read.supersampling(), 2);
    EXPECT_NE(read.channel(FRAME_CHANNEL_AO), nullptr);

    // The display was developed at the sync points a quarter and half a
    // pass in, and again at the flush; the pages are enabled at the end.
    const std::string log = trace.text();
    EXPECT_NE(log.find("[Y]Auto-sync... "), std::string::npos) << log;
    EXPECT_GE(view.sync_counts.size(), 2u);
    EXPECT_GT(view.sync_counts.front(), pixels / 4);
    ASSERT_FALSE(view.pages_enabled.empty());
    EXPECT_TRUE(view.pages_enabled.back());
}

// The program's render log starts afresh with every render: a texture the
// render shows as the checkerboard is named in it all the same.
TEST_F(ContextRender, textures_that_cannot_be_read_are_named_in_the_render_log) {
    class render_log_c : public trace_lines_c {
    public:
        void reset() override {
            trace_lines_c::reset();
            lines.clear();
        }
    };
    const std::string png = read_file_bytes(data_dir / "images" / "nd_plot.png");
    ASSERT_GT(png.size(), 200u);
    const std::string missing = at("missing.png"), truncated = write("truncated.png", png.substr(0, 200));
    lvx_scene_c& scene = engine.scene();
    ASSERT_GE(scene.materials.cnt(), 2);
    const char* paths[] = {missing.c_str(), truncated.c_str()};
    for (int32_t m = 0; m < 2; ++m) {
        auto* map = static_cast<lvx_map_c*>(scene.materials[m]->blocks[MATERIAL_BLOCK_PARAMS].custom_data(PARAMS_OPACITY));
        auto* bitmap = dynamic_cast<lvx_submap_bitmap_c*>(map->submap.get());
        ASSERT_NE(bitmap, nullptr);
        map->factor_block.set_int(MAP_ACTIVE, 1);
        bitmap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, paths[m]);
        EXPECT_FALSE(bitmap->load_image()) << paths[m];
    }

    render_log_c log;
    log.printf("before the render");
    engine.start(at("").c_str(), &log, &host);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << log.text();
    const std::string text = log.text();
    EXPECT_EQ(text.find("before the render"), std::string::npos) << text;  // a fresh log
    for (const char* path : paths)
        EXPECT_NE(text.find(std::string("Texture ") + path + " could not be read: shown as a placeholder"),
                  std::string::npos)
            << text;
    EXPECT_EQ(log.warning_count, 2) << text;
}

TEST_F(ContextRender, resumed_render_adds_to_the_same_frame) {
    render();
    if (HasFatalFailure()) return;
    const frame_c* frame = host.frame();
    const uint64_t first = frame->total_samples();

    engine.scene().kernels[RENDER_KERNEL_TOON]->limit_passes(2);
    render();
    if (HasFatalFailure()) return;
    EXPECT_EQ(host.frame(), frame);
    // The limit counts the frame's passes: a second pass on top.
    EXPECT_EQ(first, 256u * 256);
    EXPECT_EQ(host.frame()->total_samples(), 2u * 256 * 256);
    // The log's end line gives the time of both renders, and this one's.
    std::string end;
    for (const std::string& line : trace.lines)
        if (line.rfind("Running time: ", 0) == 0) end = line;
    int32_t h = -1, m = -1, sec = -1, rh = -1, rm = -1, rs = -1;
    ASSERT_EQ(std::sscanf(end.c_str(), "Running time: %d:%d:%d (this render %d:%d:%d)", &h, &m, &sec, &rh, &rm, &rs),
              6)
        << end;
    EXPECT_GE((h * 60 + m) * 60 + sec, (rh * 60 + rm) * 60 + rs) << end;
    frame_c read;
    ASSERT_TRUE(dsi_read(read, at("output.dsi").c_str()));
    EXPECT_EQ(read.total_samples(), host.frame()->total_samples());
}

// "Max passes" ends the render with every stored pixel at exactly that
// many samples, whichever of the four workers is where, counting the
// samples the frame held: a resumed render to 2 passes adds one, and one
// already there ends at once. So it does with the bidirectional kernel,
// whose pixel filter reaches over the neighbours: there the frame's edge
// shows what the rows and columns next to it do (the filter folds at the
// edge; losing its reach beyond made the edge of a draft render 0.87 as
// bright).
TEST_F(ContextRender, pass_limit_leaves_every_pixel_exactly_that_many_samples) {
    const struct {
        RENDER_KERNEL_TYPE kernel;
        RENDER_QUALITY quality;
    } kernels[] = {{RENDER_KERNEL_TOON, RENDER_QUALITY_DEFAULT}, {RENDER_KERNEL_BIDIRECTIONAL, RENDER_QUALITY_DRAFT}};
    const struct {
        bool clear;
        int32_t passes;
    } cases[] = {{false, 1}, {false, 2}, {false, 2}, {true, 2}};
    // The light alone: the auxiliary channels (ambient occlusion above all)
    // would take most of the time.
    for (int32_t row : {RENDER_ALPHA, RENDER_NORMALS, RENDER_OBJECT_ID, RENDER_MATERIAL_ID, RENDER_MATTE, RENDER_DEPTH,
                        RENDER_MASK, RENDER_VELOCITY, RENDER_AO})
        engine.scene().render_block.set_int(row, 0);
    for (const auto& k : kernels) {
        lvx_scene_c& scene = engine.scene();
        scene.render_block.set_int(RENDER_KERNEL, k.kernel);
        set_resolution(scene, 128, 128, k.quality);
        host.clear(false);
        for (const auto& c : cases) {
            const std::string what = std::string(k.kernel == RENDER_KERNEL_TOON ? "toon, " : "bidirectional, ") +
                                     std::to_string(c.passes) + " passes";
            if (c.clear) host.clear(false);
            scene.kernels[k.kernel]->limit_passes(c.passes);
            render();
            if (HasFatalFailure()) return;
            frame_c& frame = *host.frame();
            const uint64_t pixels = uint64_t(frame.width()) * uint64_t(frame.height());
            EXPECT_EQ(frame.width(), k.quality == RENDER_QUALITY_DRAFT ? 128 : 256) << what;
            EXPECT_EQ(frame.total_samples(), uint64_t(c.passes) * pixels) << what;
            int64_t off = 0;
            for (int32_t y = 0; y < frame.height(); ++y)
                for (int32_t x = 0; x < frame.width(); ++x) off += frame.pixel_samples(x, y) != uint32_t(c.passes);
            EXPECT_EQ(off, 0) << what;
            EXPECT_TRUE(host.finished()) << what;
            if (k.kernel == RENDER_KERNEL_TOON) continue;
            // Each edge row and column against the one next to it: the
            // scene changes little from one to the next.
            frame.update_scale();
            const auto light = [&](int32_t x, int32_t y) {
                double sum = 0;
                for (int32_t l = 0; l < frame_light_layers; ++l)
                    if (frame.channel(FRAME_CHANNEL(l))) sum += frame.get_color(FRAME_CHANNEL(l), x, y)[1];
                return sum;
            };
            const int32_t last = frame.width() - 1;
            const struct {
                const char* edge;
                int32_t x, y, dx, dy, inward_x, inward_y;
            } edges[] = {{"top", 0, 0, 1, 0, 0, 1}, {"bottom", 0, last, 1, 0, 0, -1},
                         {"left", 0, 0, 0, 1, 1, 0}, {"right", last, 0, 0, 1, -1, 0}};
            for (const auto& e : edges) {
                double outer = 0, inner = 0;
                for (int32_t i = 0; i <= last; ++i) {
                    outer += light(e.x + i * e.dx, e.y + i * e.dy);
                    inner += light(e.x + i * e.dx + e.inward_x, e.y + i * e.dy + e.inward_y);
                }
                EXPECT_NEAR(outer / inner, 1.0, 0.05) << what << ": the " << e.edge << " edge";
            }
        }
    }
}

// A resumed render whose frame holds its pass limit already adds no
// sample: the log says that the limit is reached before preparing the
// scene, and the view notes it, at this and at a lower limit. A render that adds samples says nothing of the kind.
TEST_F(ContextRender, a_render_at_its_pass_limit_already_says_so) {
    const struct {
        int32_t passes;
        uint64_t samples;  // the frame's afterwards, in passes of 256 x 256
        const char* said;  // the log's line, or null
    } cases[] = {
        {1, 1, nullptr},
        {1, 1, "[B]Max passes (1) reached already: the frame holds 1.0 passes; raise Max passes to render more"},
        {2, 2, nullptr},
        {1, 2, "[B]Max passes (1) reached already: the frame holds 2.0 passes; raise Max passes to render more"},
    };
    int32_t notes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passes);
        engine.scene().kernels[RENDER_KERNEL_TOON]->limit_passes(c.passes);
        trace.lines.clear();
        render();
        if (HasFatalFailure()) return;
        EXPECT_EQ(host.frame()->total_samples(), c.samples * 256 * 256);
        const std::string log = trace.text();
        EXPECT_EQ(log.find("Max passes") != std::string::npos, c.said != nullptr) << log;
        if (c.said) {
            // At once: before the scene would be prepared, and before the flush.
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
            EXPECT_LT(log.find(c.said), log.find("Flushing output...")) << log;
            EXPECT_EQ(log.find("Validating materials..."), std::string::npos) << log;
            ++notes;
        }
        EXPECT_EQ(view.pass_limit_notes, notes);
    }
}

TEST_F(ContextRender, animation_goes_on_to_its_next_frame_on_a_thread_of_its_own) {
    lvx_scene_c& scene = engine.scene();
    // A second frame: the ground alone, seen from the first frame's camera.
    lvx_frame_c& second = *scene.add_frame();
    const double eye[3] = {-9, -12, 2.2}, target[3] = {0, 0, 1};
    sample_camera(second, eye, target);
    sample_mesh_t ground;
    const double a[3] = {-20, -20, 0}, b[3] = {20, -20, 0}, c[3] = {20, 20, 0}, d[3] = {-20, 20, 0};
    ground.quad(a, b, c, d);
    ground.add_to(*sample_object(second, "Ground"), scene.get_material("Ground"));
    // The sequence "1, 2", at its first entry.
    scene.output_block.set_int(OUTPUT_ANIMATION, ANIMATION_SEQUENCE);
    scene.sequence.numbers.resize(0);
    scene.sequence.numbers.add(1);
    scene.sequence.numbers.add(2);
    scene.sequence.cursor = 1;
    set_resolution(scene, 128, 128, RENDER_QUALITY_DRAFT);
    render();
    if (HasFatalFailure()) return;
    EXPECT_EQ(view.animation_refreshes, 1);
    // Each frame was a render of its own: the frame was cleared between,
    // so it holds the second render's samples alone.
    EXPECT_GE(host.samples(), 128u * 128u);
    EXPECT_EQ(host.frame()->total_samples(), host.samples());
    EXPECT_EQ(view.pages_enabled, (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST_F(ContextRender, stop_asked_while_the_render_starts_waits_for_the_start) {
    // No limit: only the stop ends this render.
    engine.scene().kernels[RENDER_KERNEL_TOON]->clear_limits();
    bool asked = false;
    view.on_enable_pages = [&](bool enabled) {
        if (enabled || asked) return;
        asked = true;
        host.stop_render(true);  // inside the start, before any worker runs
    };
    render();
    view.on_enable_pages = nullptr;
    if (HasFatalFailure()) return;
    EXPECT_EQ(view.pages_enabled, (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(host.finished());
    EXPECT_FALSE(engine.rendering());
    // An aborted render still writes its outputs.
    EXPECT_TRUE(std::filesystem::exists(root / "output_001_color.tga"));
    EXPECT_EQ(view.animation_refreshes, 0);
}

// Sets handed over while a load develops its images (the image lock free
// meanwhile) are developed by the develop thread into the frame that goes:
// the loaded frame is developed again with them. Layer 0 switched off
// leaves the blend black.
TEST_F(Context, sets_handed_over_during_a_load_are_developed_into_the_loaded_frame) {
    engine.scene().render_block.set_int(RENDER_KERNEL, RENDER_KERNEL_BIDIRECTIONAL);  // light layers: mixing
    ASSERT_TRUE(host.create_frame(32, 32, enables_of({FRAME_CHANNEL_LAYER0})));
    paint(1);
    const std::string path = at("lit.dsi");
    ASSERT_TRUE(host.save_dsi(path.c_str()));
    tonemap_c& t = host.tonemap();
    // Once the display is developed with the sets of the load's start, the
    // panels switch layer 0 off and the develop thread takes it at once.
    struct edit_midway_c : progress_c {
        std::function<void()> edit;
        void moved() override {
            if (edit && done() >= lx_context_c::load_share_display) std::exchange(edit, nullptr)();
        }
    } progress;
    progress.edit = [&] {
        t.current.layer(TONEMAP_SET_BLENDING, 0).set_int(LAYER_ACTIVE, 0);
        host.request_develop();
        ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    };
    str_c why;
    ASSERT_TRUE(host.load_dsi(path.c_str(), &why, &progress)) << why.c_str();
    EXPECT_FALSE(progress.edit);
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    auto lock = host.lock_images();
    const img_c& image = *host.blending_image();
    int32_t lit = 0;
    for (int32_t i = 0; i < image.w() * image.h() * 3; ++i) lit += image.buf()[i] != 0;
    EXPECT_EQ(lit, 0);
}

}  // namespace
