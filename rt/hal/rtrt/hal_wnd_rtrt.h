#pragma once
// The window of the ray-traced preview: it holds the frame the back end
// renders into and paints its image at 1:1. Before the window has reported
// a size, and while it reports none, begin_frame leaves the render alone.

#include "rt/hal/hal_wnd.h"
#include "rt/hal/rtrt/hal_rtrt_frame.h"

class hal_wnd_rtrt_c : public hal_wnd_c {
public:
    using hal_wnd_c::hal_wnd_c;
    // The back end goes first: it still refers to the frame.
    ~hal_wnd_rtrt_c() override;

    int32_t hal_kind() override;  // OZMSDK_HAL_RTRT
    // Placed within a work area of 640 x 480 at (0, 0), or, embedded, within
    // the parent's client area; makes the back end (hal_rtrt_c) on the
    // frame. No preset states: every creator answers 0.
    bool create_device(int32_t mode, HWND parent) override;
    // Stops the render and deletes the back end, frees the image, destroys
    // the window.
    void shutdown() override;
    // The back end's viewport is the client size, and the render and the
    // image follow it (hal_rtrt_c::begin_frame).
    void begin_frame() override;
    // Waits 125 ms (the engine's loop leaves the processors to the render),
    // draws the frame and repaints the window.
    void present() override;
    void wm_paint(HDC dc) override;

    hal_rtrt_frame_c frame;
};
