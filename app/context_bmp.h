#pragma once
// The zoomable, pannable image view of the frame buffer: the Context page's
// large view (the host's display image) and, in the full program, the
// small blending previews. Windows only, GUI thread.
//
// The image it paints may belong to another thread that replaces it at any
// time (the host's images): such an image comes with a lock, and the view
// reads its pixels only while holding that lock. The GUI thread never waits
// for it (the host holds it through whole develops and saves): the view
// paints from a copy of its own, taken under the lock whenever the image has
// changed since, so a paint that finds the lock taken still shows the last
// picture (and comes again a moment later); the image's size comes with the
// image, without the lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/image/img.h"
#include "ui/wnd.h"

class lx_c;
struct rgb8_t;

// An image and the lock to hold while reading it. Whoever replaces the
// image shows the new one while holding the same lock, before the old image
// is freed.
struct lx_image_source_t {
    // Takes the lock when it is free, else returns without it; empty: the
    // image needs none.
    std::function<std::unique_lock<std::mutex>()> try_lock;
    std::atomic<const img_c*> image{nullptr};
    std::atomic<bool> shown{false};
    // Width in the high half, height in the low, of an image the view can
    // place; 0 for none.
    std::atomic<uint64_t> size{0};
    // Under the lock: false while the image holds a picture given up part
    // way, which the view never copies; empty: always whole.
    std::function<bool()> whole;

    void show(const img_c* shown_image, bool shown_now);
    // The lock, or none when another thread has it (readable() false).
    std::unique_lock<std::mutex> try_hold() const { return try_lock ? try_lock() : std::unique_lock<std::mutex>(); }
    bool readable(const std::unique_lock<std::mutex>& held) const { return !try_lock || held.owns_lock(); }
};

class lx_context_bmp_c : public win32_wnd_c {
public:
    // With the application the zoom label follows the zoom; thumbnails take
    // no zoom keys and draw no 1:1 frame.
    explicit lx_context_bmp_c(lx_c* app = nullptr, bool thumbnail = false);
    ~lx_context_bmp_c() override;

    // Shows an image of the caller's (null for none); with a lock, the view
    // holds it while reading the image's pixels. Repaints.
    void set_image(const img_c* image, bool shown, std::mutex* lock = nullptr);
    // Shows what the source holds from now on (null: back to set_image's
    // image). The source must outlive the view or be replaced first.
    void show_source(lx_image_source_t* source);
    const lx_image_source_t* image_source() const { return current; }
    // Repaints the window, from any thread; the image changed.
    void invalidate();
    // Repaints the window with the picture it has: only the placement
    // changed (a zoom, a pan).
    void repaint();

    // Along the zoom ladder (up for d > 0, down for d < 0) when an image of
    // more than the placeholder's size is present and the view is not a
    // thumbnail; the pan is clamped for the new size.
    void zoom_step(int32_t d);
    // The image pixel under a client point and its colour; false, with the
    // point still mapped, when the point is off the image or no image is
    // present, and false when the image's lock is taken.
    bool map_point(POINT& p, rgb8_t& colour);
    // The image's width and height; false when none is present. Never
    // waits for the image's lock.
    bool image_size(int32_t& width, int32_t& height);

    void wm_paint(HDC dc) override;
    void wm_char(LPARAM lparam, int32_t code) override;
    void wm_timer(uintptr_t id) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    lx_c* application;
    int32_t zoom = 8;
    int32_t pan_x = 0;
    int32_t pan_y = 0;
    const bool thumbnail;

private:
    int32_t client_width() const;
    int32_t client_height() const;
    // The source's image copied into kept when it changed since and holds
    // a whole picture; under its lock.
    void keep(const img_c* image, bool shown);

    lx_image_source_t own;
    lx_image_source_t* current = &own;
    bool repaint_due = false;  // a paint found the lock taken; the timer runs
    // Images changed or replaced so far (invalidate), from any thread.
    std::atomic<uint64_t> changes{0};
    // The last picture read from a locked source (kept_source; null before
    // the first), what every paint of it draws; the GUI thread's own.
    img_c kept;
    bool kept_shown = false;
    const lx_image_source_t* kept_source = nullptr;
    const img_c* kept_of = nullptr;
    uint64_t kept_changes = 0;
};
