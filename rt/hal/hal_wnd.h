#pragma once
// Base of the graphics windows. A window of this kind owns the platform
// objects of its back end (the graphics API object, the device, the swap
// chain) and the back end itself, opens and presents each frame and follows
// resizes. The engine drives it in this order: construct, init_api, set
// width and height, create_device, hal_kind for its log line, then frames
// of begin_frame ... present with resize at any time, and shutdown before
// the window is deleted. Mouse messages that fall on the window are passed
// to its parent, so that an embedding program sees clicks on its own window.

#include "rt/hal/hal.h"
#include "rt/hal/hal_wnd_layout.h"
#include "ui/wnd.h"

class hal_wnd_c : public win32_wnd_c {
public:
    explicit hal_wnd_c(HINSTANCE instance);
    // Deletes a back end that shutdown has not.
    ~hal_wnd_c() override;

    // The buttons and the motion go to the parent with the same key flags
    // and the position packed as (y << 16) + x; double clicks and the wheel
    // do not.
    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_lbuttonup(int32_t keys, POINT position) override;
    void wm_rbuttondown(int32_t keys, POINT position) override;
    void wm_rbuttonup(int32_t keys, POINT position) override;
    void wm_mbuttondown(int32_t keys, POINT position) override;
    void wm_mbuttonup(int32_t keys, POINT position) override;
    void wm_mousemove(int32_t keys, POINT position) override;
    // Double clicks stay here (the toolkit would turn them into button downs).
    void wm_lbuttondblclk(int32_t keys, POINT position) override;
    void wm_rbuttondblclk(int32_t keys, POINT position) override;
    void wm_mbuttondblclk(int32_t keys, POINT position) override;
    // The wheel stays here too: the engine reads it through its input device.
    void wm_mousewheel(int32_t keys, POINT position, int32_t delta) override;
    void wm_size(int32_t type, int32_t width, int32_t height) override;  // resize
    bool wm_erasebkgnd(HDC dc) override;  // never erased: the device draws every pixel

    // OZMSDK_HAL value of the back end.
    virtual int32_t hal_kind() = 0;
    // Prepares the platform before any window exists; true by default.
    virtual bool init_api();
    // Creates the window (create_window), the device and the back end.
    virtual bool create_device(int32_t mode, HWND parent) = 0;
    // Deletes the back end, releases the device objects, destroys the
    // window; safe after a failed create_device.
    virtual void shutdown();
    virtual void begin_frame();
    virtual void present() = 0;
    // The base stores the size; back ends also resize their buffers.
    virtual void resize(int32_t new_width, int32_t new_height);
    // Where the window and its back end report failures (a refused device
    // reset, a memory draw the back end cannot take); null for nowhere. Set
    // before create_device, and cleared before the log goes away.
    void set_log(trace_c* to);

    // Creates and shows the window for a window mode (hal_wnd_mode),
    // titled with the back end's name and the window's size; without a
    // parent it is placed as hal_wnd_place says within the work area.
    bool create_window(int32_t mode, HWND parent, const hal_wnd_rect_t& work_area);

    HINSTANCE instance;
    hal_c* hal = nullptr;  // owned
    trace_c* log = nullptr;  // not owned; see set_log
    bool full_screen = false;
    int32_t depth_bits = 16;   // 16 or less: a 16-bit depth buffer, more: 24 bits
    int32_t stencil_bits = 0;  // above 0: a depth format with 8 stencil bits where there is one
    int32_t adapter = 0;
    int32_t samples = 0;  // requested multisampling; device creation writes back what it got
    int32_t width = 800;  // client size
    int32_t height = 600;

private:
    void forward(UINT message, int32_t keys, POINT position);
};
