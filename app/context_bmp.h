#pragma once
// The zoomable, pannable image view of the frame buffer: the Context page's
// large view (the host's display image) and, in the full program, the
// small blending previews. Windows only, GUI thread.
//
// The image it shows may belong to another thread that replaces and
// develops it at any time (the host's images), under a lock the GUI thread
// never waits for (the host holds it through whole develops and saves).
// The view paints the source's picture instead: the copy of the image's
// last whole picture, which that thread hands over before it lets the lock
// go (app/shown_picture.h). The image's size comes with the image, without
// the lock; its pixels are read under the lock only by the sampler.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "app/shown_picture.h"
#include "foundation/image/img.h"
#include "ui/wnd.h"

class lx_c;
struct rgb8_t;

// An image, the lock to hold while reading it, and the picture the views
// paint. Whoever replaces the image shows the new one, and hands its
// picture over, while holding the same lock, before the old image is freed;
// so does whoever develops it anew, before letting the lock go.
struct lx_image_source_t {
    // Takes the lock when it is free, else returns without it; empty: the
    // image needs none.
    std::function<std::unique_lock<std::mutex>()> try_lock;
    std::atomic<const img_c*> image{nullptr};
    std::atomic<bool> shown{false};
    // Width in the high half, height in the low, of an image the view can
    // place; 0 for none.
    std::atomic<uint64_t> size{0};
    // What the views paint.
    lx_shown_picture_c picture;

    // Under the image's lock: names the image (null for none).
    void show(const img_c* shown_image, bool shown_now);
    // Under the image's lock: the image named holds a whole picture, which
    // the views paint from now on.
    void picture_made() { picture.take(image.load(), shown.load()); }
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

    // Shows a copy of an image of the caller's (null for none); the caller
    // sets it again when the image changes. Repaints.
    void set_image(const img_c* image, bool shown);
    // Shows what the source holds from now on (null: back to set_image's
    // image). The source must outlive the view or be replaced first.
    void show_source(lx_image_source_t* source);
    const lx_image_source_t* image_source() const { return current; }
    // Repaints the window, from any thread.
    void invalidate();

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

    lx_image_source_t own;
    lx_image_source_t* current = &own;
    bool repaint_due = false;  // a paint found a hand-over under way; the timer runs
};
