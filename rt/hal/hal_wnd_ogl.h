#pragma once
// The window of the OpenGL shell (hal_ogl_c): an empty client area that the
// engine's frame loop can run against without a graphics device.

#include "foundation/image/img.h"
#include "rt/hal/hal_wnd.h"

class hal_wnd_ogl_c : public hal_wnd_c {
public:
    using hal_wnd_c::hal_wnd_c;
    ~hal_wnd_ogl_c() override;

    int32_t hal_kind() override;  // OZMSDK_HAL_OPENGL
    // Placed within a work area of 640 x 480 at (0, 0); makes the frame
    // image and the back end, no preset states.
    bool create_device(int32_t mode, HWND parent) override;
    void shutdown() override;
    void present() override;  // repaints the window
    void resize(int32_t new_width, int32_t new_height) override;
    void wm_paint(HDC dc) override;  // the system's window background

    img_c* frame = nullptr;  // RGBA32F of the window's size, one level; owned
};
