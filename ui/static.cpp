/*
 * Paints a label from its window text and flags: an optional raised frame with clipping, a
 * background chosen by VALUE and ALERT, title rules or a plain origin, a path shortened to fit,
 * then right or centred placement. Text and enabled changes only invalidate, leaving all drawing
 * to wm_paint.
 */
#include "ui/static.h"

#include <cstring>
#include <string>

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

bool win32_static_c::create(HINSTANCE instance, HWND parent, const char* text, int32_t new_flags) {
    // wm_paint reads flags, so they are stored before the window is created.
    flags = new_flags;
    return win32_wnd_c::create(instance, parent, text, OZMSDK_WND_CHILD);
}

void win32_static_c::wm_lbuttondown(int32_t, POINT) {
    if (on_click) on_click();
}

void win32_static_c::wm_paint(HDC dc) {
    char text[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(hwnd, text);
    int32_t text_width = gdi_text_extent(text).cx;
    bool enabled = win32_is_enabled(hwnd);
    RECT rect{};
    GetClientRect(hwnd, &rect);
    HRGN clip = nullptr;
    if (flags & WIN32_STATIC_FRAMED) {
        gdi_draw_raised(dc, rect);
        // Fill and text then stay inside the 1-pixel border.
        InflateRect(&rect, -1, -1);
        clip = gdi_clip_to_rect(dc, rect);
    }
    POINT origin{0, 0};
    if (flags & WIN32_STATIC_VALUE) {
        gdi_fill(dc, rect, enabled ? 9 : 1);
    } else {
        gdi_fill(dc, rect, (flags & WIN32_STATIC_ALERT) ? 14 : 1);
        if (flags & WIN32_STATIC_PLAIN) {
            origin = {(flags & WIN32_STATIC_FRAMED) ? 4 : 0, 1};
        } else {
            int32_t m = (rect.top + rect.bottom) / 2;
            gdi_draw_hline(dc, 0, m, 16, 3);
            gdi_draw_hline(dc, 0, m - 1, 16, 2);
            // The rules leave a gap around the title: the left one ends at 16, the text starts at
            // 20, and the right rule starts 3 pixels past the text's end.
            gdi_draw_hline(dc, text_width + 23, m, rect.right, 3);
            gdi_draw_hline(dc, text_width + 23, m - 1, rect.right, 2);
            origin = {20, 3};
        }
    }
    std::string shown = text;
    // A path wider than the label keeps its end, the file name, in view.
    const int32_t room = rect.right - origin.x;
    // Only plain and value labels whose text overflows and holds a slash or backslash are
    // shortened; titles are drawn as they are.
    if ((flags & (WIN32_STATIC_PLAIN | WIN32_STATIC_VALUE)) && text_width > room && std::strpbrk(text, "\\/")) {
        shown = gdi_fit_path(text, room + 1);
        // Re-measured so right or centred placement uses the shortened text.
        text_width = gdi_text_extent(shown.c_str()).cx;
    }
    // RIGHT is tested first, so it wins over CENTER; centring 40 pixels of text against a right
    // edge of 100 starts it at 30.
    if (flags & WIN32_STATIC_RIGHT)
        origin.x = rect.right - text_width;
    else if (flags & WIN32_STATIC_CENTER)
        origin.x = (rect.right - text_width) / 2;
    // Disabled text is embossed even on an alert label.
    uint32_t look = !enabled ? uint32_t(GDI_TEXT_EMBOSSED) : (flags & WIN32_STATIC_ALERT) ? uint32_t(GDI_TEXT_WHITE) : 0u;
    gdi_text_out(dc, origin.x, origin.y, shown.c_str(), look);
    if (clip) gdi_clip_end(dc, clip);
}

void win32_static_c::wm_enable(bool) { win32_invalidate(hwnd); }

void win32_static_c::wm_settext(const char*) { win32_invalidate(hwnd); }
