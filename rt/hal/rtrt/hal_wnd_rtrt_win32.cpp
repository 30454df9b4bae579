#include "rt/hal/rtrt/hal_wnd_rtrt.h"

#include "rt/hal/rtrt/hal_rtrt.h"
#include "ui/gdi.h"

hal_wnd_rtrt_c::~hal_wnd_rtrt_c() {
    delete hal;
    hal = nullptr;
}

int32_t hal_wnd_rtrt_c::hal_kind() { return OZMSDK_HAL_RTRT; }

bool hal_wnd_rtrt_c::create_device(int32_t mode, HWND parent) {
    // Embedded, the window may fill its parent's client area; any other
    // window stays within 640 x 480.
    hal_wnd_rect_t work{0, 0, 640, 480};
    RECT client{};
    if (mode == HAL_WND_EMBEDDED && parent && GetClientRect(parent, &client))
        work = hal_wnd_rect_t{0, 0, client.right, client.bottom};
    if (!create_window(mode, parent, work)) return false;
    delete hal;
    hal = new hal_rtrt_c(&frame);
    // The engine asks for these by name (lines over everything, for one).
    hal->create_default_states();
    return true;
}

void hal_wnd_rtrt_c::shutdown() {
    hal_wnd_c::shutdown();
    frame.free_image();
}

void hal_wnd_rtrt_c::begin_frame() {
    if (!hal) return;
    hal->viewport_width = width;
    hal->viewport_height = height;
    static_cast<hal_rtrt_c*>(hal)->begin_frame(width, height);
}

void hal_wnd_rtrt_c::present() {
    Sleep(125);
    frame.present();
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void hal_wnd_rtrt_c::wm_paint(HDC dc) {
    if (frame.image) gdi_draw_image(dc, *frame.image, 0, 0);
}
