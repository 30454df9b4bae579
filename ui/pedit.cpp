/*
 * Paints a panel by filling its client area and, while enabled, drawing a button plate behind each
 * registered pair of windows.
 */
#include "ui/pedit.h"

#include "ui/gdi.h"
#include "ui/plate_cell.h"
#include "ui/wnd_calls.h"

void win32_pedit_c::wm_paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    gdi_fill(dc, client, 1);
    if (!win32_is_enabled(hwnd)) return;
    POINT origin{0, 0};
    // Window rectangles are in screen coordinates; the client origin converts them.
    ClientToScreen(hwnd, &origin);
    for (const win32_pedit_t& pair : pairs) {
        RECT first = win32_window_rect(pair.first);
        RECT second = win32_window_rect(pair.second);
        // The plate reaches 5 pixels past the pair on each side and 1 above and below.
        RECT plate{first.left - origin.x - 5, first.top - origin.y - 1, second.right - origin.x + 5,
                   second.bottom - origin.y + 1};
        plate_draw_cell(dc, PLATE_BUTTON, 0, plate);
    }
}

void win32_pedit_c::wm_enable(bool) { win32_invalidate(hwnd); }
