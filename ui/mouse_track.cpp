/*
 * Emulates hover and leave tracking with window timers: win32_track_mouse starts a leave poll, a
 * hover timer or both, and one shared timer procedure checks win32_mouse_inside on every tick.
 */
#include "ui/mouse_track.h"

namespace {

void CALLBACK tracking_timer(HWND window, UINT, UINT_PTR id, DWORD) {
    if (win32_mouse_inside(window)) {
        // While the cursor is in, the hover timer fires WM_MOUSEHOVER once and stops, and the
        // leave poll keeps running.
        if (id == WIN32_HOVER_TIMER_ID) {
            KillTimer(window, id);
            SendMessageA(window, WM_MOUSEHOVER, 0, 0);
        }
        return;
    }
    // A timer that ticks with the cursor out is stopped; only the leave timer reports it, so no
    // hover follows a leave.
    KillTimer(window, id);
    if (id == WIN32_LEAVE_TIMER_ID) SendMessageA(window, WM_MOUSELEAVE, 0, 0);
}

}  // namespace

bool win32_mouse_inside(HWND window) {
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return false;
    POINT client = cursor;
    ScreenToClient(window, &client);
    RECT rect{};
    GetClientRect(window, &rect);
    return PtInRect(&rect, client) && WindowFromPoint(cursor) == window;
}

bool win32_track_mouse(TRACKMOUSEEVENT* request) {
    if (!request || request->cbSize < sizeof(TRACKMOUSEEVENT) || !IsWindow(request->hwndTrack)) return false;
    bool started = true;
    if (request->dwFlags & TME_LEAVE)
        started = SetTimer(request->hwndTrack, WIN32_LEAVE_TIMER_ID, WIN32_LEAVE_POLL_MS, tracking_timer) != 0;
    if (started && (request->dwFlags & TME_HOVER))
        started = SetTimer(request->hwndTrack, WIN32_HOVER_TIMER_ID, WIN32_HOVER_DELAY_MS, tracking_timer) != 0;
    return started;
}
