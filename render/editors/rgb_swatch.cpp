/*
 * Implements the colour swatch: the colour shown is kept as three bytes and painted inside a
 * raised frame one pixel wide. A swatch that belongs to a colour row also turns a press followed
 * by a move into a drag carrying that row, and hands drops to the row. pressed carries a press
 * from button-down to the first move or button-up, and mouse capture is held only while it is set.
 */
#include "render/editors/rgb_swatch.h"

#include "render/editors/drop_sources.h"
#include "render/editors/editor_spectrum.h"
#include "render/material/color.h"
#include "render/material/spectrum.h"
#include "render/scene/custom_spectrum.h"
#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

void wnd_rgb_3_c::set_color(int32_t packed) {
    // The packed word is 0x00BBGGRR, so red is the low byte and blue the third; the top byte is
    // ignored.
    red = uint8_t(packed & 0xFF);
    green = uint8_t((packed >> 8) & 0xFF);
    blue = uint8_t((packed >> 16) & 0xFF);
    win32_invalidate(hwnd);
}

void wnd_rgb_3_c::set_spectrum(const spectrum_value_t& value) {
    color3_t c;
    spectrum_to_rgb(value.spectrum, c);
    encode_display_gamma(c);
    // Truncates v * 255 and clamps the result: above 254 becomes 255 and 0 or below becomes 0, so
    // 0.999 gives 254 and 1.2 gives 255.
    auto byte = [](float v) {
        const auto n = int32_t(v * 255);
        return uint8_t(n > 254 ? 255 : n <= 0 ? 0 : n);
    };
    set_color(byte(c[0]) | byte(c[1]) << 8 | byte(c[2]) << 16);
}

void wnd_rgb_3_c::wm_paint(HDC dc) {
    RECT area{};
    GetClientRect(hwnd, &area);
    int32_t r = red, g = green, b = blue;
    // A disabled swatch shows its colour halfway to theme colour 1, as a truncated average per
    // channel: 200 with 100 gives 150.
    if (!win32_is_enabled(hwnd)) {
        r = (r + theme_color_r(1)) >> 1;
        g = (g + theme_color_g(1)) >> 1;
        b = (b + theme_color_b(1)) >> 1;
    }
    gdi_draw_raised(dc, area);
    // The colour fills one pixel in from each edge, which leaves the raised border visible.
    const RECT inside{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    gdi_fill_rgb(dc, inside, RGB(r, g, b));
}

void wnd_rgb_3_c::wm_enable(bool) { win32_invalidate(hwnd); }

void wnd_rgb_3_c::wm_lbuttondown(int32_t, POINT) {
    // Only a swatch that has a row reacts to the mouse; the picker's swatch ignores presses.
    if (!owner_row || pressed) return;
    pressed = true;
    SetCapture(hwnd);
}

void wnd_rgb_3_c::wm_lbuttonup(int32_t, POINT) {
    if (!owner_row || !pressed) return;
    pressed = false;
    ReleaseCapture();
}

void wnd_rgb_3_c::wm_mousemove(int32_t, POINT) {
    if (!owner_row || !pressed) return;
    // The first move ends both the press and the capture before the drag starts, so each press
    // starts at most one drag.
    pressed = false;
    ReleaseCapture();
    const editor_spectrum_c* source = owner_row;
    // The payload is the pointer value itself, given by its address and size, as COLOR_DRAG_ROW
    // describes.
    begin_drag(COLOR_DRAG_ROW, &source, int32_t(sizeof source));
}

void wnd_rgb_3_c::on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT) {
    if (!owner_row) return;
    // Even a drop that yields no address still notifies the row and repaints the swatch.
    if (const void* address = dropped_address(source, data, size)) owner_row->drop_value(kind, address);
    owner_row->notify_changed();
    win32_invalidate(hwnd);
}
