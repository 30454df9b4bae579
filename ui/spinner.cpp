/*
 * Turns mouse presses and drags into UDN_DELTAPOS notifications to the parent. A press picks the
 * arrow and steps once, wm_mousemove steps while that arrow is held, and wm_lbuttonup ends the
 * drag. active_arrow, last_y and screen_height carry the drag state from the press to its moves.
 */
#include "ui/spinner.h"

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

bool win32_spinner_c::create(HINSTANCE instance, HWND parent) {
    return win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD);
}

void win32_spinner_c::notify(int32_t delta) {
    // iPos stays 0, so the parent learns only the step's direction from iDelta.
    NMUPDOWN record{};
    int32_t id = win32_get_ctrl_id(hwnd);
    record.hdr.hwndFrom = hwnd;
    record.hdr.idFrom = UINT_PTR(id);
    record.hdr.code = UINT(UDN_DELTAPOS);
    record.iPos = 0;
    record.iDelta = delta;
    win32_send_message(win32_get_parent(hwnd), WM_NOTIFY, WPARAM(id), LPARAM(&record));
}

void win32_spinner_c::wm_lbuttondown(int32_t, POINT point) {
    // A second press during a drag is ignored and sends no step.
    if (active_arrow != WIN32_SPINNER_NONE) return;
    screen_height = win32_screen_rect().bottom;
    SetFocus(hwnd);
    // Capture keeps moves arriving while the cursor leaves the control or wraps around the screen.
    SetCapture(hwnd);
    int32_t height = int32_t(win32_client_size(hwnd) >> 32);
    // In a 20-pixel-high client area, y 0..9 is the up arrow (delta -1) and 10..19 the down one.
    active_arrow = point.y < height / 2 ? WIN32_SPINNER_UP : WIN32_SPINNER_DOWN;
    last_y = point.y;
    notify(active_arrow == WIN32_SPINNER_UP ? -1 : 1);
    win32_invalidate(hwnd);
}

void win32_spinner_c::wm_mousemove(int32_t, POINT point) {
    if (active_arrow == WIN32_SPINNER_NONE) return;
    // Division truncates toward zero and only the sign is sent, so 30 pixels give one step and 7
    // give none; last_y moves only on a step, so short moves add up.
    int32_t steps = (point.y - last_y) / 8;
    if (steps != 0) {
        notify(steps > 0 ? 1 : -1);
        last_y = point.y;
    }
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return;
    int32_t jump_to;
    if (cursor.y <= 0)
        jump_to = screen_height - 2;
    else if (cursor.y > screen_height - 2)
        jump_to = 1;
    else
        return;
    SetCursorPos(cursor.x, jump_to);
    // The jump itself is no step: the reference moves with the cursor.
    last_y = jump_to + point.y - cursor.y;
}

void win32_spinner_c::wm_lbuttonup(int32_t, POINT) {
    if (active_arrow == WIN32_SPINNER_NONE) return;
    active_arrow = WIN32_SPINNER_NONE;
    ReleaseCapture();
    win32_invalidate(hwnd);
}

void win32_spinner_c::wm_enable(bool) { win32_invalidate(hwnd); }

void win32_spinner_c::wm_paint(HDC dc) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    bool enabled = win32_is_enabled(hwnd);
    gdi_fill(dc, rect, enabled ? 9 : 1);
    int32_t w = rect.right;
    int32_t h = rect.bottom;
    auto color = [&](uint8_t arrow) { return !enabled ? 3 : active_arrow == arrow ? 6 : 10; };
    for (int32_t j = 0; j < 4; ++j) {
        int32_t left = w / 2 - 3 + j;
        int32_t right = w / 2 + 4 - j + 1;
        gdi_draw_hline(dc, left, h / 2 - 2 - j, right, color(WIN32_SPINNER_UP));
        gdi_draw_hline(dc, left, h / 2 + 2 + j, right, color(WIN32_SPINNER_DOWN));
    }
}
