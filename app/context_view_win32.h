#pragma once
// The frame-buffer host's view in the program: what the host asks for, from
// whichever thread, is noted under a small lock of its own and carried out
// on the GUI thread when the main window's LX_WM_VIEW arrives (on_posted).
// A call never waits for the GUI thread, which may itself be waiting for
// the host's image lock. The host's images are the exception: the views
// must never read an image the host has freed, so the image the host names
// is taken at once, with a copy of each whole picture the host tells of,
// which the views paint; the sampler reads the image under the host's lock.

#include <cstdint>
#include <mutex>

#include <windows.h>

#include "app/context_bmp.h"
#include "app/context_view.h"
#include "render/engine/render_stats.h"

class lx_c;

class lx_context_view_win32_c : public lx_context_view_c {
public:
    // Null: a view without the application, whose images nothing paints
    // unless a test hands them to a view.
    explicit lx_context_view_win32_c(lx_c* app);

    void show_image(const img_c* image, bool shown) override;
    void show_blending_image(const img_c* image, bool shown) override;
    void invalidate_image() override;
    void invalidate_blending_image() override;
    void show_sync_time(int32_t milliseconds) override;
    void show_stats(const render_stats_t& stats, uint64_t samples, int32_t pass_percent,
                    int32_t sync_percent) override;
    void show_pass_limit_reached() override;
    void show_output_failed(bool failed, const char* reason = "") override;
    void show_note(const char* text) override;
    void show_progress(const char* text, int32_t percent) override;
    void thumbnails_ready() override;
    void update_commands() override;
    void enable_pages(bool enabled) override;
    void refresh_animation_bar() override;
    void refresh_film_iso() override;
    void blending_settings_changed() override;
    bool quit_when_idle() override;
    void close_program() override;

    // On the GUI thread, for LX_WM_VIEW: carries out what was asked since
    // the last time.
    void on_posted();
    // The application goes while the host may still call (background work
    // left running): the calls do nothing from now on.
    void detach();

    // The host's display and blending images as the views paint them.
    lx_image_source_t display;
    lx_image_source_t blending;
    // Where LX_WM_VIEW goes; the application's main window when null.
    HWND notify = nullptr;

private:
    // What is still to be done on the GUI thread.
    struct pending_t {
        bool image = false;  // the display image changed or was replaced
        bool blending_image = false;
        bool animation = false;
        bool blending_settings = false;
        bool film_iso = false;
        bool sync_time = false;
        int32_t sync_ms = 0;
        bool stats = false;
        render_stats_t stats_value{};
        uint64_t samples = 0;
        int32_t pass_percent = 0;
        int32_t sync_percent = 0;
        bool pass_limit = false;  // after the statistics
        bool output_note = false;
        bool output_failed = false;
        str_c output_reason;
        const char* note = nullptr;  // asked for after the last statistics
        int32_t note_percent = -1;   // with how far, or -1
        bool thumbnails = false;
        bool commands = false;
        bool pages = false;
        bool pages_enabled = true;
        bool close = false;
    };

    // Under the lock: asks for an LX_WM_VIEW unless one is on its way.
    void post_locked();

    lx_c* app;
    std::mutex mutex;
    pending_t pending;
    bool posted = false;
};
