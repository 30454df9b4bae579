/*
 * Keeps a window no smaller than the frame around a given client size: win32_frame_size turns that
 * client size into a window size using the window's styles and menu, and win32_keep_least_size
 * applies it both to the least track size and to each resize before it happens.
 */
#include "ui/least_size.h"

#include <algorithm>

SIZE win32_frame_size(HWND window, int32_t client_width, int32_t client_height) {
    RECT frame{0, 0, client_width, client_height};
    const auto style = DWORD(GetWindowLongPtrA(window, GWL_STYLE));
    const auto ex_style = DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE));
    // The menu flag adds the menu bar height to the frame; a window without one gets none.
    AdjustWindowRectEx(&frame, style, GetMenu(window) != nullptr, ex_style);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

bool win32_keep_least_size(HWND window, UINT message, LPARAM lparam, int32_t client_width, int32_t client_height) {
    if (message == WM_GETMINMAXINFO) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        const SIZE least = win32_frame_size(window, client_width, client_height);
        // Only raises the limits; a larger least size set elsewhere is kept.
        limits->ptMinTrackSize.x = std::max(limits->ptMinTrackSize.x, least.cx);
        limits->ptMinTrackSize.y = std::max(limits->ptMinTrackSize.y, least.cy);
        return true;
    }
    if (message == WM_WINDOWPOSCHANGING) {
        auto* place = reinterpret_cast<WINDOWPOS*>(lparam);
        // A minimised window takes the system's small size.
        if ((place->flags & SWP_NOSIZE) || IsIconic(window)) return true;
        const SIZE least = win32_frame_size(window, client_width, client_height);
        place->cx = std::max(place->cx, int(least.cx));
        place->cy = std::max(place->cy, int(least.cy));
        return true;
    }
    // Any other message is left to the caller.
    return false;
}
