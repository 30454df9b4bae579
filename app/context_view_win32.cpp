#include "app/context_view_win32.h"

#include "app/blending_page.h"
#include "app/context_page.h"
#include "app/lx.h"
#include "app/render_page.h"
#include "app/statusbar.h"
#include "render/frame/tonemap.h"

lx_context_view_win32_c::lx_context_view_win32_c(lx_c* application) : app(application) {
    if (app) display.try_lock = blending.try_lock = [this] { return app->host().try_lock_images(); };
}

// The host names its images under its image lock and frees an image only
// after naming another (or none): storing the pointer at once keeps the
// views from ever reading a freed one.
void lx_context_view_win32_c::show_image(const img_c* image, bool shown) {
    display.show(image, shown);
    invalidate_image();
}

void lx_context_view_win32_c::show_blending_image(const img_c* image, bool shown) {
    blending.show(image, shown);
    invalidate_blending_image();
}

// Still under the image lock: the picture is the views' before anything
// that takes the lock next (an autosave, a save) can keep it from them.
void lx_context_view_win32_c::invalidate_image() {
    display.picture_made();
    std::lock_guard<std::mutex> lock(mutex);
    pending.image = true;
    post_locked();
}

void lx_context_view_win32_c::invalidate_blending_image() {
    blending.picture_made();
    std::lock_guard<std::mutex> lock(mutex);
    pending.blending_image = true;
    post_locked();
}

void lx_context_view_win32_c::refresh_animation_bar() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.animation = true;
    post_locked();
}

void lx_context_view_win32_c::refresh_film_iso() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.film_iso = true;
    post_locked();
}

void lx_context_view_win32_c::blending_settings_changed() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.blending_settings = true;
    post_locked();
}

void lx_context_view_win32_c::show_sync_time(int32_t milliseconds) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.sync_time = true;
    pending.sync_ms = milliseconds;
    post_locked();
}

void lx_context_view_win32_c::show_stats(const render_stats_t& stats, uint64_t samples, int32_t pass_percent,
                                         int32_t sync_percent) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.stats = true;
    pending.stats_value = stats;
    pending.samples = samples;
    pending.pass_percent = pass_percent;
    pending.sync_percent = sync_percent;
    pending.note = nullptr;
    post_locked();
}

void lx_context_view_win32_c::show_note(const char* text) { show_progress(text, -1); }

void lx_context_view_win32_c::show_progress(const char* text, int32_t percent) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.note = text;
    pending.note_percent = percent;
    post_locked();
}

void lx_context_view_win32_c::thumbnails_ready() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.thumbnails = true;
    post_locked();
}

void lx_context_view_win32_c::show_pass_limit_reached() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.pass_limit = true;
    post_locked();
}

void lx_context_view_win32_c::show_output_failed(bool failed, const char* reason) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.output_note = true;
    pending.output_failed = failed;
    pending.output_reason.set(reason);
    post_locked();
}

void lx_context_view_win32_c::update_commands() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.commands = true;
    post_locked();
}

void lx_context_view_win32_c::enable_pages(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex);
    pending.pages = true;
    pending.pages_enabled = enabled;
    post_locked();
}

// The switch is set once from the command line before any render.
bool lx_context_view_win32_c::quit_when_idle() {
    std::lock_guard<std::mutex> lock(mutex);
    return app && app->quits_when_idle();
}

void lx_context_view_win32_c::close_program() {
    std::lock_guard<std::mutex> lock(mutex);
    pending.close = true;
    post_locked();
}

void lx_context_view_win32_c::detach() {
    std::lock_guard<std::mutex> lock(mutex);
    app = nullptr;
    notify = nullptr;
}

void lx_context_view_win32_c::post_locked() {
    if (posted) return;
    HWND target = notify ? notify : app ? app->hwnd : nullptr;
    // Without a window yet the work waits for the next call after it exists.
    posted = target && PostMessageA(target, LX_WM_VIEW, 0, 0);
}

void lx_context_view_win32_c::on_posted() {
    pending_t work;
    lx_c* application = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        work = pending;
        pending = pending_t{};
        posted = false;
        application = app;
    }
    if (!application) return;
    if (work.blending_settings) app->host().request_develop();

    if (lx_context_page_c* page = app->context_page()) {
        // A page built since the last time shows the host's image from now on.
        if (page->view.image_source() != &display)
            page->view.show_source(&display);
        else if (work.image)
            page->view.invalidate();
        if (page->thumbnail.image_source() != &blending)
            page->thumbnail.show_source(&blending);
        else if (work.blending_image)
            page->thumbnail.invalidate();
        if (work.sync_time) page->show_sync_time(work.sync_ms);
        // A render's start may have rebuilt the frame sequence: every
        // change of the render state shows the scene's frame again.
        if ((work.animation || work.pages) && page->animbar) page->animbar->refresh(-1);
        // The one control: refreshing the three panels takes the window
        // half a second at every start of a busy machine.
        if (work.film_iso && page->tone_panel.block)
            page->tone_panel.block->refresh_control(TONE_ISO_FILM);
    }
    if (lx_blending_page_c* page = app->blending_page()) {
        if (page->preview.image_source() != &blending)
            page->preview.show_source(&blending);
        else if (work.blending_image)
            page->preview.invalidate();
        if (work.thumbnails) page->take_thumbnails();
        // A render, a load or a frame's making has ended (or begun): the
        // frame may show what a keyframe's due thumbnail never did.
        if (work.commands) page->develop_due_thumbnails();
    }
    if (work.stats && app->statusbar)
        app->statusbar->show_stats(work.stats_value, work.samples, work.pass_percent, work.sync_percent);
    if (work.pass_limit && app->statusbar) app->statusbar->show_note(LX_STATUS_PASS_LIMIT);
    if (work.output_note && app->statusbar)
        app->statusbar->show_output_failed(work.output_failed, work.output_reason.c_str());
    if (work.note && app->statusbar) {
        const str_c note = work.note_percent < 0 ? str_c("%s", work.note)
                                                 : str_c("%s %d %%", work.note, int(work.note_percent));
        app->statusbar->show_note(note.c_str());
    }
    if (work.commands) {
        app->update_cmd_ui();
        // A frame made or emptied may have held a close (a close under way
        // only goes on).
        app->resume_close();
    }
    if (work.pages) app->enable_pages(work.pages_enabled);
    // As the main window's Cancel: the close guard still has its say.
    if (work.close && app->hwnd) PostMessageA(app->hwnd, WM_COMMAND, IDCANCEL, 0);
}
