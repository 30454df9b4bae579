#include "app/context.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include "app/dsi.h"
#include "app/status_text.h"
#include "foundation/clock.h"
#include "foundation/os.h"
#include "foundation/progress.h"
#include "foundation/thread.h"
#include "foundation/thread_progress.h"
#include "foundation/trace.h"
#include "render/engine/engine.h"
#include "render/engine/kernel.h"
#include "render/frame/develop.h"
#include "render/scene/camera.h"
#include "render/scene/diaphragm.h"
#include "render/scene/frame.h"
#include "render/scene/resolution.h"
#include "render/scene/scene.h"

namespace {

// Used while no window shows the host.
lx_context_view_c null_view;

// The blending thumbnail's area on the Context page, less 8 pixels each way.
constexpr int32_t blending_area_w = 202;
constexpr int32_t blending_area_h = 133;

// Whether a frame of the resolution with these channels fits in this
// process's memory, by the resolution's own estimate.
bool frame_fits_memory(const lvx_resolution_c& resolution, FRAME_STORAGE storage, const channel_enables_t* enables) {
    // The developing channel and the count, and with supersampling the weight.
    const auto factor = size_t(std::max(resolution.supersampling(), 1));
    size_t per_sample = 6 + 4 + (factor > 1 ? 4 : 0);
    for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        const bool on = enables ? enables->channel[c] != 0 : c == FRAME_CHANNEL_LAYER0;
        if (!on) continue;
        const auto bytes = size_t(frame_channel_bytes_per_pixel(FRAME_CHANNEL(c), storage));
        per_sample += bytes;
        // A light layer's splat layer has a pixel per output pixel.
        if (c < frame_light_layers) per_sample += (bytes + factor * factor - 1) / (factor * factor);
    }
    trace_null_c quiet;  // the caller reports the failure in its own words
    size_t bytes = 0;
    if (!resolution.frame_bytes(per_sample, bytes, quiet)) return false;
    // What is free now: a frame that fits only the machine's total would
    // page everything else out.
    const uint64_t available = os_available_memory();
    return available == 0 || bytes <= available;
}

int32_t round_up_to_4(int32_t size) { return (size + 3) & ~3; }

// The sync point k: pixels x 2^k / 4; false once it no longer fits.
bool sync_point(uint64_t pixels, int32_t k, uint64_t& point) {
    if (k >= 64 || (k > 0 && pixels > (UINT64_MAX >> k))) return false;
    point = (pixels << k) >> 2;
    return true;
}

}  // namespace

const char* const lx_aux_suffixes[FRAME_CHANNEL_COUNT - FRAME_CHANNEL_ALPHA] = {
    "_alpha", "_norml", "_objid", "_mtlid", "_matte", "_depth", "_mask", "_veloc", "_ao",
};

bool lx_is_sync_point(uint64_t count, uint64_t pixels) {
    if (pixels == 0) return false;
    uint64_t point = 0;
    for (int32_t k = 0; sync_point(pixels, k, point) && point <= count; ++k)
        if (point == count) return true;
    return false;
}

int32_t lx_sync_progress(uint64_t count, uint64_t pixels) {
    if (pixels == 0) return 0;
    uint64_t last = 0, point = 0;
    for (int32_t k = 0; sync_point(pixels, k, point); ++k) {
        if (point > count) {
            const uint64_t done = (count - last) * 100 / (point - last);  // count - last < point - last
            return static_cast<int32_t>(std::min<uint64_t>(done, 100));
        }
        last = point;
    }
    return 100;  // past the last point that can be counted
}

void lx_blending_size(int32_t w, int32_t h, int32_t& out_w, int32_t& out_h) {
    int64_t a = blending_area_w, b = blending_area_h;
    if (w <= 0 || h <= 0) {
        out_w = static_cast<int32_t>(a);
        out_h = static_cast<int32_t>(b);
        return;
    }
    if (int64_t{h} * a > int64_t{w} * b)
        a = int64_t{w} * b / h;
    else
        b = int64_t{h} * a / w;
    // A sliver of a frame still gets a pixel.
    out_w = static_cast<int32_t>(std::max<int64_t>(a, 1));
    out_h = static_cast<int32_t>(std::max<int64_t>(b, 1));
}

lx_context_c::lx_context_c(lx_context_view_c* view, bool blending)
    : view(view ? view : &null_view), blending(blending), tick(get_tick_count) {}

lx_context_c::~lx_context_c() {
    develops.stop();
    if (engine && render_state() != RENDER_STATE_IDLE) stop_render(true);
    join_jobs();
}

void lx_context_c::attach(lvx_engine_c* render_engine, const char* document_path, trace_c* render_log) {
    // A develop asked for reads the scene that goes; one waiting is of no use.
    develops.stop();
    engine = render_engine;
    document = str_c("%s", document_path ? document_path : "");
    log = render_log;
    samples_of.store(-1, std::memory_order_relaxed);  // a frame of the last scene
    std::lock_guard<std::mutex> lock(image_mutex);
    {
        std::lock_guard<std::mutex> request(request_mutex);
        prepared_iso = -1;  // the last scene's
        staged = requested = false;
        owed.clear();
        thumbnails.clear();
    }
    take_settings();
}

int32_t lx_context_c::ticks_between(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

void lx_context_c::set_tick_source(std::function<int32_t()> source) { tick = std::move(source); }

void lx_context_c::set_job_thread_source(std::function<thread_handle_t(thread_entry_t, void*)> source) {
    std::lock_guard<std::mutex> lock(control_mutex);
    job_thread = std::move(source);
}

lvx_scene_c* lx_context_c::scene() const { return engine ? &engine->scene() : nullptr; }

int32_t lx_context_c::develop_threads() const {
    const lvx_scene_c* s = scene();
    return s ? s->render_block.limited_int(RENDER_CPU_THREADS) : 1;
}

const lvx_kernel_c* lx_context_c::active_kernel() const {
    const lvx_scene_c* s = scene();
    if (!s) return nullptr;
    // A damaged scene file must not index past the two kernels.
    return s->kernels[std::clamp(s->render_block.limited_int(RENDER_KERNEL), 0, 1)];
}

tonemap_c& lx_context_c::tonemap() {
    lvx_scene_c* s = scene();
    return s ? s->tonemap : own_tonemap;
}

void lx_context_c::drop_images() {
    // The views let go of the old images before they are freed.
    view->show_image(nullptr, false);
    if (blending) view->show_blending_image(nullptr, false);
    display.reset();
    blending_buffer.reset();
    blending_display.reset();
    note_display_size();
}

void lx_context_c::note_display_size() {
    shown_width.store(display ? display->w() : 0, std::memory_order_relaxed);
    shown_height.store(display ? display->h() : 0, std::memory_order_relaxed);
}

int32_t lx_context_c::now() const { return tick(); }

void lx_context_c::log_line(const char* text) { trace().printf("%s", text); }

bool lx_context_c::create_frame(int32_t width, int32_t height, const channel_enables_t& enables) {
    return create_frame(width, height, &enables);
}

bool lx_context_c::create_frame(int32_t width, int32_t height, const channel_enables_t* enables) {
    lvx_scene_c* s = scene();
    kernel = active_kernel();
    const FRAME_STORAGE storage = kernel ? kernel->frame_storage() : FRAME_STORAGE_COMPACT;
    const bool valid = width > 0 && height > 0;
    int32_t factor = 1;
    const lvx_resolution_c* resolution = nullptr;
    if (valid) {
        resolution = s ? static_cast<const lvx_resolution_c*>(s->output_block.custom_data(OUTPUT_RESOLUTION)) : nullptr;
        if (resolution) factor = resolution->supersampling();
    } else {
        width = height = 24;
        factor = 2;
    }

    bool ok = true;
    const int64_t stored_w = int64_t{round_up_to_4(width)} * factor;
    const int64_t stored_h = int64_t{round_up_to_4(height)} * factor;
    // Only this thread replaces the frame: it may read it unlocked.
    const bool keep = frame_buffer && stored_w <= INT32_MAX && stored_h <= INT32_MAX &&
                      frame_buffer->same_layout(storage, int32_t(stored_w), int32_t(stored_h), factor, enables);
    if (keep && clear_kept_frame) {
        // The note stays until the figures of the emptied frame below.
        view->show_note(LX_STATUS_MAKING_FRAME);
        std::lock_guard<std::mutex> lock(image_mutex);
        clear_locked();
        sync_locked(nullptr, true);
    }
    clear_kept_frame = false;
    if (!keep) {
        std::unique_ptr<frame_c> old;
        {
            std::lock_guard<std::mutex> lock(image_mutex);
            drop_images();
            old = std::move(frame_buffer);
        }
        view->show_note(LX_STATUS_MAKING_FRAME);
        // The old frame goes before the new one is made: both may not fit.
        // The making runs outside the image lock, so the window's views and
        // develops go on meanwhile; only the swap below takes it.
        old.reset();
        auto made_frame = std::make_unique<frame_c>();
        images_t images;
        // Measured before anything is allocated: a frame the machine cannot
        // hold would otherwise fail part way, or page the system to a halt.
        bool made = !resolution || frame_fits_memory(*resolution, storage, enables);
        try {
            made = made && made_frame->create(storage, width, height, factor, enables, start_making);
            if (made) ok = make_images(*made_frame, images);
        } catch (const std::bad_alloc&) {
            images = images_t{};
            made = false;
        }
        if (!made) {
            // The frame stays empty: the workers find no pixel to render.
            made_frame = std::make_unique<frame_c>();
            made_frame->create(storage, 0, 0, factor, enables);
            // A start stopped while it made its frame leaves none: the old
            // frame's samples are gone, as its start would have made them.
            if (!start_cancelled())
                trace().error("no memory for a frame of %d x %d at supersampling %d", width, height, factor);
            ok = false;
        }
        {
            std::lock_guard<std::mutex> lock(image_mutex);
            frame_buffer = std::move(made_frame);
            if (made) install_images(std::move(images), valid);
        }
        view->update_commands();
    }

    // A kept frame holds the time of the renders that filled it; the status
    // counts on from there.
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        earlier_ms = keep ? std::min<int64_t>(earlier_ms + stats.elapsed_ms, INT32_MAX) : 0;
    }
    pixels = uint64_t(frame_buffer->width()) * uint64_t(frame_buffer->height());
    sync_requested.store(false, std::memory_order_relaxed);
    sample_count.store(0, std::memory_order_relaxed);
    nothing_to_add.store(false, std::memory_order_relaxed);
    abort_asked.store(false, std::memory_order_relaxed);
    sample_gates.fill(sample_gate_t{});
    autosave_forced.store(false, std::memory_order_relaxed);
    if (output_failure_told.exchange(false)) view->show_output_failed(false);
    clock_started = false;
    start_tick = 0;
    last_status = 0;
    last_autosave = 0;
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        stats = render_stats_t{};
        // The status describes the new render from its start: the frame it
        // renders into (a kept one with its time and samples), at no rate
        // yet, never the figures the last render left.
        show_image_stats(stats, -1);
    }
    // Whatever the frame held before, its samples are the render's frame's
    // from here on.
    samples_of.store(valid && s ? s->current_frame : -1, std::memory_order_relaxed);
    // A render into a frame that could not be had ends at once; a start
    // that was stopped gives up by itself.
    limit_reached.store(!ok, std::memory_order_relaxed);
    if (!ok && !start_cancelled() && render_state() != RENDER_STATE_IDLE) queue_job(JOB_STOP, true);
    return ok;
}

bool lx_context_c::make_images(const frame_c& frame, images_t& out) {
    const int32_t factor = std::max(frame.supersampling(), 1);
    const int32_t w = frame.width() / factor;
    const int32_t h = frame.height() / factor;
    out.display = std::make_unique<img_c>();
    if (!out.display->create(w, h, OZMSDK_IMG_FORMAT_RGB8)) {
        out.display.reset();
        trace().error("no memory for a display image of %d x %d", w, h);
        return false;
    }
    if (blending) {
        int32_t a = 0, b = 0;
        lx_blending_size(w, h, a, b);
        out.blending_buffer = std::make_unique<frame_c>();
        out.blending_display = std::make_unique<img_c>();
        if (!out.blending_buffer->create_like(FRAME_STORAGE_FULL, a, b, frame) ||
            !out.blending_display->create(out.blending_buffer->width(), out.blending_buffer->height(),
                                          OZMSDK_IMG_FORMAT_RGB8)) {
            out.blending_buffer.reset();
            out.blending_display.reset();
        }
    }
    return true;
}

void lx_context_c::install_images(images_t images, bool valid) {
    display = std::move(images.display);
    display_part_developed = false;
    blending_buffer = std::move(images.blending_buffer);
    blending_display = std::move(images.blending_display);
    note_display_size();
    if (blending) view->show_blending_image(blending_display.get(), valid && blending_display);
    if (display) view->show_image(display.get(), valid);
}

bool lx_context_c::admitted(int32_t worker) {
    sample_gate_t& gate = sample_gates[static_cast<size_t>(worker)];
    if (!gate.open) {
        gate.open = true;
        sample_hold.enter(worker);
        gate.admit = !limit_reached.load(std::memory_order_relaxed);
    }
    return gate.admit;
}

void lx_context_c::add_color(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) {
    if (!admitted(worker)) return;
    if (frame_channel_c* c = frame_buffer->channel(channel)) c->add(x, y, value);
}

void lx_context_c::add_splat(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) {
    if (admitted(worker)) frame_buffer->add_splat(channel, x, y, value);
}

void lx_context_c::add_weight(int32_t worker, int32_t x, int32_t y, float weight) {
    if (admitted(worker)) frame_buffer->add_weight(x, y, weight);
}

void lx_context_c::set_vector(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy,
                              float vz) {
    if (!admitted(worker)) return;
    // Directions in -1..1 are kept as colours in 0..1.
    const auto unit = [](float v) { return std::clamp(0.5f * v + 0.5f, 0.0f, 1.0f); };
    if (frame_channel_c* c = frame_buffer->channel(channel)) c->add(x, y, color3_t{{unit(vx), unit(vy), unit(vz)}});
}

void lx_context_c::set_scalar(int32_t worker, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) {
    if (!admitted(worker)) return;
    if (frame_channel_c* c = frame_buffer->channel(channel)) c->add_scalar(x, y, value);
}

void lx_context_c::sample_done(int32_t worker, int32_t x, int32_t y) {
    const bool admit = admitted(worker);
    sample_gates[static_cast<size_t>(worker)].open = false;
    if (admit) frame_buffer->count_sample(x, y);
    // The sample is in the frame whole: a save may take it.
    sample_hold.leave(worker);
    if (!admit) return;
    // Each worker takes its own count, so every sync point is seen once.
    const uint64_t before = sample_count.fetch_add(1, std::memory_order_relaxed);
    if (lx_is_sync_point(before, pixels)) sync_requested.store(true, std::memory_order_relaxed);
    if (worker == 0) pass_work();
}

render_limits_t lx_context_c::limits() { return {kernel ? uint64_t(kernel->pass_limit()) : 0, 0}; }

void lx_context_c::samples_exhausted() {
    // Said now, before the stop flushes the outputs: a frame that holds its
    // limit already comes here straight from the start.
    if (sample_count.load(std::memory_order_relaxed) == 0 && frame_buffer && pixels > 0) {
        nothing_to_add.store(true, std::memory_order_relaxed);
        trace().printf("[B]Max passes (%d) reached already: the frame holds %.1f passes; raise Max passes to "
                       "render more",
                       kernel ? int(kernel->pass_limit()) : 0, double(frame_buffer->total_samples()) / double(pixels));
    }
    finish();
}

void lx_context_c::finish() {
    if (!limit_reached.exchange(true, std::memory_order_relaxed)) queue_job(JOB_STOP, false);
}

void lx_context_c::pass_work() {
    // A Stop is on its way: its flush shows the figures and the picture.
    if (abort_asked.load(std::memory_order_relaxed)) return;
    const int32_t t = now();
    if (!clock_started) {
        clock_started = true;
        start_tick = t;
        return;
    }
    const int32_t elapsed = std::max(ticks_between(start_tick, t), 0);

    if (elapsed - last_status > status_interval_ms) {
        const uint64_t count = sample_count.load(std::memory_order_relaxed);
        const render_stats_t now_stats =
            make_render_stats(elapsed, count, frame_buffer->width(), frame_buffer->height());
        {
            std::lock_guard<std::mutex> lock(image_mutex);
            stats = now_stats;
            show_image_stats(now_stats, lx_sync_progress(count, pixels));
        }
        last_status = elapsed;
        // The statistics change only here, and so does the kernel's answer.
        if (kernel && kernel->is_finished(now_stats)) {
            finish();
            return;
        }
    }

    const bool forced = autosave_forced.load(std::memory_order_relaxed);
    if (!sync_requested.load(std::memory_order_relaxed) && !forced) return;

    // A Stop ends the sync part way: the stop's flush develops again.
    progress_c syncing;
    {
        std::lock_guard<std::mutex> control(control_mutex);
        if (abort_asked.load(std::memory_order_relaxed)) return;
        running_sync = &syncing;
    }
    log_line(" ");
    log_line("[Y]Auto-sync... ");
    view->show_note(LX_STATUS_SYNCING);
    render_stats_t shown;  // the image just developed
    {
        // The blending set as last taken: the panels may be changing it.
        std::lock_guard<std::mutex> lock(image_mutex);
        sync_locked(&syncing);
        shown = image_stats(stats);
    }
    {
        std::lock_guard<std::mutex> control(control_mutex);
        running_sync = nullptr;
    }
    if (syncing.cancelled()) {
        // Said again: a Stop given after the note above said it first.
        view->show_note(LX_STATUS_STOPPING);
        return;
    }
    const int32_t seconds = shown.elapsed_ms / 1000;
    trace().printf("[Y]- %02d:%02d:%02d - %.2f passes", seconds / 3600, seconds / 60 % 60, seconds % 60,
                   shown.passes_x100 / 100.0);

    if (forced || elapsed - last_autosave > autosave_interval_ms) {
        log_line(" ");
        log_line("Auto-saving ... ");
        view->show_note(LX_STATUS_AUTOSAVING);
        // Each file that failed has said why; the end line must not read
        // as a success.
        log_line(save_outputs(-1) ? "Done!" : "Failed!");
        autosave_forced.store(false, std::memory_order_relaxed);
        last_autosave = elapsed;
    }
}

bool lx_context_c::develop_into(frame_c& source, img_c& image, FRAME_CHANNEL channel, const render_stats_t* with_stats,
                                TONEMAP_SET set, tonemap_c* sets, progress_c* progress, bool emptied) {
    lvx_scene_c* s = scene();
    const lvx_kernel_c* k = active_kernel();
    develop_settings_t settings;
    settings.tonemap = sets ? sets : set == TONEMAP_SET_BLENDING ? &blending_settings : &main_settings;
    settings.cpu_threads = develop_threads();
    settings.light_layers = k && k->has_light_layers();
    settings.progress = progress;
    settings.emptied = emptied;
    str_c camera_label, sky_caption;
    if (s) {
        const lvx_frame_c* current = s->current();
        if (current && current->cameras.cnt() > 0) {
            const lvx_camera_c* camera = current->cameras[std::clamp(s->current_camera, 0, current->cameras.cnt() - 1)];
            settings.diaphragm = static_cast<const lvx_diaphragm_c*>(
                camera->blocks[CAMERA_BLOCK_OPTICS].custom_data(CAMERA_DIAPHRAGM));
            camera->label(camera_label);
            settings.camera_label = camera_label.c_str();
        }
        if (s->sky_block.get_int(SCENE_SKY_USE)) {
            s->atmosphere.location_caption(sky_caption);
            settings.sky_caption = sky_caption.c_str();
        }
    }
    return develop_frame(settings, source, image, channel, with_stats, set);
}

void lx_context_c::develop_display(progress_c* progress, bool emptied) {
    if (!frame_buffer || !display) return;
    const int32_t t0 = now();
    const render_stats_t shown = image_stats(stats);  // the stamp's
    display_part_developed = !develop_into(*frame_buffer, *display, selected_channel.load(std::memory_order_relaxed),
                                           &shown, TONEMAP_SET_MAIN, nullptr, progress, emptied) &&
                             progress_cancelled(progress);
    if (display_part_developed) return;  // the views keep the last whole picture until the next develop
    view->show_sync_time(std::max(ticks_between(t0, now()), 0));
    view->invalidate_image();
}

void lx_context_c::develop_blending() {
    if (!blending_buffer || !blending_display) return;
    const render_stats_t shown = image_stats(stats);
    develop_into(*blending_buffer, *blending_display, FRAME_CHANNEL_LAYER0, &shown, TONEMAP_SET_BLENDING);
    view->invalidate_blending_image();
}

void lx_context_c::rebuild_blending_frame(frame_c& source, frame_c& target, progress_c* progress) {
    const int32_t threads = develop_threads();
    source.update_scale(threads);
    const int64_t W = source.width(), H = source.height();
    const int64_t w = target.width(), h = target.height();
    thread_progress_c rows(progress);
    rows.begin(h);
    // Every stored pixel of every light layer is read: the thumbnail's rows
    // are shared out, each pixel written by one thread alone.
    run_shares(int32_t(h), threads, [&](int32_t first, int32_t end, int32_t) {
        for (int64_t y = first; y < end && !rows.cancelled(); rows.add(1), ++y) {
            // A frame smaller than the thumbnail gives some thumbnail pixels
            // an empty source rectangle: they take the one source pixel they
            // lie on, not black.
            const int32_t y0 = int32_t(y * H / h), y1 = std::max(int32_t((y + 1) * H / h), y0 + 1);
            for (int64_t x = 0; x < w; ++x) {
                const int32_t x0 = int32_t(x * W / w), x1 = std::max(int32_t((x + 1) * W / w), x0 + 1);
                const float count = float(int64_t{x1 - x0} * (y1 - y0));
                color3_t sums[frame_light_layers] = {};
                source.add_light_box(x0, x1, y0, y1, sums);
                for (int32_t k = 0; k < frame_light_layers; ++k) {
                    frame_channel_c* out = target.channel(static_cast<FRAME_CHANNEL>(FRAME_CHANNEL_LAYER0 + k));
                    if (!source.channel(static_cast<FRAME_CHANNEL>(FRAME_CHANNEL_LAYER0 + k)) || !out) continue;
                    for (float& v : sums[k].v) v /= count;
                    out->add(int32_t(x), int32_t(y), sums[k]);
                }
                target.count_sample();
            }
        }
    });
}

void lx_context_c::sync_locked(progress_c* progress, bool emptied) {
    develop_display(progress, emptied);
    if (blending && frame_buffer && blending_buffer && !progress_cancelled(progress)) {
        blending_buffer->clear();
        if (emptied) {
            // What the rebuild makes of an emptied frame, without reading it:
            // no light, one sample in every pixel.
            for (int64_t i = 0, n = int64_t{blending_buffer->width()} * blending_buffer->height(); i < n; ++i)
                blending_buffer->count_sample();
        } else {
            rebuild_blending_frame(*frame_buffer, *blending_buffer, progress);
        }
        if (!progress_cancelled(progress)) develop_blending();
    }
    sync_requested.store(false, std::memory_order_relaxed);
}

void lx_context_c::take_prepared_iso() {
    int32_t iso = -1;
    {
        std::lock_guard<std::mutex> request(request_mutex);
        iso = std::exchange(prepared_iso, -1);
    }
    if (iso < 0) return;
    tonemap_c& t = tonemap();
    t.tone[TONEMAP_SET_BLENDING].set_int(TONE_ISO_FILM, iso);
    t.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, iso);
    view->refresh_film_iso();
}

void lx_context_c::take_settings() {
    take_prepared_iso();
    // Staged too, so that a start or a develop asked for earlier cannot
    // bring back older sets.
    std::lock_guard<std::mutex> request(request_mutex);
    stage_settings(0);
    blending_settings.copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
    main_settings.copy_set_from(requested_settings, TONEMAP_SET_MAIN);
}

void lx_context_c::take_film_iso(tonemap_c&, int32_t iso) {
    // The scene's sets are the editing thread's: it takes the ISO at its
    // next develop (take_prepared_iso).
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        main_settings.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, iso);
        blending_settings.tone[TONEMAP_SET_BLENDING].set_int(TONE_ISO_FILM, iso);
        std::lock_guard<std::mutex> request(request_mutex);
        prepared_iso = iso;
        // Sets asked for before the preparation must not take the ISO back.
        requested_settings.tone[TONEMAP_SET_BLENDING].set_int(TONE_ISO_FILM, iso);
        requested_settings.tone[TONEMAP_SET_MAIN].set_int(TONE_ISO_FILM, iso);
        for (owed_t& o : owed) o.settings->tone[TONEMAP_SET_BLENDING].set_int(TONE_ISO_FILM, iso);
    }
    view->blending_settings_changed();
}

void lx_context_c::sync() {
    std::lock_guard<std::mutex> lock(image_mutex);
    take_settings();
    sync_locked();
}

void lx_context_c::develop(int32_t index) {
    std::lock_guard<std::mutex> lock(image_mutex);
    take_settings();
    if (index == 0) develop_display();
    if (index == 1) develop_blending();
}

void lx_context_c::clear(bool redevelop) {
    std::lock_guard<std::mutex> lock(image_mutex);
    take_settings();
    clear_locked();
    if (redevelop) sync_locked(nullptr, true);
    show_image_stats(stats, -1);
}

void lx_context_c::clear_locked() {
    if (frame_buffer) frame_buffer->clear();
    samples_of.store(-1, std::memory_order_relaxed);
    // The status describes the empty frame, not the render that was in it.
    earlier_ms = 0;
    stats = render_stats_t{};
}

render_stats_t lx_context_c::image_stats(const render_stats_t& run) const {
    if (!frame_buffer) return run;
    render_stats_t image = make_render_stats(int32_t(std::min<int64_t>(int64_t{earlier_ms} + run.elapsed_ms, INT32_MAX)),
                                             frame_buffer->total_samples(), frame_buffer->width(),
                                             frame_buffer->height());
    image.samples_per_second = run.samples_per_second;
    return image;
}

void lx_context_c::show_image_stats(const render_stats_t& run, int32_t sync_bar) {
    if (!frame_buffer) return;
    const render_stats_t image = image_stats(run);
    view->show_stats(image, frame_buffer->total_samples(), sync_bar < 0 ? 0 : image.passes_x100 % 100,
                     std::max(sync_bar, 0));
}

void lx_context_c::flush_output(int32_t) {
    // The host's own clock, which began with worker 0's first sample.
    const int32_t t = now();
    int32_t elapsed = 0;
    if (clock_started) elapsed = std::max(ticks_between(start_tick, t), 0);
    const uint64_t count = sample_count.load(std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        if (frame_buffer) stats = make_render_stats(elapsed, count, frame_buffer->width(), frame_buffer->height());
        last_status = elapsed;
        sync_locked();
        // After the develop: a Stop's note stays while it runs.
        show_image_stats(stats, -1);
    }
    // After the figures above, which would cover the note. A frame that
    // held its limit already got nothing new: its outputs stay as written,
    // and only those missing are written (a file loaded from elsewhere).
    const bool finished = nothing_to_add.load(std::memory_order_relaxed);
    if (finished) view->show_pass_limit_reached();
    const lvx_scene_c* s = scene();
    save_outputs(s ? s->current_frame + 1 : 1, finished);
}

int64_t lx_context_c::frame_time_ms(int64_t run_ms) {
    std::lock_guard<std::mutex> lock(image_mutex);
    return earlier_ms + run_ms;
}

void lx_context_c::next_frame() {
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        if (frame_buffer) frame_buffer->clear();
        // The emptied frame is the scene's next frame's, which the animation
        // has moved on to: a stop that lands before that frame's render
        // starts leaves Resume going on from there.
        const lvx_scene_c* s = scene();
        samples_of.store(s ? s->current_frame : -1, std::memory_order_relaxed);
        // The next animation frame starts with no time of its own: the last
        // frame's is not carried into it.
        earlier_ms = 0;
        stats = render_stats_t{};
        sync_locked(nullptr, true);
    }
    view->refresh_animation_bar();
    // Started once this stop has returned, keeping the cleared frame.
    queue_job(JOB_NEXT_FRAME, false);
}

int32_t lx_context_c::set_state(int32_t new_state) {
    {
        std::lock_guard<std::mutex> lock(control_mutex);
        state.store(new_state, std::memory_order_relaxed);
        if (new_state == RENDER_STATE_STARTING) ++starts;
        // The start's last call: running, or idle when it could not start.
        if (new_state == RENDER_STATE_RUNNING || new_state == RENDER_STATE_IDLE) started = starts;
        control_signal.notify_all();
    }
    view->update_commands();
    view->enable_pages(new_state == RENDER_STATE_IDLE);
    if (new_state == RENDER_STATE_IDLE && view->quit_when_idle()) view->close_program();
    return new_state;
}

struct lx_context_c::job_t {
    lx_context_c* host;
    thread_handle_t previous;  // joined and closed first
    JOB_KIND kind;
    bool abort;
    int32_t wait_for;  // the renders whose start must have returned
    bool clear;        // a start empties the frame it keeps
    int32_t start;     // a start's number (starts_asked), else 0
};

// The making of a start's frame, shown as it goes; a stop gives it up.
class lx_context_c::making_c : public progress_c {
public:
    explicit making_c(lx_context_view_c& view) : view(view) {}

protected:
    void moved() override {
        const int32_t now = percent();
        if (now < 0 || now == shown) return;
        shown = now;
        view.show_progress(LX_STATUS_MAKING_FRAME, now);
    }

private:
    lx_context_view_c& view;
    int32_t shown = -1;
};

void lx_context_c::queue_job(JOB_KIND kind, bool abort) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(control_mutex);
        queued = queue_job_locked(kind, abort);
    }
    if (queued && (kind == JOB_START || kind == JOB_CLEAR)) view->update_commands();
}

bool lx_context_c::queue_job_locked(JOB_KIND kind, bool abort) {
    const bool frame_job = kind == JOB_START || kind == JOB_CLEAR;
    const bool clear = kind == JOB_CLEAR || (kind == JOB_START && std::exchange(clear_armed, false));
    const bool starts_render = kind == JOB_START || kind == JOB_NEXT_FRAME;
    auto* job = new job_t{this, last_job, kind, abort, starts, clear, starts_render ? ++starts_asked : 0};
    // Counted before the thread can end.
    if (frame_job) frame_jobs.fetch_add(1, std::memory_order_acq_rel);
    thread_handle_t thread = job_thread(run_job, job);
    if (!thread) {
        if (frame_job) frame_jobs.fetch_sub(1, std::memory_order_acq_rel);
        // A start that never runs is not pending.
        if (starts_render) --starts_asked;
        delete job;
        trace().error("could not start a thread to %s the render%s",
                      kind == JOB_STOP ? "stop" : kind == JOB_CLEAR ? "clear" : "start",
                      kind == JOB_STOP ? ": it goes on" : "");
        return false;
    }
    ++pending_jobs;
    last_job = thread;
    return true;
}

uintptr_t lx_context_c::run_job(void* argument) {
    std::unique_ptr<job_t> job(static_cast<job_t*>(argument));
    lx_context_c& host = *job->host;
    // One start or stop at a time, in the order they were asked for.
    join_thread(job->previous);
    close_thread(job->previous);
    {
        // A limit can be reached while the start still starts workers.
        std::unique_lock<std::mutex> lock(host.control_mutex);
        host.control_signal.wait(lock, [&] { return host.started >= job->wait_for; });
    }
    const bool frame_job = job->kind == JOB_START || job->kind == JOB_CLEAR;
    if (job->kind == JOB_START) {
        // Worker 0's syncs develop the blending image from the set the
        // window asked for last.
        std::lock_guard<std::mutex> lock(host.image_mutex);
        host.take_requested_settings();
    }
    host.clear_kept_frame = job->clear && job->kind == JOB_START;
    making_c making(*host.view);
    if (job->start) {
        // A stop asked for since this start was is its end.
        std::lock_guard<std::mutex> lock(host.control_mutex);
        if (job->start <= host.starts_stopped) making.cancel();
        host.start_making = &making;
    }
    if (lvx_engine_c* e = host.engine; e && job->kind != JOB_CLEAR) {
        if (job->kind == JOB_STOP)
            e->stop(host.document.c_str(), job->abort);
        else if (job->kind == JOB_START || e->rendering())
            e->start(host.document.c_str(), &host.trace(), &host);
    }
    if (job->start) {
        std::lock_guard<std::mutex> lock(host.control_mutex);
        host.start_making = nullptr;
        host.starts_returned = job->start;
    }
    // A clear of its own, or a start that ended before its frame was asked
    // for: the frame is emptied as asked, unless a render runs by now.
    if (job->clear && (job->kind == JOB_CLEAR || host.clear_kept_frame) &&
        host.render_state() == RENDER_STATE_IDLE) {
        host.view->show_note(LX_STATUS_MAKING_FRAME);
        std::lock_guard<std::mutex> lock(host.image_mutex);
        host.clear_locked();
        host.sync_locked(nullptr, true);
    }
    host.clear_kept_frame = false;
    if (frame_job) {
        if (host.render_state() == RENDER_STATE_IDLE) {
            // The note gives way to the frame's figures.
            std::lock_guard<std::mutex> lock(host.image_mutex);
            host.show_image_stats(host.stats, -1);
        }
        host.frame_jobs.fetch_sub(1, std::memory_order_acq_rel);
    }
    {
        std::lock_guard<std::mutex> lock(host.control_mutex);
        --host.pending_jobs;
        host.control_signal.notify_all();
    }
    // Start and Resume follow what runs: the host is settled once its last
    // start or stop has returned.
    host.view->update_commands();
    return 0;
}

void lx_context_c::stop_render(bool abort) {
    // The stop's thread takes this lock before it stops anything, so what an
    // abort ends is marked in time; a stop whose thread cannot start marks
    // nothing: the render goes on as it was, with its syncs, autosaves and
    // status.
    std::lock_guard<std::mutex> lock(control_mutex);
    if (!queue_job_locked(JOB_STOP, abort) || !abort) return;
    // Every start asked for so far gives up, the one making its frame at
    // once.
    starts_stopped = starts_asked;
    if (start_making) start_making->cancel();
    abort_asked.store(true, std::memory_order_relaxed);
    if (running_sync) running_sync->cancel();
    // Until the stopped render's figures, which its flush shows.
    if (render_state() == RENDER_STATE_RUNNING) view->show_note(LX_STATUS_STOPPING);
}

bool lx_context_c::start_cancelled() { return start_making && start_making->cancelled(); }

bool lx_context_c::idle_locked() const {
    return pending_jobs == 0 && state.load(std::memory_order_relaxed) == RENDER_STATE_IDLE;
}

bool lx_context_c::settled() {
    std::lock_guard<std::mutex> lock(control_mutex);
    return idle_locked();
}

bool lx_context_c::start_pending() {
    std::lock_guard<std::mutex> lock(control_mutex);
    return starts_asked > std::max(starts_returned, starts_stopped);
}

void lx_context_c::start_render() {
    // The start's thread takes the set asked for here for worker 0's syncs.
    request_develop();
    queue_job(JOB_START, false);
}

void lx_context_c::clear_at_next_start() {
    std::lock_guard<std::mutex> lock(control_mutex);
    clear_armed = true;
}

void lx_context_c::clear_later() {
    {
        std::lock_guard<std::mutex> lock(control_mutex);
        clear_armed = false;
    }
    queue_job(JOB_CLEAR, false);
}

void lx_context_c::force_autosave() {
    autosave_forced.store(true, std::memory_order_relaxed);
    view->show_note(LX_STATUS_AUTOSAVE_PENDING);
}

bool lx_context_c::wait_until_idle(int32_t limit_ms) {
    {
        std::unique_lock<std::mutex> lock(control_mutex);
        if (!control_signal.wait_for(lock, std::chrono::milliseconds(std::max(limit_ms, 0)),
                                     [this] { return idle_locked(); }))
            return false;
    }
    join_jobs();
    return true;
}

bool lx_context_c::release_frame(bool work_left) {
    if (!settled()) return false;
    if (!work_left) {
        // No render runs and nothing else of the program's holds the image:
        // only the host's own develop may, which is cancelled and waited
        // for. The frame holds no scene frame's samples from here on.
        samples_of.store(-1, std::memory_order_relaxed);
        develops.stop();
    }
    std::lock_guard<std::mutex> control(control_mutex);
    if (!idle_locked()) return false;
    {
        std::unique_lock<std::mutex> lock(image_mutex, std::defer_lock);
        if (!work_left)
            lock.lock();
        else if (!lock.try_lock())
            return false;
        drop_images();
        frame_buffer.reset();
    }
    samples_of.store(-1, std::memory_order_relaxed);
    pixels = 0;
    view->update_commands();
    return true;
}

void lx_context_c::join_jobs() {
    std::unique_lock<std::mutex> lock(control_mutex);
    control_signal.wait(lock, [this] { return pending_jobs == 0; });
    // The last job has joined those before it.
    thread_handle_t last = last_job;
    last_job = nullptr;
    lock.unlock();
    join_thread(last);
    close_thread(last);
}
