// The window thread never waits for the host's image lock: edits hand their
// develops to the host's develop thread, a start makes and empties its frame
// on the start's thread, outside that lock but for the swap.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/context_commands.h"
#include "app/doc.h"
#include "app/dsi.h"
#include "app/held_images_testing.h"
#include "app/render_control.h"
#include "app/status_text.h"
#include "foundation/image/img.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/frame/tonemap.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"
#include "testing/poll_until.h"
#include "testing/quick_render.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

// Records what the host asks of the windows, from any thread; the thread
// that shows one chosen note stops there until the test lets it go, and so
// does the thread making a start's frame, part way, when asked.
class gate_view_c : public lx_context_view_c {
public:
    void invalidate_blending_image() override { blending_develops.fetch_add(1); }
    void thumbnails_ready() override { thumbnail_calls.fetch_add(1); }
    void show_stats(const render_stats_t&, uint64_t, int32_t, int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        notes.emplace_back("stats");
    }
    // The display's develop is done.
    void show_sync_time(int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        notes.emplace_back("developed");
    }
    void show_note(const char* text) override {
        std::unique_lock<std::mutex> lock(mutex);
        notes.emplace_back(text);
        if (hold_at && std::strcmp(text, hold_at) == 0) stop_here(lock);
    }
    void show_progress(const char* text, int32_t percent) override {
        std::unique_lock<std::mutex> lock(mutex);
        notes.emplace_back(std::string(text) + " " + std::to_string(percent) + " %");
        // Past the first piece of the frame and short of the last.
        if (hold_in_making && std::strcmp(text, LX_STATUS_MAKING_FRAME) == 0 && percent > 0 && percent < 100)
            stop_here(lock);
    }

    // Whether the host was settled at each call to redraw the commands.
    void update_commands() override {
        if (!watched) return;
        const bool settled = watched->settled();
        std::lock_guard<std::mutex> lock(mutex);
        settled_at_redraws.push_back(settled);
    }
    std::vector<bool> read_redraws() {
        std::lock_guard<std::mutex> lock(mutex);
        return settled_at_redraws;
    }

    // The next thread to show the note stops there.
    void hold(const char* note) {
        std::lock_guard<std::mutex> lock(mutex);
        hold_at = note;
    }
    // The next start stops inside the making of its frame.
    void hold_inside_making() {
        std::lock_guard<std::mutex> lock(mutex);
        hold_in_making = true;
    }
    bool wait_held() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, hang_guard_left(), [this] { return held; });
    }
    // Lets a held thread go; no later one stops but the next to show the
    // note given.
    void release(const char* next = nullptr) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
            hold_at = next;
            hold_in_making = false;
        }
        changed.notify_all();
    }
    std::vector<std::string> read_notes() {
        std::lock_guard<std::mutex> lock(mutex);
        return notes;
    }

    std::atomic<int32_t> blending_develops{0};
    std::atomic<int32_t> thumbnail_calls{0};
    lx_context_c* watched = nullptr;  // set before its renders

private:
    void stop_here(std::unique_lock<std::mutex>& lock) {
        hold_at = nullptr;
        hold_in_making = false;
        held = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !held; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    const char* hold_at = nullptr;
    bool hold_in_making = false;
    bool held = false;
    std::vector<std::string> notes;
    std::vector<bool> settled_at_redraws;
};

// What the status bar said since the view's last such note, in order;
// empty without it.
std::vector<std::string> notes_since(gate_view_c& view, const char* note) {
    const std::vector<std::string> notes = view.read_notes();
    const auto at = std::find(notes.rbegin(), notes.rend(), note);
    return at == notes.rend() ? std::vector<std::string>{} : std::vector<std::string>(at.base() - 1, notes.end());
}

int64_t pixel_sum(const img_c& image) {
    int64_t total = 0;
    const uint8_t* p = image.buf();
    for (int64_t i = 0, n = int64_t{image.w()} * image.h() * 3; i < n; ++i) total += p[i];
    return total;
}

void scene_resolution(lvx_scene_c& scene, int32_t width, int32_t height, RENDER_QUALITY quality) {
    auto& r = *static_cast<lvx_resolution_c*>(scene.output_block.custom_data(OUTPUT_RESOLUTION));
    r.res_block.set_int(RESOLUTION_WIDTH, width);
    r.res_block.set_int(RESOLUTION_HEIGHT, height);
    r.qty_block.set_int(RESOLUTION_QUALITY, quality);
}

// A host on an engine's default scene holding an even grey frame, whose
// images are brighter the higher their set's film ISO; large enough for the
// info tag.
class Develops : public temp_folder_test {
protected:
    static constexpr int32_t dark = 25, bright = 1600, side = 136;

    void SetUp() override {
        temp_folder_test::SetUp();
        host.attach(&engine, at("scene.lvx").c_str(), &trace);
        scene_resolution(engine.scene(), side, side, RENDER_QUALITY_DRAFT);
        channel_enables_t enables{};
        enables.channel[FRAME_CHANNEL_LAYER0] = 1;
        ASSERT_TRUE(host.create_frame(side, side, &enables));
        frame_c& f = *host.frame();
        for (int32_t y = 0; y < f.height(); ++y)
            for (int32_t x = 0; x < f.width(); ++x) {
                f.channel(FRAME_CHANNEL_LAYER0)->add(x, y, color3_t{{0.005f, 0.005f, 0.005f}});
                f.count_sample(x, y);
            }
        host.sync();  // the blending frame from the frame
        dark_sum = developed_at(dark);
        bright_sum = developed_at(bright);
        ASSERT_GT(bright_sum, 2 * dark_sum + 1000) << "the ISO must show in the blend";
    }
    void set_iso(int32_t iso, TONEMAP_SET set = TONEMAP_SET_BLENDING) {
        host.tonemap().tone[set].set_int(TONE_ISO_FILM, iso);
    }
    int64_t shown() {
        auto lock = host.lock_images();
        return pixel_sum(*host.blending_image());
    }
    img_c display() {
        auto lock = host.lock_images();
        return *host.display_image();
    }
    std::vector<std::string> notes_from(const char* note) { return notes_since(view, note); }
    // Developed alone, with nothing else asked for.
    int64_t developed_at(int32_t iso) {
        set_iso(iso);
        host.request_develop();
        EXPECT_TRUE(host.wait_develops(hang_guard_left_ms()));
        return shown();
    }

    // The host goes first: its develop thread reads the engine's scene.
    lvx_engine_c engine;
    trace_lines_c trace;
    gate_view_c view;
    lx_context_c host{&view, true};
    int64_t dark_sum = 0, bright_sum = 0;
};

TEST_F(Develops, edits_develop_once_the_image_is_free_the_newest_winning) {
    const int32_t before = view.blending_develops;
    {
        // A save holds the image: each edit returns at once all the same.
        held_images_c save(host);
        ASSERT_TRUE(returns_while_held(save, [&] {
            for (const int32_t iso : {dark, 400, bright}) {
                set_iso(iso);
                host.request_develop();
            }
        })) << "an edit waited for the image";
        EXPECT_FALSE(host.wait_develops(0)) << "the develop waits for the image";
        EXPECT_EQ(view.blending_develops, before);
    }
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    EXPECT_EQ(view.blending_develops, before + 1) << "the edits before the newest are dropped";
    EXPECT_EQ(shown(), bright_sum);
}

TEST_F(Develops, a_keyframes_thumbnail_keeps_the_set_it_was_stored_with) {
    const int32_t before = view.blending_develops;
    {
        held_images_c save(host);
        // A slider dragged at keyframe 10 (its requests replace each other),
        // then an edit elsewhere and a keyframe at 20.
        ASSERT_TRUE(returns_while_held(save, [&] {
            set_iso(400);
            host.request_develop(10);
            set_iso(dark);
            host.request_develop(10);
            set_iso(bright);
            host.request_develop();
            host.request_develop(20);
        })) << "an edit waited for the image";
        EXPECT_TRUE(host.take_thumbnails().empty());
    }
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    const std::vector<lx_context_c::thumbnail_t> made = host.take_thumbnails();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].keyframe, 10u);
    EXPECT_EQ(pixel_sum(made[0].image), dark_sum);
    EXPECT_EQ(made[1].keyframe, 20u);
    EXPECT_EQ(pixel_sum(made[1].image), bright_sum);
    // Keyframe 10's blend is a picture of its own: the blending image is
    // developed once, for the newest request.
    EXPECT_EQ(view.blending_develops, before + 1);
    EXPECT_GE(view.thumbnail_calls, 1);
    EXPECT_EQ(shown(), bright_sum);
}

// A keyframe whose thumbnail is due (every key read from a scene) gets its
// own blend, at 8 times the master gain here, while the blending image
// keeps the current state's blend, and so do the host's sets, which the
// next sync of a render (here a render's end) develops from.
TEST_F(Develops, a_keyframes_own_blend_leaves_the_shown_blend_and_the_hosts_sets_alone) {
    tonemap_c& t = host.tonemap();
    pblock_c& master = t.current.master[TONEMAP_SET_BLENDING];
    const float gain = master.get_float(MASTER_POWER_GAIN);
    master.set_float(MASTER_POWER_GAIN, 8 * gain);
    const int64_t keyed_sum = developed_at(dark);
    master.set_float(MASTER_POWER_GAIN, gain);
    const int64_t plain_sum = developed_at(dark);
    ASSERT_GT(keyed_sum, plain_sum + 1000) << "the gain must show in the blend";

    tonemap_keyframe_c& key = *t.find_or_create_keyframe(30);
    key.master[TONEMAP_SET_BLENDING].set_float(MASTER_POWER_GAIN, 8 * gain);
    const int32_t blends = view.blending_develops;
    host.request_thumbnail(key);
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    const std::vector<lx_context_c::thumbnail_t> made = host.take_thumbnails();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].keyframe, key.id());
    EXPECT_EQ(pixel_sum(made[0].image), keyed_sum);
    EXPECT_EQ(shown(), plain_sum) << "the keyframe's blend took the preview's place";
    EXPECT_EQ(view.blending_develops, blends);

    host.flush_output(0);
    EXPECT_EQ(shown(), plain_sum) << "the keyframe's sets took the current state's place";
}

// Sync, Tag and Histo behind a held image (an autosave's save, say): each
// returns at once with the scene's settings changed, the status bar says
// what waits, and what the command asked for follows once the image is free.
TEST_F(Develops, sync_tag_and_histogram_return_at_once_and_follow_once_the_image_is_free) {
    set_iso(bright, TONEMAP_SET_MAIN);
    host.sync();
    const img_c bright_display = display();
    set_iso(dark, TONEMAP_SET_MAIN);
    host.sync();
    const img_c dark_display = display();
    const int64_t plain_blend = shown();  // at the blending set's bright ISO
    const auto row = [](const img_c& image, int32_t y) {
        return std::string(reinterpret_cast<const char*>(image.pixel_at(0, y)), size_t(image.w()) * 3);
    };
    ASSERT_NE(row(bright_display, side / 2), row(dark_display, side / 2));

    const int32_t blends = view.blending_develops;
    {
        held_images_c save(host);
        ASSERT_TRUE(returns_while_held(save, [&] { host.request_sync_tonemap(); }));
        EXPECT_EQ(host.tonemap().tone[TONEMAP_SET_MAIN].get_int(TONE_ISO_FILM), bright) << "the main set at once";
        EXPECT_EQ(view.read_notes().back(), LX_STATUS_SYNC_PENDING);
        ASSERT_TRUE(returns_while_held(save, [&] { host.toggle_histogram(); }));
        EXPECT_TRUE(host.tonemap().histogram);
        EXPECT_EQ(view.read_notes().back(), LX_STATUS_HISTOGRAM_PENDING);
        ASSERT_TRUE(returns_while_held(save, [&] { host.toggle_infotag(); }));
        EXPECT_TRUE(host.tonemap().infotag);
        EXPECT_EQ(view.read_notes().back(), LX_STATUS_INFOTAG_PENDING);
        EXPECT_FALSE(host.wait_develops(0)) << "the develop waits for the image";
        EXPECT_EQ(view.blending_develops, blends);
    }
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    // One sync for the three: syncing, then the frame's figures again.
    EXPECT_EQ(notes_from(LX_STATUS_SYNCING), (std::vector<std::string>{LX_STATUS_SYNCING, "developed", "stats"}));
    EXPECT_EQ(view.blending_develops, blends + 1);
    // The display at the blending set's ISO, the tag's darkened band at its
    // bottom; the histogram over the blend.
    const img_c synced = display();
    EXPECT_EQ(row(synced, side / 2), row(bright_display, side / 2));
    EXPECT_NE(row(synced, side - 1), row(bright_display, side - 1));
    EXPECT_NE(shown(), plain_blend);

    // Tag and Histo alone: worker 0's next develop has no tag, the blend no
    // histogram.
    host.toggle_infotag();
    host.toggle_histogram();
    ASSERT_TRUE(host.wait_develops(hang_guard_left_ms()));
    EXPECT_EQ(shown(), plain_blend);
    host.set_tick_source([] { return 1000; });
    host.force_autosave();
    host.sample_done(0, side - 1, 0);  // starts worker 0's clock
    host.sample_done(0, side - 1, 0);  // syncs and autosaves
    const img_c untagged = display();
    EXPECT_EQ(row(untagged, side - 1), row(bright_display, side - 1));
    EXPECT_EQ(row(untagged, side / 2), row(bright_display, side / 2));
}

// Clear develops the emptied frame without reading it: its display and
// blending images are what a whole develop of it (a Sync) makes, and not
// black where the tonemapping lifts the dark.
TEST_F(Develops, an_emptied_frame_shows_what_a_whole_develop_makes_of_it) {
    for (TONEMAP_SET set : {TONEMAP_SET_MAIN, TONEMAP_SET_BLENDING})
        host.tonemap().tone[set].set_int(TONE_BRIGHTNESS, 40);
    set_iso(bright, TONEMAP_SET_MAIN);
    host.sync();
    const img_c lit = display();
    const auto bytes = [](const img_c& image) {
        return std::string(reinterpret_cast<const char*>(image.buf()), size_t(image.w()) * image.h() * 3);
    };
    host.clear(true);
    const img_c emptied = display();
    const int64_t emptied_blend = shown();
    EXPECT_NE(bytes(emptied), bytes(lit));
    EXPECT_GT(pixel_sum(emptied), 0);
    host.sync();
    EXPECT_EQ(bytes(display()), bytes(emptied));
    EXPECT_EQ(shown(), emptied_blend);
}

TEST_F(Develops, a_sync_and_a_forced_autosave_say_so_in_the_status_bar) {
    host.force_autosave();
    EXPECT_EQ(view.read_notes().back(), LX_STATUS_AUTOSAVE_PENDING);
    // Worker 0's first sample starts its clock; its next one autosaves,
    // syncing first.
    host.set_tick_source([] { return 1000; });
    host.sample_done(0, 0, 0);
    host.sample_done(0, 0, 0);
    const std::vector<std::string> notes = view.read_notes();
    const auto syncing = std::find(notes.begin(), notes.end(), LX_STATUS_SYNCING);
    ASSERT_NE(syncing, notes.end());
    EXPECT_NE(std::find(syncing, notes.end(), LX_STATUS_AUTOSAVING), notes.end());
}

// A loaded scene that renders at once (64 x 48, one pass).
class StartFrame : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        const std::filesystem::path from = std::filesystem::path(lvx_test_data_dir) / "scenes" / "outdoor";
        std::filesystem::create_directories(root / "frames");
        for (const char* file : {"outdoor.lvx", "frames/frame_000_00.bin"})
            std::filesystem::copy_file(from / file, root / file);
        ASSERT_TRUE(doc.open(at("outdoor.lvx").c_str())) << trace.text();
        make_quick_render(doc.engine()->scene());
    }

    // A start still held goes on, so that the document can end it.
    void TearDown() override { view.release(); }

    // A render on one thread, worker 0 held at the note of the quarter
    // pass's sync, before its develop.
    void start_held_at_the_first_sync() {
        doc.engine()->scene().render_block.set_int(RENDER_CPU_THREADS, 1);
        view.hold(LX_STATUS_SYNCING);
        ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
        ASSERT_TRUE(view.wait_held());
        ASSERT_TRUE(poll_until([&] { return doc.render_state() == RENDER_STATE_RUNNING; }));
    }

    trace_lines_c trace;
    gate_view_c view;
    lx_context_c host{&view, true};
    lx_doc_c doc{nullptr, &host, &trace};
};

TEST_F(StartFrame, the_window_answers_while_a_start_makes_its_frame) {
    view.hold_inside_making();
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(view.wait_held());
    // The start's thread is part way through making the frame, holding no
    // lock: the window's calls all return, and an edit's develop runs
    // meanwhile. (The develop the start asked for may hold the lock a
    // moment: the lock must come free while the making is held.)
    EXPECT_TRUE(host.making_frame());
    ASSERT_TRUE(poll_until([&] { return host.try_lock_images().owns_lock(); }))
        << "the frame is made under the image lock";
    EXPECT_FALSE(lx_render_start_asks(host));
    host.request_develop();
    EXPECT_TRUE(host.wait_develops(hang_guard_left_ms()));
    view.release();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_FALSE(host.making_frame());
    EXPECT_TRUE(host.finished());
    const std::vector<std::string> notes = view.read_notes();
    const auto making = std::find(notes.begin(), notes.end(), LX_STATUS_MAKING_FRAME);
    ASSERT_NE(making, notes.end());
    EXPECT_NE(std::find(making, notes.end(), "stats"), notes.end()) << "the figures follow the note";
}

// A mistaken Start can be undone while it makes its frame: Stop is on, and
// the start gives up part way through the making. No render runs and
// nothing is written; the host holds an empty frame and shows no picture
// (the old frame's samples gone, as the start would have taken them), and
// a start afterwards makes its frame and renders as ever.
TEST_F(StartFrame, stop_ends_a_start_that_makes_its_frame) {
    view.hold_inside_making();
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(view.wait_held());
    EXPECT_EQ(doc.render_state(), RENDER_STATE_STARTING);
    EXPECT_TRUE(lx_render_can_stop(doc.render_state()));
    doc.start_flush(true);  // the Stop command
    view.release();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_TRUE(doc.idle());
    EXPECT_FALSE(host.making_frame());
    EXPECT_EQ(host.samples(), 0u);
    ASSERT_NE(host.frame(), nullptr);
    EXPECT_EQ(host.frame()->width(), 0);
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    int32_t w = -1, h = -1;
    host.display_size(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const std::string log = trace.text();
    EXPECT_NE(log.find("Stopped before the render began"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rendering frame"), std::string::npos) << log;
    EXPECT_EQ(log.find("Written:"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;

    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_TRUE(host.finished());
    EXPECT_GT(host.frame()->total_samples(), 0u);
}

// Start and Resume show what a start would do: the commands are redrawn
// once the stop that ends a render has returned, when a start would run,
// not only when the render state went idle inside it.
TEST_F(StartFrame, the_commands_are_redrawn_once_the_render_has_settled) {
    view.watched = &host;
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    const std::vector<bool> redraws = view.read_redraws();
    ASSERT_FALSE(redraws.empty());
    EXPECT_TRUE(redraws.back()) << "the last redraw came while a start would not run";
    EXPECT_TRUE(host.settled());
}

TEST_F(StartFrame, start_empties_the_frame_on_the_starts_thread) {
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    const uint64_t one_render = host.frame()->total_samples();
    ASSERT_GT(one_render, 0u);

    // Kept frame, same layout: the start empties it before it renders, so
    // the render does not find its pass limit reached.
    view.hold(LX_STATUS_MAKING_FRAME);
    ASSERT_EQ(lx_render_start(doc, host, [] { return true; }), LX_START_STARTED);
    ASSERT_TRUE(view.wait_held());
    EXPECT_TRUE(host.making_frame());
    EXPECT_TRUE(lx_render_start_asks(host)) << "answered while the start holds";
    view.release();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(host.samples(), one_render);
    EXPECT_EQ(host.frame()->total_samples(), one_render);
    // The note stays until the emptied frame is developed.
    const auto after_note = [&] {
        std::vector<std::string> notes = notes_since(view, LX_STATUS_MAKING_FRAME);
        notes.resize(std::min<size_t>(notes.size(), 2));
        return notes;
    };
    EXPECT_EQ(after_note(), (std::vector<std::string>{LX_STATUS_MAKING_FRAME, "developed"}));

    // Clear: on a thread of the host's too.
    host.clear_later();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms()));
    EXPECT_EQ(host.frame()->total_samples(), 0u);
    EXPECT_FALSE(host.making_frame());
    EXPECT_EQ(after_note(), (std::vector<std::string>{LX_STATUS_MAKING_FRAME, "developed"}));
}

// A Stop while worker 0 syncs (held at its note) ends that sync: the status
// bar says the render stops, the display is developed once more, by the
// stop's flush, and the figures follow.
TEST_F(StartFrame, stop_ends_a_sync_under_way_and_says_so) {
    start_held_at_the_first_sync();
    if (HasFatalFailure()) return;
    doc.start_flush(true);  // the Stop command
    view.release();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    const std::vector<std::string> notes = notes_since(view, LX_STATUS_SYNCING);
    ASSERT_GE(notes.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + 5),
              (std::vector<std::string>{LX_STATUS_SYNCING, LX_STATUS_STOPPING, LX_STATUS_STOPPING, "developed",
                                        "stats"}));
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "developed"), 1);
    EXPECT_FALSE(host.finished());
}

// Between the sync a Stop ended and the stop's own develop, the display
// holds no whole picture of the frame: a Save RGB8 then saves the frame as
// it is, as the stop's develop shows it, not what the display held.
TEST_F(StartFrame, a_save_after_a_sync_a_stop_ended_saves_the_whole_picture) {
    start_held_at_the_first_sync();
    if (HasFatalFailure()) return;
    img_c before;
    {
        auto lock = host.lock_images();
        ASSERT_TRUE(before.copy(*host.display_image()));
    }
    doc.start_flush(true);
    // Worker 0 stops again past its ended sync, the image lock free.
    view.release(LX_STATUS_STOPPING);
    ASSERT_TRUE(view.wait_held());
    {
        auto lock = host.lock_images();
        EXPECT_FALSE(host.display_whole());
    }
    const std::string path = at("saved.bmp");
    ASSERT_TRUE(host.save_rgb8(path.c_str()));
    view.release();
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    img_c saved;
    ASSERT_TRUE(saved.load(path.c_str()));
    auto lock = host.lock_images();
    EXPECT_TRUE(host.display_whole());
    const img_c& shown = *host.display_image();
    ASSERT_EQ(saved.w(), shown.w());
    ASSERT_EQ(saved.h(), shown.h());
    // The upper half, above the stamp, whose time moved on.
    const auto upper = [](const img_c& image, bool red_first) {
        std::string rgb;
        for (int32_t y = 0; y < image.h() / 2; ++y)
            for (int32_t x = 0; x < image.w(); ++x) {
                const uint8_t* p = image.pixel_at(x, y);
                rgb += red_first ? std::string{char(p[0]), char(p[1]), char(p[2])}
                                 : std::string{char(p[2]), char(p[1]), char(p[0])};
            }
        return rgb;
    };
    EXPECT_NE(upper(before, false), upper(shown, false)) << "the render added nothing to show";
    EXPECT_EQ(upper(saved, true), upper(shown, false));
}

// Resume after Load .DSI asks before it drops the loaded samples, naming
// every way the frame buffer differs from the one the scene renders now
// (size, supersampling, channels, light layers); Cancel keeps the frame and
// the loaded file as they are, OK renders anew into an empty frame buffer.
TEST_F(StartFrame, resume_asks_before_it_drops_loaded_samples_and_names_what_differs) {
    lvx_scene_c& scene = doc.engine()->scene();
    scene.render_block.set_int(RENDER_ALPHA, 1);
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    const uint64_t one_render = host.frame()->total_samples();
    ASSERT_GT(one_render, 0u);
    const std::string loaded = read("output.dsi");
    ASSERT_TRUE(host.load_dsi(at("output.dsi").c_str())) << trace.text();
    // The frame's own layout: Resume continues it without a question.
    EXPECT_TRUE(lx_resume_question(host).empty());

    // The frame's size as the scene's frame gave it, its one light layer.
    ASSERT_EQ(host.frame()->supersampling(), 1);
    const int32_t w = host.frame()->width(), h = host.frame()->height();
    ASSERT_EQ(w % 4, 0);
    for (int32_t c = 1; c < frame_light_layers; ++c) ASSERT_EQ(host.frame()->channel(FRAME_CHANNEL(c)), nullptr) << c;
    const std::string frame_size = std::to_string(w) + " x " + std::to_string(h);
    pblock_c& first_object = scene.frames[0]->objects[0]->blocks[OBJECT_BLOCK_OBJECT];
    struct case_t {
        const char* what;
        std::function<void()> change, undo;
        std::string named;  // empty: no question
    } const cases[] = {
        {"size", [&] { scene_resolution(scene, 640, 480, RENDER_QUALITY_DRAFT); },
         [&] { scene_resolution(scene, w, h, RENDER_QUALITY_DRAFT); },
         "The frame buffer is " + frame_size + " at supersampling 1; the scene renders 640 x 480 at supersampling 1."},
        {"supersampling", [&] { scene_resolution(scene, w, h, RENDER_QUALITY_DEFAULT); },
         [&] { scene_resolution(scene, w, h, RENDER_QUALITY_DRAFT); },
         "the scene renders " + frame_size + " at supersampling 2."},
        // Rounded up to w as the render asks.
        {"size rounded", [&] { scene_resolution(scene, w - 2, h, RENDER_QUALITY_DRAFT); },
         [&] { scene_resolution(scene, w, h, RENDER_QUALITY_DRAFT); }, ""},
        {"a channel less", [&] { scene.render_block.set_int(RENDER_ALPHA, 0); },
         [&] { scene.render_block.set_int(RENDER_ALPHA, 1); },
         "The frame buffer holds the Alpha channel, which the scene does not render."},
        {"channels more",
         [&] {
             scene.render_block.set_int(RENDER_DEPTH, 1);
             first_object.set_int(OBJECT_BLENDING, 3);
         },
         [&] {
             scene.render_block.set_int(RENDER_DEPTH, 0);
             first_object.set_int(OBJECT_BLENDING, 0);
         },
         "The scene renders light layer #3 and the Depth channel, which the frame buffer does not hold."},
    };
    // Marked: a write, even of the same bytes, would show.
    const std::string marked = loaded + "kept";
    write("output.dsi", marked);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const str_c question = lx_resume_question(host);
        int32_t asked = 0;
        const LX_START_RESULT kept = lx_render_resume(doc, host, [&asked](const char*) { return ++asked, false; });
        c.undo();
        if (c.named.empty()) {
            EXPECT_TRUE(question.empty()) << question.c_str();
            ASSERT_EQ(kept, LX_START_STARTED);
            ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
            // The pass limit was reached already: nothing added, and the
            // finished frame's file stays as it was.
            EXPECT_EQ(host.frame()->total_samples(), one_render);
            EXPECT_TRUE(read("output.dsi") == marked) << "the finished frame's file was written again";
            continue;
        }
        EXPECT_NE(std::string(question.c_str()).find(c.named), std::string::npos) << question.c_str();
        EXPECT_NE(std::string(question.c_str()).find(LX_ASK_OVERWRITE_FRAME_BUFFER), std::string::npos);
        EXPECT_EQ(kept, LX_START_KEPT);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(doc.idle());
        EXPECT_EQ(host.frame()->total_samples(), one_render) << "kept unless the user agrees";
        EXPECT_TRUE(read("output.dsi") == marked) << "the loaded file was written over";
    }

    // One of the finished frame's files missing (the frame loaded from
    // elsewhere): Resume adds nothing and writes that one, the others stay.
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().stem().string().find("_color") != std::string::npos)
            images.push_back(std::filesystem::relative(entry.path(), root).string());
    ASSERT_EQ(images.size(), 1u);
    const std::string& image = images.front();
    write(image, "kept");
    std::filesystem::remove(root / "output.dsi");
    ASSERT_EQ(lx_render_resume(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(host.frame()->total_samples(), one_render);
    frame_c written;
    ASSERT_TRUE(dsi_read(written, at("output.dsi").c_str())) << "a missing output was not written";
    EXPECT_EQ(written.total_samples(), one_render);
    EXPECT_EQ(read(image), "kept") << "the finished frame's image was written again";
    write("output.dsi", marked);
    std::filesystem::remove(root / image);
    ASSERT_EQ(lx_render_resume(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_GT(read(image).size(), 4u) << "a missing image was not written";
    EXPECT_TRUE(read("output.dsi") == marked) << "the finished frame's file was written again";

    // Agreed: a render of its own, from an empty frame buffer, whose
    // outputs take the file's place.
    scene.render_block.set_int(RENDER_ALPHA, 0);
    ASSERT_EQ(lx_render_resume(doc, host, [](const char*) { return true; }), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(host.frame()->total_samples(), one_render);
    EXPECT_EQ(host.frame()->channel(FRAME_CHANNEL_ALPHA), nullptr);
    EXPECT_FALSE(read("output.dsi") == marked);
}

// Samples that do not say their frame go to the frame the animation bar
// shows: the question says so, and, while that frame's outputs are written
// already, that Resume writes them again.
TEST_F(StartFrame, resume_of_samples_without_a_frame_says_when_the_bars_frame_is_written_again) {
    std::set<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) inputs.insert(entry.path());
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    std::vector<std::filesystem::path> outputs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !inputs.count(entry.path())) outputs.push_back(entry.path());
    ASSERT_FALSE(outputs.empty());
    ASSERT_TRUE(dsi_write(*host.frame(), at("unsaid.dsi").c_str()));
    ASSERT_NE(doc.engine()->scene().add_frame(), nullptr);
    ASSERT_TRUE(host.load_dsi(at("unsaid.dsi").c_str())) << trace.text();
    ASSERT_EQ(host.held_frame(), -1);

    const std::string asks = "Resume adds them to frame 1, the frame the animation bar shows, and goes on with the "
                             "frames after it.";
    const std::string again = " Frame 1 is finished: its outputs are written again.";
    const std::string ends = "\n\nResume with frame 1?";
    EXPECT_EQ(std::string(lx_resume_question(host).c_str()),
              "The frame buffer does not say which frame of the animation its samples belong to. " + asks + again + ends);
    // Frame 2 has written nothing, though the frame-buffer file that every
    // frame writes to the same path is there.
    lvx_scene_c& scene = doc.engine()->scene();
    scene.current_frame = 1;
    EXPECT_EQ(std::string(lx_resume_question(host).c_str()),
              "The frame buffer does not say which frame of the animation its samples belong to. Resume adds them to "
              "frame 2, the frame the animation bar shows, and goes on with the frames after it.\n\nResume with "
              "frame 2?");
    scene.current_frame = 0;
    for (const std::filesystem::path& file : outputs) std::filesystem::remove(file);
    EXPECT_EQ(std::string(lx_resume_question(host).c_str()),
              "The frame buffer does not say which frame of the animation its samples belong to. " + asks + ends);
}

// A frame buffer of an animation frame the scene does not have (a longer
// animation's file) is dropped only when the user agrees: Resume then
// renders the frame the animation bar shows, from an empty frame buffer.
TEST_F(StartFrame, resume_asks_before_it_drops_a_frame_the_scene_does_not_have) {
    ASSERT_EQ(lx_render_start(doc, host, nullptr), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    const uint64_t one_render = host.frame()->total_samples();
    ASSERT_TRUE(dsi_write(*host.frame(), at("third.dsi").c_str(), 0, nullptr, nullptr, 2));
    ASSERT_TRUE(host.load_dsi(at("third.dsi").c_str())) << trace.text();
    ASSERT_EQ(doc.engine()->scene().frames.cnt(), 1);

    std::string asked;
    const auto resume = [&asked, this](bool answer) {
        return lx_render_resume(doc, host, [&asked, answer](const char* question) {
            asked = question;
            return answer;
        });
    };
    EXPECT_EQ(resume(false), LX_START_KEPT);
    EXPECT_NE(asked.find("The frame buffer holds frame 3 of an animation; the scene has 1 frame, so Resume starts an "
                         "empty frame buffer with frame 1."),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find(LX_ASK_OVERWRITE_FRAME_BUFFER), std::string::npos) << asked;
    EXPECT_EQ(host.frame()->total_samples(), one_render);
    EXPECT_EQ(host.held_frame(), 2);

    ASSERT_EQ(resume(true), LX_START_STARTED);
    ASSERT_TRUE(host.wait_until_idle(hang_guard_left_ms())) << trace.text();
    EXPECT_EQ(host.samples(), one_render) << "a render of its own, not one added to the file's";
    EXPECT_EQ(host.frame()->total_samples(), one_render);
    EXPECT_EQ(host.held_frame(), 0);
}

}  // namespace
