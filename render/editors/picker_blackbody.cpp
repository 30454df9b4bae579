/*
 * Runs a colour-temperature picker dialog: a blackbody ramp image with a draggable marker and a
 * dotted line for D65. wm_initdialog lays out the dialog, builds base (ramp, margins, range
 * labels) once from the view's client size, then calls draw_marker. The tool turns mouse x into a
 * temperature through set_temperature, which redraws display from base on each move. Temperatures
 * are kept on a 50 K grid and snapped to 6500 near it.
 */
#include "render/editors/picker_blackbody.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "foundation/image/img_tga.h"
#include "render/editors/blackbody_tga.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

int32_t blackbody_normalised(int32_t kelvin) {
    // Clamped to 1000..10000, then rounded down to a multiple of 50: 6437 gives 6400.
    int32_t t = std::clamp(kelvin, 1000, 10000) / 50 * 50;
    // Values within 150 of 6500 snap to it: 6400 through 6600 become 6500, while 6350 stays.
    if (std::abs(t - 6500) < 150) t = 6500;
    return t;
}

int32_t blackbody_temperature_at(int32_t x, int32_t w) {
    // A view too narrow for the ramp gives 1000.
    if (w <= 29) return blackbody_normalised(1000);
    // Maps x 12 to 1000 and x w - 17 to 10000: with w 229, x 112 gives 100 * 9000 / 200 + 1000 =
    // 5500.
    return blackbody_normalised((x - 12) * 9000 / (w - 29) + 1000);
}

void picker_blackbody_tool_c::lbutton_down(int32_t, POINT p) {
    // A second press during a drag, or a press with no picker, is ignored.
    if (dragging || !picker) return;
    picker->set_temperature(p.x);
    dragging = true;
    // Captures the mouse so moves and the release outside the view still arrive.
    set_capture(true);
}

void picker_blackbody_tool_c::mouse_move(int32_t, POINT p) {
    if (dragging && picker) picker->set_temperature(p.x);
}

void picker_blackbody_tool_c::lbutton_up(int32_t, POINT p) {
    if (!dragging || !picker) return;
    picker->set_temperature(p.x);
    dragging = false;
    set_capture(false);
}

void picker_blackbody_tool_c::map_point(POINT& out, POINT client) {
    // Converts client coordinates into image coordinates through the picker's view; without a
    // picker they pass through unchanged.
    out = picker ? picker->view.to_content(client) : client;
}

void picker_blackbody_c::set_temperature(int32_t x) {
    tool.temperature = blackbody_temperature_at(x, display.w());
    draw_marker();
}

namespace {

void text(img_c& image, int32_t x, int32_t y, const char* words, const rgb8_t& color) {
    image.draw_text(x, y, words, &color, false);
}

}  // namespace

void picker_blackbody_c::draw_marker() {
    // No base means the view was too small in wm_initdialog, and nothing is drawn.
    if (!base.buf()) return;
    const int32_t w = base.w(), h = base.h(), t = tool.temperature;
    display.copy(base);
    // Marker offset: 0 at 1000 K and w - 29 at 10000 K.
    const int32_t o = (w - 29) * (t - 1000) / 9000;
    // (w - 29) * 5500 / 9000, the offset for 6500 K, since 29 * 5500 = 159500: w 229 gives 122.
    const int32_t p = (w * 5500 - 159500) / 9000;
    for (int32_t i = 0; i <= h - 15; ++i) {
        // Dotted two on, two off (rows 0, 3, 4, 7, 8, ...), with a 13-row gap near the middle
        // where the temperature label goes.
        if (((i - 1) & 2) != 0 && std::abs(i - ((h - 21) >> 1) + 3) > 6) {
            uint8_t* pixel = display.pixel_at(p + 13, i + 13);
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
    // A 3-pixel marker, black, white, black, at columns o+13 to o+15.
    display.draw_line(o + 13, 13, o + 13, h - 14, &img_black, 1);
    display.draw_line(o + 14, 13, o + 14, h - 14, &img_white, 1);
    display.draw_line(o + 15, 13, o + 15, h - 14, &img_black, 1);
    char label[16];
    std::snprintf(label, sizeof label, "%d K", t);
    // The label goes right of the marker up to 6500 K and left above it, 6 pixels further left at
    // 10000 for the extra digit.
    const int32_t label_x = t < 6501 ? o + 22 : t > 9999 ? o - 34 : o - 28;
    text(display, label_x, ((h - 14) >> 1) + 3, label, img_black);
    text(display, t > 6500 ? p - 12 : p + 22, h - 21, "D65", img_black);
    // Shows the redrawn copy; base itself is never marked.
    view.set_image(display, true);
}

int32_t picker_blackbody_c::wm_initdialog() {
    column.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    // Outer layout: the column fills the dialog.
    auto* whole = new win32_hlist_c;
    whole->add(column.hwnd, 0, 0, 0, 0, 50, 0, 0);
    attach(whole);
    row.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    strip.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    auto* down = new win32_vlist_c;
    // Top to bottom: 4 px gap, the view row stretching, 20 px gap, the 32 px button strip, 20 px
    // gap.
    down->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 4, 0, 0, 0);
    down->add(row.hwnd, 0, 0, 0, 0, 50, 0, 0);
    down->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 20, 0, 0, 0);
    down->add(strip.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 32, 0, 0, 0);
    down->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 20, 0, 0, 0);
    column.attach(down);
    view.create(instance, row.hwnd, WIN32_BITMAP_FRAMED);
    auto* across = new win32_hlist_c;
    // 4 px margins either side of the view.
    across->add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, 4, 0, 0, 0, 0);
    across->add(view.hwnd, 0, 0, 0, 0, 50, 0, 0);
    across->add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, 4, 0, 0, 0, 0);
    row.attach(across);
    view.background = 6;
    view.set_tool(&tool);
    strip.create_buttons(instance, "&Accept", "&Cancel", 32);

    // The strip: the ramp stretched inside a black margin, the range below.
    tool.temperature = blackbody_normalised(tool.temperature);
    const uint64_t size = win32_client_size(view.hwnd);
    const int32_t vw = int32_t(size & 0xFFFFFFFF), vh = int32_t(size >> 32);
    // Client width less 4, rounded down to a multiple of 4: 237 gives 232.
    const int32_t u = (vw - 4) / 4 * 4;
    // Needs room for the 14-pixel margins on each side; otherwise base stays empty and draw_marker
    // returns at once.
    if (u > 28 && vh > 32) {
        base.create(u, vh - 4, OZMSDK_IMG_FORMAT_RGB8);
        img_c ramp;
        const img_log_t log{"blackbody.tga", nullptr};
        // The ramp is decoded from the embedded image and resized to fill inside the margins only
        // when decoding succeeds.
        if (img_tga_read(ramp, blackbody_tga, size_t(blackbody_tga_size), log)) ramp.resize(u - 28, vh - 32);
        for (int32_t y = 0; y < ramp.h(); ++y)
            for (int32_t x = 0; x < ramp.w(); ++x) {
                const uint8_t* from = ramp.pixel_at(x, y);
                uint8_t* to = base.pixel_at(14 + x, 14 + y);
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        char low[16], high[16];
        std::snprintf(low, sizeof low, "%d\xBAK", 1000);
        std::snprintf(high, sizeof high, "%d\xBAK", 10000);
        text(base, 14, vh - 16, low, img_white);
        // The high label starts 56 pixels from the right edge of base.
        text(base, u - 56, vh - 16, high, img_white);
        draw_marker();
    }
    // The children are shown only after the layout and the image are in place.
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{&column, &row, &view, &strip})
        win32_show(window->hwnd, 1);
    return 0;
}
