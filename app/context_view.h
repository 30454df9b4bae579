#pragma once
// What the frame-buffer host asks of the program's windows: the frame-buffer
// view with its display image, the blending thumbnails, the status bar, the
// command buttons, the pages and the main window. The host calls these from
// the render thread, the workers' worker 0, the stop thread and the GUI
// thread, some of them under the host's image lock; an implementation hands
// the work to the GUI thread without waiting for it there, since the GUI
// thread may be waiting for that lock. Every call does nothing unless a
// view makes it do something: a host without windows uses this class as it
// stands.

#include <cstdint>

#include "render/engine/render_stats.h"

class img_c;

class lx_context_view_c {
public:
    virtual ~lx_context_view_c() = default;

    // The display image to paint (null for none) and whether to show it at
    // all, its pixels a whole picture; repaints. Called under the host's
    // image lock: the image stays valid until the next call, and is read
    // only under that lock.
    virtual void show_image(const img_c* image, bool shown) {}
    // The same for the blending image: the Context page's thumbnail and the
    // Blending page's preview.
    virtual void show_blending_image(const img_c* image, bool shown) {}
    // The image's pixels hold a whole picture again (a develop that was not
    // given up part way). Called under the host's image lock, before
    // anything else can take it: a view that keeps a copy of the picture
    // takes it here.
    virtual void invalidate_image() {}
    virtual void invalidate_blending_image() {}
    // How long the last develop of the display image took.
    virtual void show_sync_time(int32_t milliseconds) {}
    // The status bar: the statistics, the samples since the render began,
    // the fraction of the current pass and the way to the next sync, both
    // in percent.
    virtual void show_stats(const render_stats_t& stats, uint64_t samples, int32_t pass_percent,
                            int32_t sync_percent) {}
    // A render ended without a sample of its own: the frame held its pass
    // limit already. The status bar says so.
    virtual void show_pass_limit_reached() {}
    // An output or autosave of this render could not be written, the first
    // for reason (the render log says which and why): the status bar says so
    // with the reason, once a render, until the next render starts (failed
    // false).
    virtual void show_output_failed(bool failed, const char* reason = "") {}
    // The status bar says what the host does (LX_STATUS_...) until the
    // next statistics.
    virtual void show_note(const char* text) {}
    // The same with how far the host has come, in percent.
    virtual void show_progress(const char* text, int32_t percent) {}
    // Keyframe thumbnails were developed (lx_context_c::take_thumbnails).
    virtual void thumbnails_ready() {}
    // Every command redraws its buttons.
    virtual void update_commands() {}
    // The side pages and the page tab's pages take edits only while idle.
    virtual void enable_pages(bool enabled) {}
    // The animation bar shows the scene's current frame.
    virtual void refresh_animation_bar() {}
    // The Context page's "ISO film" control shows the blending set's value
    // again (a render's start gave it the camera's).
    virtual void refresh_film_iso() {}
    // A render's start gave the scene's blending set a value: the editing
    // thread takes it with a develop of the blending image
    // (lx_context_c::develop(1)).
    virtual void blending_settings_changed() {}
    // The command line asks to close the program once a render is over.
    virtual bool quit_when_idle() { return false; }
    // Closes the main window as its Cancel command does.
    virtual void close_program() {}
};
