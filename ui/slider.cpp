/*
 * Implements a slider that answers TBM_GETPOS, TBM_SETPOS, TBM_SETRANGE and TBM_SETPAGESIZE itself
 * and reports changes to its parent as WM_HSCROLL with the position in the high word.
 * slider_geometry turns the position into a knob rectangle over a track, and value_at turns an x
 * back into an offset from minimum. A press on the knob starts a captured drag, while a press
 * beside it moves the knob 16 pixels toward the press.
 */
#include "ui/slider.h"

#include <algorithm>

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t page_pixels = 16;
constexpr int32_t max_ticks = 1000;

int32_t slider_span(int32_t minimum, int32_t maximum) { return std::max(1, maximum - minimum); }

}  // namespace

slider_geometry_t slider_geometry(int32_t width, int32_t height, bool caption, int32_t minimum, int32_t maximum,
                                  int32_t position) {
    slider_geometry_t g{};
    int32_t top = caption ? 8 : 0;
    // 30% of the height, capped at 24: height 20 gives 6, and height 40 gives 7.
    g.half_knob = int32_t(float(std::min(height, 24)) * 0.3f);
    g.track = width - 2 * g.half_knob - 6;
    int32_t margin = (height - std::min(height, 28)) / 2;
    // Width 100, height 20, range 0..100, position 50: track 82, e 41, and the knob runs from x 44
    // to 57.
    int32_t e = int32_t(int64_t(position - minimum) * g.track / slider_span(minimum, maximum));
    g.knob = RECT{e + 3, top + margin + 2, e + 2 * g.half_knob + 4, height - margin - 2};
    g.groove_row = (top + height) / 2;
    return g;
}

void slider_ticks(int32_t half_knob, int32_t track, int32_t minimum, int32_t maximum, int32_t tick_step,
                  void (*mark)(void* context, int32_t index, int32_t x), void* context) {
    int32_t span = slider_span(minimum, maximum);
    // Ticks closer than 3 pixels apart on average, or a step of 0 or less, draw nothing.
    if (int64_t(tick_step) * track < 3 * int64_t(span) || tick_step <= 0) return;
    int32_t end = half_knob + track + 3;
    for (int32_t i = 0; i < max_ticks; ++i) {
        int32_t x = half_knob + 3 + int32_t(int64_t(i) * tick_step * track / span);
        // The last tick is clamped to the end of the track and ends the loop; max_ticks bounds the
        // count.
        mark(context, i, std::min(x, end));
        if (x >= end) return;
    }
}

bool win32_slider_c::create(HINSTANCE instance, HWND parent, int32_t new_flags) {
    flags = new_flags;
    return win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD_TABSTOP);
}

slider_geometry_t win32_slider_c::geometry() const {
    uint64_t size = win32_client_size(hwnd);
    return slider_geometry(int32_t(size & 0xFFFFFFFF), int32_t(size >> 32), flags & WIN32_SLIDER_CAPTION, minimum,
                           maximum, position);
}

int32_t win32_slider_c::value_at(int32_t x) const {
    int32_t width = int32_t(win32_client_size(hwnd) & 0xFFFFFFFF);
    int32_t k = geometry().half_knob;
    int32_t range = maximum - minimum;
    int32_t d = std::max(1, width - 2 * (k + 3));
    // Adding d / 2 rounds to the nearest value: d 82, range 100 and x 50 give (4100 + 41) / 82 =
    // 50; results are clamped to 0..range.
    int32_t v = int32_t((int64_t(range) * (x - k - 3) + d / 2) / d);
    v = std::min(v, range);
    return v < 1 ? 0 : v;
}

void win32_slider_c::notify(int32_t code) {
    win32_send_message(win32_get_parent(hwnd), WM_HSCROLL, MAKEWPARAM(code, uint16_t(position)), LPARAM(hwnd));
}

LRESULT win32_slider_c::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case TBM_GETPOS: return position;
    case TBM_SETPOS: {
        int32_t old = position;
        position = int32_t(lparam);
        // Notifies on every call, even when the position is unchanged, but repaints only on a
        // change.
        notify(TB_THUMBPOSITION);
        if (position != old) win32_invalidate(hwnd);
        return 0;
    }
    case TBM_SETRANGE:
        // The range comes as two 16-bit words; the position goes back to minimum with no notice or
        // repaint.
        minimum = LOWORD(lparam);
        maximum = HIWORD(lparam);
        position = minimum;
        return 0;
    case TBM_SETPAGESIZE: tick_step = int32_t(lparam); return 0;
    default: (void)wparam; return 0;
    }
}

void win32_slider_c::wm_lbuttondown(int32_t, POINT point) {
    if (dragging) return;
    SetFocus(hwnd);
    slider_geometry_t g = geometry();
    // The knob's origin x minus the press x; a drag keeps this offset so the knob does not jump
    // under the pointer.
    grab_offset = g.half_knob + 3 + int32_t(int64_t(g.track) * (position - minimum) / slider_span(minimum, maximum)) -
                  point.x;
    if (PtInRect(&g.knob, point)) {
        SetCapture(hwnd);
        dragging = 1;
    } else {
        // A press at or to the right of the knob's origin steps forward, otherwise back, by 16
        // pixels from the origin rather than from the press.
        int32_t step = grab_offset < 1 ? page_pixels : -page_pixels;
        int32_t moved = minimum + value_at(grab_offset + point.x + step);
        if (moved != position) {
            position = moved;
            notify(TB_THUMBTRACK);
        }
    }
    win32_invalidate(hwnd);
}

void win32_slider_c::wm_mousemove(int32_t, POINT point) {
    if (!dragging) return;
    int32_t moved = minimum + value_at(point.x + grab_offset);
    if (moved == position) return;
    position = moved;
    notify(TB_THUMBTRACK);
    win32_invalidate(hwnd);
}

void win32_slider_c::wm_lbuttonup(int32_t, POINT) {
    if (!dragging) return;
    dragging = 0;
    ReleaseCapture();
    // Only a drag ends with TB_ENDTRACK; a press beside the knob sends TB_THUMBTRACK alone.
    notify(TB_ENDTRACK);
    win32_invalidate(hwnd);
}

void win32_slider_c::wm_setfocus(HWND) {
    if (focused) return;
    focused = 1;
    win32_invalidate(hwnd);
}

void win32_slider_c::wm_killfocus(HWND) {
    if (!focused) return;
    focused = 0;
    win32_invalidate(hwnd);
}

void win32_slider_c::wm_enable(bool) { win32_invalidate(hwnd); }

void win32_slider_c::wm_paint(HDC dc) {
    uint64_t size = win32_client_size(hwnd);
    int32_t w = int32_t(size & 0xFFFFFFFF);
    int32_t h = int32_t(size >> 32);
    bool caption = (flags & WIN32_SLIDER_CAPTION) != 0;
    int32_t top = caption ? 8 : 0;
    slider_geometry_t g = geometry();
    int32_t k = g.half_knob;
    bool enabled = win32_is_enabled(hwnd);
    int32_t back = enabled ? 9 : 1;
    // Four fills cover everything except the one-pixel groove row, whose two halves are drawn as
    // lines beside the knob.
    gdi_fill(dc, RECT{0, 0, k + 3, h}, back);
    gdi_fill(dc, RECT{w - k - 3, 0, w, h}, back);
    gdi_fill(dc, RECT{k + 3, 0, w - k - 3, g.groove_row}, back);
    gdi_fill(dc, RECT{k + 3, g.groove_row + 1, w - k - 3, h}, back);
    gdi_draw_hline(dc, k + 3, g.groove_row, g.knob.left, 0);
    gdi_draw_hline(dc, g.knob.right, g.groove_row, w - k - 3, 0);
    if (flags & WIN32_SLIDER_TICKS) {
        struct tick_context_t {
            HDC dc;
            int32_t h;
        } context{dc, h};
        slider_ticks(k, g.track, minimum, maximum, tick_step,
                     [](void* c, int32_t i, int32_t x) {
                         auto* t = static_cast<tick_context_t*>(c);
                         gdi_draw_vline(t->dc, x, i % 5 == 0 ? t->h - 5 : t->h - 3, t->h, 0);
                     },
                     &context);
    }
    if (focused) gdi_draw_dotted_frame(dc, RECT{0, top, w, h});
    gdi_draw_sunken(dc, g.knob);
    RECT inside = g.knob;
    InflateRect(&inside, -1, -1);
    gdi_fill(dc, inside, dragging ? 3 : 1);
    if (caption) {
        char text[WIN32_WINDOW_TEXT_SIZE];
        win32_get_window_text(hwnd, text);
        gdi_text_out(dc, (w - gdi_text_extent(text).cx) / 2, top + 3, text,
                     GDI_TEXT_SMALL | (enabled ? 0u : uint32_t(GDI_TEXT_EMBOSSED)));
    }
}
