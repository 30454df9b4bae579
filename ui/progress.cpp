/*
 * Draws a progress bar as a raised frame whose inside is filled up to the share position/range.
 */
#include "ui/progress.h"

#include <algorithm>

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

bool win32_progress_c::create(HINSTANCE instance, HWND parent, int32_t new_range) {
    if (!win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD)) return false;
    set_range(new_range);
    return true;
}

void win32_progress_c::set_range(int32_t new_range) {
    // A range of at least 1 keeps the division in wm_paint from dividing by zero. Changing the
    // range starts again from zero.
    range = std::max(1, new_range);
    position = 0;
    win32_invalidate(hwnd);
}

void win32_progress_c::set_pos(int32_t new_position) {
    position = std::clamp(new_position, 0, range);
    win32_invalidate(hwnd);
}

// Each step adds one and stops at the range.
void win32_progress_c::step() { set_pos(position < range ? position + 1 : range); }

void win32_progress_c::wm_paint(HDC dc) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    gdi_draw_raised(dc, rect);
    InflateRect(&rect, -1, -1);
    // The product is computed in 64 bits so it cannot overflow: an inner width of 200 at position
    // 3 of 12 fills 50 pixels.
    int32_t done = rect.left + int32_t(int64_t(rect.right - rect.left) * position / range);
    gdi_fill(dc, RECT{rect.left, rect.top, done, rect.bottom}, 13);
    gdi_fill(dc, RECT{done, rect.top, rect.right, rect.bottom}, 1);
}
