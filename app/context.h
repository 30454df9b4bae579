#pragma once
// The program's render host: it owns the frame buffer of the renders and
// the images developed from it, counts samples, keeps the statistics,
// re-develops the display at the sync points, autosaves, ends a render when
// the kernel's limits are reached, writes the outputs, and moves an
// animation on to its next frame. What it shows goes through a view
// (app/context_view.h).
//
// Threads: the render workers write samples; only worker 0 does the
// periodic work. Every start and stop the host itself makes runs on a
// thread of its own, each after the one before it has returned, so the
// engine never sees two of them at once; a stop waits until the render's
// start has returned. Develops, the images and the statistics are guarded
// by the image lock; the frame is replaced only while no render runs, and
// made or emptied on the start's thread, outside the lock but for the swap.
// The scene's tonemapping (both sets and the overlay switches) belongs to
// the thread that edits it: the GUI thread, whose panels and commands change
// it while a render runs. Every develop reads the host's copies of the two
// sets instead, taken under the image lock (a keyframe's thumbnail, a copy of
// its own). The GUI thread never waits for that lock: its edits and the
// Sync, Tag and Histo commands hand a copy of the sets to the host's develop
// thread (request_develop), which takes it under the lock; the Blending
// page's save worker develops from a copy of its own (sync_tonemap).
// Worker 0 only reads the host's copies.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/context_view.h"
#include "app/dialog_start.h"
#include "app/sample_hold.h"
#include "foundation/image/img.h"
#include "foundation/str.h"
#include "foundation/superseding_worker.h"
#include "foundation/thread.h"
#include "foundation/trace.h"
#include "render/engine/context.h"
#include "render/engine/engine.h"
#include "render/engine/render_stats.h"
#include "render/frame/frame.h"
#include "render/frame/tonemap.h"

class file_save_c;
class lvx_kernel_c;
class progress_c;
class lvx_scene_c;

// Whether a count of samples is a sync point of a frame of that many stored
// pixels: a quarter pass, half a pass, 1, 2, 4, 8 ... passes.
bool lx_is_sync_point(uint64_t count, uint64_t pixels);
// How far the count has come from the last sync point (0 before the first)
// to the next, in percent.
int32_t lx_sync_progress(uint64_t count, uint64_t pixels);

// The blending thumbnail's size for a display of w x h: the largest of that
// shape inside 202 x 133.
void lx_blending_size(int32_t w, int32_t h, int32_t& out_w, int32_t& out_h);

// Suffixes of the auxiliary channel images, by channel from
// FRAME_CHANNEL_ALPHA on.
extern const char* const lx_aux_suffixes[FRAME_CHANNEL_COUNT - FRAME_CHANNEL_ALPHA];

class lx_context_c : public lvx_context_c {
public:
    // load_dsi's stages in thousandths of its progress, by their shares of
    // the time a load takes: the file read, the display's develop, the
    // blending thumbnail's (measured on loads of renders at supersampling 2,
    // docs/performance.md); the develops move it row by row.
    static constexpr int64_t load_share_read = 250, load_share_display = 850, load_share_whole = 1000;
    // Autosaves come at the first sync after this much rendering time.
    static constexpr int32_t autosave_interval_ms = 30 * 60 * 1000;
    // The status, and with it the finish test, at most this often.
    static constexpr int32_t status_interval_ms = 1000;

    // The view may be null. With blending (the full program) the host keeps
    // a small copy of the light layers for the blending previews.
    explicit lx_context_c(lx_context_view_c* view = nullptr, bool blending = false);
    // Stops a render still running (with abort) and waits for it.
    ~lx_context_c() override;
    lx_context_c(const lx_context_c&) = delete;
    lx_context_c& operator=(const lx_context_c&) = delete;

    // The document's engine (null without a scene), the scene file's path
    // that names the outputs, and the render log (null: none). Only while
    // no render runs.
    void attach(lvx_engine_c* engine, const char* document_path, trace_c* log);
    // That scene file's path, "" before a scene.
    const char* document_path() const { return document.c_str(); }
    // Where the file dialogs of the frame buffer and the tonemapping open
    // for that scene; the window thread's.
    lx_dialog_start_c dialog_start;
    // Whether the colour image of a frame (its number, from 1) exists: the
    // frame was written already. Not the frame-buffer file, which every
    // frame of an animation writes to the same path.
    bool frame_written(int32_t frame_number) const;
    // Milliseconds, compared by difference; get_tick_count unless replaced.
    void set_tick_source(std::function<int32_t()> tick);
    // The threads of the host's starts, stops and clears; create_thread
    // unless replaced (a null thread: none could start).
    void set_job_thread_source(std::function<thread_handle_t(thread_entry_t, void*)> source);

    // The render host's part.
    bool create_frame(int32_t width, int32_t height, const channel_enables_t& enables) override;
    void add_color(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override;
    void add_splat(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override;
    void add_weight(int32_t worker, int32_t x, int32_t y, float weight) override;
    void set_vector(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy,
                    float vz) override;
    void set_scalar(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) override;
    void sample_done(int32_t worker, int32_t x, int32_t y) override;
    // The kernel's pass limit, which the engine ends the render at exactly
    // (the frame's samples from earlier renders counted); the time limit is
    // the finish test's.
    render_limits_t limits() override;
    void samples_exhausted() override;
    frame_c* frame() override { return frame_buffer.get(); }
    void flush_output(int32_t elapsed_ms) override;
    // The kept frame's earlier renders count too.
    int64_t frame_time_ms(int64_t run_ms) override;
    void next_frame() override;
    int32_t set_state(int32_t state) override;
    // The host's copies of the two sets take the ISO at once; the scene's
    // sets, which the editing thread owns, at its next develop, which the
    // view asks for.
    void take_film_iso(tonemap_c& tonemap, int32_t iso) override;

    // As the render's, with null enables for colour alone; a size that is
    // not positive gives the 24 x 24 placeholder frame at supersampling 2,
    // which the view does not show. A frame of the same layout is kept
    // with its samples, so a resumed render adds to it. False, with the
    // error logged, when the frame cannot be had: the host then holds an
    // empty frame, drops every sample and stops a render that asked.
    bool create_frame(int32_t width, int32_t height, const channel_enables_t* enables);

    // The blending image developed afresh from the scene's blending set as
    // it is now, on the host's develop thread once the image lock is free:
    // the caller (the GUI thread, which edits the set) never waits. Newer
    // requests replace a waiting one; with a keyframe (its id,
    // tonemap_keyframe_c::id; 0 for none), the blend developed from this
    // request comes back as that keyframe's thumbnail (take_thumbnails)
    // even when newer requests follow.
    void request_develop(uint64_t keyframe = 0);
    // The keyframe's own blend developed as its thumbnail, the same way,
    // whatever the current state is (a keyframe whose thumbnail is due): a
    // picture of its own, from sets of its own; the blending image and the
    // sets the host develops from stay as they are.
    void request_thumbnail(const tonemap_keyframe_c& key);
    struct thumbnail_t {
        uint64_t keyframe;  // the id it was asked for with
        img_c image;        // the keyframe's blend as developed
        bool lit = false;   // developed from a frame that holds samples
    };
    // The keyframe thumbnails developed since the last call, oldest first.
    std::vector<thumbnail_t> take_thumbnails();
    // Waits until no requested develop waits or runs; false after the limit.
    bool wait_develops(int32_t limit_ms) { return develops.wait_idle(limit_ms); }

    // Re-develops the display image and the blending image. This and the
    // calls below that develop run on the thread that edits the scene's
    // tonemapping, and take its two sets afresh; sync_tonemap takes sets of
    // its caller's.
    void sync();
    // 0 the display image, 1 the blending image (from the blending frame as
    // it is).
    void develop(int32_t index);
    // Empties the frame; with redevelop the images follow.
    void clear(bool redevelop);
    // The display image as shown, overlays included; the format follows
    // the extension.
    // False with the reason in why, when given, for each of these saves.
    // Progress, when given, counts the file's bytes written; a cancel there
    // is heard while the save waits for the image lock, at every write and
    // before the file takes the old one's place: the save gives up, the old
    // file as it was (progress_cancelled_why).
    bool save_rgb8(const char* path, str_c* why = nullptr, progress_c* progress = nullptr);
    // The frame developed afresh at the display size without overlays. The
    // progress counts the develop's rows first, a cancel ending it part way,
    // then begins again at an unknown total for the file's bytes.
    bool save_rgb16(const char* path, str_c* why = nullptr, progress_c* progress = nullptr);
    bool save_rgb32f(const char* path, str_c* why = nullptr, progress_c* progress = nullptr);
    // Any thread, like load_dsi: the workers are held for the write.
    // Progress counts the file's bytes written; a cancel there is heard as
    // by the image saves.
    bool save_dsi(const char* path, str_c* why = nullptr, progress_c* progress = nullptr);
    // Replaces the frame with the file's, which a resumed render continues;
    // false, keeping the frame and the images, when the file cannot be read,
    // a render runs or the progress asks to give up (dsi_cancelled), with
    // the reason in why when given. The file is read and its images
    // developed aside: the image lock is held only to swap. Progress counts
    // every stage (load_share_...). Any thread: the images are developed
    // from the newest sets the editing thread handed over (each of its edits
    // does), never from the sets it edits.
    bool load_dsi(const char* path, str_c* why = nullptr, progress_c* progress = nullptr);
    // The blending set's fourteen blocks back at their defaults, the panels
    // rebound; its develop requested (GUI thread).
    void reset_tonemap();
    // The scene's overlay switch flipped, the develop thread told (GUI
    // thread, which returns at once): the histogram shows in the blending
    // image it develops, the info tag in the display's next develop. The
    // status bar says what waits while the image is held.
    void toggle_histogram();
    void toggle_infotag();
    // The blending set of sets becomes its main set, and the display and
    // the blending image are developed from them: the Blending page's save
    // worker, which waits for the image, with its own copy of the
    // tonemapping. The scene's sets are not read; the editing thread hands
    // them over again once the save is done.
    void sync_tonemap(tonemap_c& sets);
    // The same from the GUI thread, which returns at once: the sync runs on
    // the develop thread, the status bar saying that it waits meanwhile.
    void request_sync_tonemap();
    // The colour image, the auxiliary channel images and the frame-buffer
    // file for a frame number, or the autosaves for -1, their missing
    // folders made first. Every file that cannot be written is logged as
    // an error with its reason, and the render's first such failure goes
    // to the view; false when any failed. With keep_existing, files that
    // exist stay as they are and only the missing ones are written.
    bool save_outputs(int32_t frame_number, bool keep_existing = false);

    // The next sample of worker 0 autosaves; the status bar says it is
    // pending until then.
    void force_autosave();
    // Stops the render on a thread of the host's own (the Stop command with
    // abort). Returns at once. An abort also ends every start asked for
    // before it: one making its frame gives the making up at once and
    // leaves an empty frame (the old frame's samples gone, as its start
    // would have taken them), and a start that has made its frame gives up
    // after it, or after the scene's preparation; no render runs, nothing
    // is written. When no thread can start, the render log says so and
    // nothing is stopped: the render goes on with its syncs, autosaves and
    // status.
    void stop_render(bool abort);
    // The start under way was stopped: asked on the start's thread.
    bool start_cancelled() override;
    // No render runs and every start and stop of the host has returned:
    // a start asked for now would run (what Start and Resume show).
    bool settled();
    // A start (Start, Resume, a sequence's next frame) has been asked for,
    // not stopped, and has not returned yet: it may still wait behind an
    // earlier stop or the image lock with the state idle, and a stop now
    // keeps it from rendering.
    bool start_pending();
    // Starts a render of the engine's current frame on a thread of the
    // host's own, after every earlier start and stop. Returns at once.
    // After clear_at_next_start the kept frame is emptied first, on that
    // thread.
    void start_render();
    void clear_at_next_start();
    // Empties the frame (with its images redeveloped) on a thread of the
    // host's own, after every earlier start and stop, unless a render runs
    // by then. Returns at once.
    void clear_later();
    // From a start (or clear_later) asked for until that thread is done
    // with the frame: commands that would touch the frame wait; the status
    // bar says so meanwhile.
    bool making_frame() const { return frame_jobs.load(std::memory_order_acquire) > 0; }
    // The shown display image's size, readable without the image lock;
    // 0 x 0 for none.
    void display_size(int32_t& width, int32_t& height) const {
        width = shown_width.load(std::memory_order_relaxed);
        height = shown_height.load(std::memory_order_relaxed);
    }
    // Waits until no render runs and every start and stop of the host has
    // returned; false when that takes longer than the limit.
    bool wait_until_idle(int32_t limit_ms);
    // Lets go of the frame and the images (the views first), as before
    // another scene or the program's end; a render that starts afterwards
    // makes its frame anew. False, keeping them, while a render runs or a
    // start or stop is pending. A develop of the host's under way is
    // cancelled and waited for. With work_left, work the program left
    // running (a save on a file that hangs) may hold the image lock for
    // good: the lock is only tried, and while it is held the frame stays
    // with the host for that work (false), and the host with it until it
    // returns or the process ends.
    bool release_frame(bool work_left);

    // Reading the images or the statistics from another thread takes this.
    std::unique_lock<std::mutex> lock_images() { return std::unique_lock<std::mutex>(image_mutex); }
    // The image lock when it is free; the GUI thread's views never wait for
    // a develop or a save.
    std::unique_lock<std::mutex> try_lock_images() {
        return std::unique_lock<std::mutex>(image_mutex, std::try_to_lock);
    }
    const img_c* display_image() const { return display.get(); }
    // Under the image lock: false while the display holds a develop given
    // up part way (a sync a Stop ended), which nothing shows or saves.
    bool display_whole() const { return !display_part_developed; }
    const img_c* blending_image() const { return blending_display.get(); }
    const frame_c* blending_frame() const { return blending_buffer.get(); }
    render_stats_t statistics() const { return stats; }
    // Samples since the frame was created or kept, not the frame's own total.
    uint64_t samples() const { return sample_count.load(std::memory_order_relaxed); }
    bool finished() const { return limit_reached.load(std::memory_order_relaxed); }
    int32_t render_state() const { return state.load(std::memory_order_relaxed); }
    // The index of the scene frame whose samples the frame holds: the one
    // the last render rendered into it, or, once an animation has moved on,
    // the next frame it was emptied for, however a stop lands between the
    // two. -1 when unknown: a frame emptied or the placeholder, one loaded
    // from a file that does not say, or another scene attached since. A
    // resumed render goes on with that frame.
    int32_t held_frame() const { return samples_of.load(std::memory_order_relaxed); }
    // The engine's scene; null without one.
    lvx_scene_c* scene() const;
    // The scene's tonemapping, or the host's own without a scene.
    tonemap_c& tonemap();
    // What the display shows: FRAME_CHANNEL_LAYER0 (the light mix) or an
    // auxiliary channel; set by the Context page's channel selector.
    std::atomic<FRAME_CHANNEL> selected_channel{FRAME_CHANNEL_LAYER0};

private:
    struct job_t;
    class making_c;
    // JOB_NEXT_FRAME starts an animation's next frame unless an abort has
    // ended the animation since; JOB_CLEAR empties the frame of an idle host.
    enum JOB_KIND : int32_t { JOB_STOP, JOB_START, JOB_NEXT_FRAME, JOB_CLEAR };

    const lvx_kernel_c* active_kernel() const;
    // The scene's CPU threads, which its develops share out their work to.
    int32_t develop_threads() const;
    int32_t now() const;
    // Ticks wrap: their difference is what counts.
    static int32_t ticks_between(int32_t from, int32_t to);
    trace_c& trace() { return log ? *log : silent_log; }
    void log_line(const char* text);
    struct images_t {
        std::unique_ptr<img_c> display;
        std::unique_ptr<frame_c> blending_buffer;
        std::unique_ptr<img_c> blending_display;
    };
    // The display image and, with blending, the blending frame and image
    // for a frame; false (logged) without a display image. Needs no lock.
    bool make_images(const frame_c& frame, images_t& out);
    // Takes them as the current images and hands them to the view. Under
    // the image lock.
    void install_images(images_t images, bool valid);
    // Takes the images from the views, then frees them. Under the image lock.
    void drop_images();
    // Develops with the scene's threads, kernel and camera, and the set
    // from sets when given, else from the host's copies (main_settings,
    // blending_settings: under the image lock). The progress, when given,
    // counts the develop's rows; false once it is cancelled.
    // With emptied, the source was just emptied: its one picture is made
    // the short way.
    bool develop_into(frame_c& source, img_c& image, FRAME_CHANNEL channel, const render_stats_t* with_stats,
                      TONEMAP_SET set, tonemap_c* sets = nullptr, progress_c* progress = nullptr,
                      bool emptied = false);
    // Under the image lock; as sync_locked.
    void develop_display(progress_c* progress = nullptr, bool emptied = false);
    void develop_blending();  // under the image lock
    // The scene's two sets, with an ISO a preparation handed over since,
    // into blending_settings and main_settings. Under the image lock, on the
    // thread that edits the tonemapping.
    void take_settings();
    // An ISO a preparation handed over since into the scene's sets, the
    // panels told. On the thread that edits the tonemapping.
    void take_prepared_iso();
    // The scene's two sets as the newest requested (with a keyframe's
    // blend, or 0); under request_mutex, on the thread that edits the
    // tonemapping.
    void stage_settings(uint64_t keyframe);
    // The newest requested sets into blending_settings and main_settings;
    // under the image lock.
    void take_requested_settings();
    // Stages the scene's sets and hands the develop thread their develop:
    // the blending image, or with sync everything. With a note, the status
    // bar says it until the develop is done. On the editing thread.
    void hand_over(uint64_t keyframe, bool sync, const char* note = nullptr);
    // Has the develop thread take what is requested.
    void submit_develop();
    // The develop thread's work: owed keyframe thumbnails, then the newest
    // request.
    void run_develops();
    // A keyframe's blend, from its own sets, into an image of the
    // blending frame's size; under the image lock, on the develop thread,
    // whose the sets and the image are.
    void develop_thumbnail(tonemap_c& settings, img_c& image);
    // Empties the frame and its figures (the caller shows them once its
    // develop is done); under the image lock.
    void clear_locked();
    // The display image's size for display_size; under the image lock.
    void note_display_size();
    // The blending thumbnail's frame (emptied) from the frame's light
    // layers; the progress, when given, counts its rows and can end it part
    // way.
    void rebuild_blending_frame(frame_c& source, frame_c& target, progress_c* progress = nullptr);
    // The display and the blending image developed afresh; under the image
    // lock. With emptied the frame was just emptied and is not read; a
    // cancelled progress ends the sync part way (the images then part
    // developed until the next develop).
    void sync_locked(progress_c* progress = nullptr, bool emptied = false);
    // Worker 0's part of the pass callback.
    void pass_work();
    // The status bar's figures of the frame as it stands: all its samples
    // and the time of every render that added to it, at this render's
    // rate. The first bar shows the pass under way, the second how far the
    // next sync is; sync_bar -1 when no render runs (both bars empty).
    // Under the image lock or on worker 0.
    void show_image_stats(const render_stats_t& run, int32_t sync_bar);
    // Those figures: the frame's samples, the time of every render that
    // added to it, this render's rate. What the status bar, the stamp and
    // the auto-sync line show. Under the image lock or on worker 0.
    render_stats_t image_stats(const render_stats_t& run) const;
    // Under the image lock. why, when given, says why a save failed;
    // progress as save_rgb8's and save_rgb16's.
    bool save_display_rgb8(const char* path, str_c* why = nullptr, progress_c* progress = nullptr);
    bool save_developed(const char* path, int32_t format, str_c* why = nullptr, progress_c* progress = nullptr);
    // An output written, or why not, told once all are.
    struct output_result_t {
        const char* what;  // "the image", ...
        str_c path;
        str_c why;
        bool written;
    };
    // The outputs of the frame, the frame buffer's file first; its bytes go
    // into dsi (none: it failed or was kept) for the caller to commit after
    // the lock. Kept files get no result. False (logged) when there are
    // none. Under the image lock.
    bool write_outputs(int32_t frame_number, bool keep_existing, std::optional<file_save_c>& dsi,
                       std::vector<output_result_t>& results);
    void queue_job(JOB_KIND kind, bool abort);
    // Under control_mutex; false (logged) when no thread can start.
    bool queue_job_locked(JOB_KIND kind, bool abort);
    static uintptr_t run_job(void* job);
    // Waits until every start and stop of the host has returned.
    void join_jobs();

    lx_context_view_c* view;
    const bool blending;
    std::function<int32_t()> tick;

    lvx_engine_c* engine = nullptr;
    str_c document;
    trace_c* log = nullptr;
    trace_null_c silent_log;
    tonemap_c own_tonemap;  // develops without a scene
    // What the blending image, and what the display and the saved images,
    // are developed from; under the image lock.
    tonemap_c blending_settings;
    tonemap_c main_settings;
    // Under request_mutex, which is taken after the image lock or alone: the
    // camera's ISO for the scene's sets (-1 for none), the newest requested
    // sets (since taken: requested), its keyframe, the sets of keyframes
    // whose thumbnails are still owed and those made.
    std::mutex request_mutex;
    int32_t prepared_iso = -1;
    tonemap_c requested_settings;
    bool staged = false;     // requested_settings holds the sets
    bool requested = false;  // not developed yet
    bool sync_asked = false;  // the request's develop is a whole sync
    bool noted = false;       // the status bar says what waits for the develop
    uint64_t requested_keyframe = 0;
    uint64_t handed_over = 0;  // sets staged so far: a load sees those staged meanwhile
    struct owed_t {
        uint64_t keyframe;
        std::unique_ptr<tonemap_c> settings;
    };
    std::deque<owed_t> owed;
    std::vector<thumbnail_t> thumbnails;
    // The GUI thread's develops; declared after what its jobs use.
    superseding_worker_c develops;
    std::atomic<int32_t> shown_width{0}, shown_height{0};

    std::unique_ptr<frame_c> frame_buffer;
    std::atomic<int32_t> samples_of{-1};  // held_frame's
    std::unique_ptr<frame_c> blending_buffer;
    std::unique_ptr<img_c> display;
    std::unique_ptr<img_c> blending_display;

    // The pass state, reset by create_frame.
    uint64_t pixels = 0;  // stored pixels of the frame
    const lvx_kernel_c* kernel = nullptr;  // the finish test's
    std::atomic<uint64_t> sample_count{0};
    std::atomic<bool> limit_reached{false};
    // The render's samples ran out before one was done: a resumed frame
    // that held its pass limit already (said at once, noted on the view at
    // the flush).
    std::atomic<bool> nothing_to_add{false};
    // Once the limit is reached the frame no longer changes, but a sample
    // goes in or stays out whole, decided at its first call: one whose
    // light went in without its count would show too bright in its pixel.
    // Each worker's own, on a cache line of its own.
    struct alignas(64) sample_gate_t {
        bool open = false;   // a call of the sample came, its sample_done not yet
        bool admit = false;  // it goes into the frame
    };
    std::array<sample_gate_t, lvx_engine_c::max_workers> sample_gates{};
    bool admitted(int32_t worker);
    // The render is complete: once, whichever way it came, the flush thread stops it.
    void finish();
    // Every frame-buffer file is written with the workers held between
    // samples.
    sample_hold_c sample_hold;
    // The frame's bytes into the save, the workers held; the caller commits
    // it once they go on. Under the image lock.
    bool write_dsi(file_save_c& save, str_c* why, progress_c* progress = nullptr);
    // An output of this render failed and the view was told: once a render.
    std::atomic<bool> output_failure_told{false};
    std::atomic<bool> sync_requested{false};
    std::atomic<bool> autosave_forced{false};
    // Worker 0's (and the flush's, after the workers are joined).
    bool clock_started = false;
    int32_t start_tick = 0;
    int32_t last_status = 0;
    int32_t last_autosave = 0;
    render_stats_t stats{};  // this render's; written under the image lock
    // Rendering time already in a kept frame, from the renders before;
    // written under the image lock.
    int32_t earlier_ms = 0;
    // The time the frame's image took, over every render that filled it;
    // under the image lock.
    int64_t image_ms() const { return int64_t{earlier_ms} + stats.elapsed_ms; }

    std::mutex image_mutex;

    // Starts and stops of the host's own, and the render state.
    std::atomic<int32_t> state{0};
    std::mutex control_mutex;
    std::condition_variable control_signal;
    int32_t starts = 0;   // renders begun
    int32_t started = 0;  // renders whose start has returned
    int32_t pending_jobs = 0;
    // No start or stop is pending and no render runs; under control_mutex.
    bool idle_locked() const;
    thread_handle_t last_job = nullptr;  // owns the handles of the jobs before it
    std::function<thread_handle_t(thread_entry_t, void*)> job_thread = create_thread;
    bool clear_armed = false;            // by clear_at_next_start, for the next start
    std::atomic<int32_t> frame_jobs{0};  // starts and clears not yet done
    // The start under way empties the frame it keeps; the start's thread's.
    bool clear_kept_frame = false;
    // Under control_mutex: the starts asked for (JOB_START, JOB_NEXT_FRAME),
    // those an abort has ended since, and the making of the start under
    // way (written by the start's thread, which reads it without the lock).
    int32_t starts_asked = 0;
    int32_t starts_stopped = 0;
    int32_t starts_returned = 0;  // the last start whose engine start has returned
    progress_c* start_making = nullptr;
    // Under the image lock: the last develop of the display was given up
    // part way; the next whole one ends it.
    bool display_part_developed = false;
    // Under control_mutex: worker 0's sync under way, which an abort ends.
    progress_c* running_sync = nullptr;
    // An abort was asked for since the render's frame was made: worker 0
    // does no more periodic work.
    std::atomic<bool> abort_asked{false};
};
