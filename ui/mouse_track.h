#pragma once
// Mouse enter, hover and leave by polling with two window timers, so a
// window hears of the cursor leaving even when no move message says so.

#include <windows.h>

#include <cstdint>

constexpr UINT_PTR WIN32_HOVER_TIMER_ID = 1;
constexpr UINT_PTR WIN32_LEAVE_TIMER_ID = 2;
constexpr UINT WIN32_HOVER_DELAY_MS = 750;
constexpr UINT WIN32_LEAVE_POLL_MS = 50;

// The cursor lies in the window's client rectangle and the window under it
// is this one.
bool win32_mouse_inside(HWND window);

// Starts the timers asked for in a record laid out as TRACKMOUSEEVENT:
// TME_LEAVE polls every 50 ms and sends WM_MOUSELEAVE once the cursor is
// out; TME_HOVER sends WM_MOUSEHOVER after 750 ms when the cursor is still
// in. False for a null record, a record smaller than TRACKMOUSEEVENT, a
// handle that is no live window, or a timer that did not start.
bool win32_track_mouse(TRACKMOUSEEVENT* request);
