#pragma once
// The zoomable, pannable image view of the frame buffer: the Context page's
// large view (the host's display image) and, in the full program, the
// small blending previews. Windows only, GUI thread.
//
// The image it paints may belong to another thread that replaces it at any
// time (the host's images): such an image comes with a lock, and the view
// reads it, its size included, only while holding that lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "ui/wnd.h"

class img_c;
class lx_c;
struct rgb8_t;

// An image and the lock to hold while reading it. Whoever replaces the
// image stores the new pointer while holding the same lock, before the old
// image is freed.
struct lx_image_source_t {
    std::function<std::unique_lock<std::mutex>()> lock;  // empty: the image needs none
    std::atomic<const img_c*> image{nullptr};
    std::atomic<bool> shown{false};

    std::unique_lock<std::mutex> hold() const { return lock ? lock() : std::unique_lock<std::mutex>(); }
};

class lx_context_bmp_c : public win32_wnd_c {
public:
    // With the application the zoom label follows the zoom; thumbnails take
    // no zoom keys and draw no 1:1 frame.
    explicit lx_context_bmp_c(lx_c* app = nullptr, bool thumbnail = false);
    ~lx_context_bmp_c() override;

    // Shows an image of the caller's (null for none); with a lock, the view
    // holds it while reading the image. Repaints.
    void set_image(const img_c* image, bool shown, std::mutex* lock = nullptr);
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
    // present.
    bool map_point(POINT& p, rgb8_t& colour);
    // The image's width and height under its lock; false when none is
    // present.
    bool image_size(int32_t& width, int32_t& height);

    void wm_paint(HDC dc) override;
    void wm_char(LPARAM lparam, int32_t code) override;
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
};
