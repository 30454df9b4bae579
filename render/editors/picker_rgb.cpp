/*
 * Implements the RGB picker. The wheel window draws the hue frame and saturation/value square once
 * into a base image and copies it to a display image with two ring markers. The palette window
 * draws bevelled cells and forwards a clicked colour to the wheel. The dialog creates the "rgb"
 * and "hsv" blocks, lays out the windows and wires pointers. A user change in either block reaches
 * notify, which calls the wheel with flags naming the other block; show_color then stores hue,
 * saturation and value, rebuilds the base only when the hue moved, writes the chosen rows,
 * recomposes and invalidates. The wiring in wm_initdialog must come before its first set_rgb.
 */
#include "render/editors/picker_rgb.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "ui/gdi.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr float two_pi = 2 * std::numbers::pi_v<float>;

// Out-of-range points are dropped, so rings near the edge draw only partly. The offset assumes
// rows of exactly w * 3 bytes. Bytes go in r, g, b order; the callers swap channels afterwards.
void put(img_c& image, int32_t x, int32_t y, const rgb_t& c) {
    if (x < 0 || y < 0 || x >= image.w() || y >= image.h()) return;
    uint8_t* pixel = image.buf() + (size_t(y) * size_t(image.w()) + size_t(x)) * 3;
    pixel[0] = uint8_t(c.r);
    pixel[1] = uint8_t(c.g);
    pixel[2] = uint8_t(c.b);
}

// A ring of 64 points at radii 6 and 7 around a centre.
void ring(img_c& image, int32_t x, int32_t y, const rgb_t& c) {
    // Radii 6 and 7 each give 64 points, with offsets truncated towards zero.
    for (int32_t r : {6, 7})
        for (int32_t j = 0; j < 64; ++j) {
            const float t = float(j) * two_pi / 64;
            put(image, x + int32_t(std::cos(t) * float(r)), y + int32_t(std::sin(t) * float(r)), c);
        }
}

// The number in the row's own type, shown without telling anyone.
void write_row(pblock_c* block, int32_t i, int32_t v) {
    // Windows not yet wired have null blocks, and writing to them is skipped.
    if (!block) return;
    block->set_int(i, v);
    block->refresh_control(i);
}

// The image is drawn at (1, 1) under a raised border, which is why hit tests subtract 1 from
// window coordinates.
void paint_framed(HWND window, HDC dc, const img_c& image) {
    RECT area{};
    GetClientRect(window, &area);
    gdi_draw_image(dc, image, 1, 1);
    gdi_draw_raised(dc, area);
}

}  // namespace

// Both images are 352 square. Building and composing here gives the wheel something to paint, at
// the default hue 128, before any colour is set.
wnd_rgb_1_c::wnd_rgb_1_c() {
    base.create(RGB_WHEEL_SIZE, RGB_WHEEL_SIZE, OZMSDK_IMG_FORMAT_RGB8);
    display.create(RGB_WHEEL_SIZE, RGB_WHEEL_SIZE, OZMSDK_IMG_FORMAT_RGB8);
    build_wheel();
    compose();
}

// Out-of-range values, as from a drag outside the window, are clamped first. The swatch colour
// packs red in the low byte and blue in bits 16-23.
void wnd_rgb_1_c::set_hsv(int32_t h, int32_t s, int32_t v, int32_t flags) {
    const hsv_t c{std::clamp(h, 0, 255), std::clamp(s, 0, 255), std::clamp(v, 0, 255)};
    const rgb_t rgb_color = hsv_to_rgb(c);
    show_color(rgb_color.r, rgb_color.g, rgb_color.b, c.h, c.s, c.v, flags);
    if (swatch) swatch->set_color(rgb_color.r | rgb_color.g << 8 | rgb_color.b << 16);
}

void wnd_rgb_1_c::set_rgb(int32_t r, int32_t g, int32_t b, int32_t flags) {
    const rgb_t c{std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    const hsv_t hsv_color = rgb_to_hsv(c);
    show_color(c.r, c.g, c.b, hsv_color.h, hsv_color.s, hsv_color.v, flags);
    if (swatch) swatch->set_color(c.r | c.g << 8 | c.b << 16);
}

// Returning early when nothing changed stops a repeated colour from rewriting the rows or
// repainting. Only a hue change pays for build_wheel, and both branches still need compose,
// because either marker may have moved.
void wnd_rgb_1_c::show_color(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t v, int32_t flags) {
    bool changed = false;
    if (h != hue) {
        hue = uint8_t(h);
        build_wheel();
        changed = true;
    }
    if (s != saturation || v != value) {
        saturation = uint8_t(s);
        value = uint8_t(v);
        changed = true;
    }
    if (!changed) return;
    // RGB_WRITE_BOTH is 255, so it carries both bits.
    if (flags & RGB_WRITE_RGB) {
        write_row(rgb, 0, r);
        write_row(rgb, 1, g);
        write_row(rgb, 2, b);
    }
    if (flags & RGB_WRITE_HSV) {
        write_row(hsv, 0, h);
        write_row(hsv, 1, s);
        write_row(hsv, 2, v);
    }
    compose();
    win32_invalidate(hwnd);
}

// The hue pass skips 34..317, which the square covers, and colours the rest by its direction from
// centre 176, with y flipped so that up is positive. The one-pixel band at 33 and 318 is a bevel:
// lighter below-right of the anti-diagonal (x + y > 351) and darker above-left; for example (33,
// 100) sums to 133 and is halved. The square then maps s to x 48..303 and v to y 303 up to 48. The
// final swap turns r, g, b into the blue-first order of the header.
void wnd_rgb_1_c::build_wheel() {
    for (int32_t y = 0; y < RGB_WHEEL_SIZE; ++y)
        for (int32_t x = 0; x < RGB_WHEEL_SIZE; ++x) {
            if (x >= 34 && x <= 317 && y >= 34 && y <= 317) continue;
            const float dx = float(x) + 0.5f - 176, dy = float(351 - y) + 0.5f - 176;
            rgb_t c = hue_ramp(hue_of_direction(dx, dy));
            if (x >= 33 && x <= 318 && y >= 33 && y <= 318) {
                auto shade = [x, y](int32_t v) { return x + y > 351 ? (v + 255) >> 1 : v >> 1; };
                c = {shade(c.r), shade(c.g), shade(c.b)};
            }
            put(base, x, y, c);
        }
    for (int32_t s = 0; s < 256; ++s)
        for (int32_t v = 0; v < 256; ++v) put(base, 48 + s, 303 - v, hsv_to_rgb({hue, s, v}));
    base.swap(0, 2);
}

// The white ring marks (s, v) in the square. The hue ring is placed with k so that the larger of
// |cos|·k and |sin|·k is 160.16, which runs it along a square path around the frame: hue 0 gives
// (336, 176), and hue 32 gives k of about 226.5 and (336, 16). Both ring colours are grey, so the
// swapped channel order does not matter.
void wnd_rgb_1_c::compose() {
    display.copy(base);
    ring(display, saturation + 48, 303 - value, {255, 255, 255});
    const float a = float(hue) * two_pi / 256;
    const float k = 160.16f / std::max(std::abs(std::sin(a)), std::abs(std::cos(a)));
    ring(display, 176 + int32_t(std::cos(a) * k), 176 - int32_t(std::sin(a) * k), {0, 0, 0});
}

void wnd_rgb_1_c::wm_paint(HDC dc) { paint_framed(hwnd, dc, display); }

int32_t wnd_rgb_1_c::hue_at(POINT p) {
    // Window point to direction from the centre, with the 1-pixel frame removed and y made upward.
    // For (176, 5), dx = -0.5 and dy = 172.5, just past pi/2, which gives hue 64.
    return hue_of_direction(float(p.x - 1) + 0.5f - 176, float(353 - p.y) + 0.5f - 176);
}

void wnd_rgb_1_c::wm_lbuttondown(int32_t, POINT p) {
    // A second press during a drag is ignored.
    if (drag) return;
    const int32_t x = p.x - 1, y = p.y - 1;
    // s = x - 48 and v = 303 - y in image coordinates, so (249, 204) in the window gives s 200 and
    // v 100.
    if (x >= 48 && x <= 303 && y >= 48 && y <= 303) {
        set_hsv(hue, p.x - 49, 304 - p.y, RGB_WRITE_BOTH);
        drag = 1;
    } else if (x < 36 || y < 36 || x > 315 || y > 315) {
        set_hsv(hue_at(p), saturation, value, RGB_WRITE_BOTH);
        drag = 2;
    } else {
        return;  // between the frame and the square
    }
    // The capture keeps move and release messages coming while the pointer is outside; set_hsv
    // clamps the resulting values, so (500, 400) pins at s 255 and v 0.
    SetCapture(hwnd);
}

void wnd_rgb_1_c::wm_mousemove(int32_t, POINT p) {
    // A square drag keeps the hue, and a frame drag keeps s and v.
    if (drag == 1) set_hsv(hue, p.x - 49, 304 - p.y, RGB_WRITE_BOTH);
    if (drag == 2) set_hsv(hue_at(p), saturation, value, RGB_WRITE_BOTH);
}

void wnd_rgb_1_c::wm_lbuttonup(int32_t, POINT) {
    if (!drag) return;
    ReleaseCapture();
    drag = 0;
}

wnd_rgb_2_c::wnd_rgb_2_c() { build_palette(); }

// The palette image is 48 by 352. Its 22-pixel cells sit on a 24-pixel pitch starting at (1 + 24j,
// 7 + 24i), so column 1, row 0 spans x 25..46 and y 7..28. Cell edges are lightened on the top and
// left and halved on the bottom and right, then the channels are swapped into blue-first order.
void wnd_rgb_2_c::build_palette() {
    palette.create(48, RGB_WHEEL_SIZE, OZMSDK_IMG_FORMAT_RGB8);
    for (int32_t j = 0; j < RGB_PALETTE_COLUMNS; ++j)
        for (int32_t i = 0; i < RGB_PALETTE_ROWS; ++i)
            for (int32_t l = 0; l < 22; ++l)
                for (int32_t m = 0; m < 22; ++m) {
                    const rgb_t c = rgb_palette[j][i];
                    auto bevel = [m, l](int32_t v) {
                        if (m == 0 || l == 0) return (v + 255) >> 1;
                        if (m == 21 || l == 21) return v >> 1;
                        return v;
                    };
                    put(palette, 24 * j + 1 + m, 24 * i + 7 + l, {bevel(c.r), bevel(c.g), bevel(c.b)});
                }
    palette.swap(0, 2);
}

void wnd_rgb_2_c::wm_paint(HDC dc) { paint_framed(hwnd, dc, palette); }

void wnd_rgb_2_c::wm_lbuttondown(int32_t, POINT p) {
    int32_t column = 0, row = 0;
    // rgb_palette_cell works in window coordinates; (30, 3) gives column 28 / 24 = 1 and row -5 /
    // 24 = 0, that is {128, 8, 8}. Clicks before the wheel is wired do nothing.
    if (!wheel || !rgb_palette_cell(p.x, p.y, column, row)) return;
    const rgb_t c = rgb_palette[column][row];
    // Both flags are used, since a palette pick changes both blocks.
    wheel->set_rgb(c.r, c.g, c.b, RGB_WRITE_BOTH);
}

picker_rgb_c::picker_rgb_c(rgb_t color) {
    // Converting to the pnotifier_c base first matters because, with two bases, that pointer can
    // differ from this.
    pnotifier_c* self = this;
    rgb.create("rgb", "RGB components", nullptr,
               {PBLOCK_TAG_BEGIN,
                0, "Red", "R", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                    PBLOCK_TAG_DEFAULT, color.r, PBLOCK_TAG_RANGE, 0, 255, PBLOCK_TAG_STEP, 1,
                    PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                1, "Green", "G", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                    PBLOCK_TAG_DEFAULT, color.g, PBLOCK_TAG_RANGE, 0, 255, PBLOCK_TAG_STEP, 1,
                    PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                2, "Blue", "B", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                    PBLOCK_TAG_DEFAULT, color.b, PBLOCK_TAG_RANGE, 0, 255, PBLOCK_TAG_STEP, 1,
                    PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                PBLOCK_TAG_END});
    // These defaults are overwritten by the first set_rgb in wm_initdialog.
    hsv.create("hsv", "HSV components", nullptr,
               {PBLOCK_TAG_BEGIN,
                0, "Hue", "H", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                    PBLOCK_TAG_DEFAULT, 255, PBLOCK_TAG_RANGE, 0, 255, PBLOCK_TAG_STEP, 1,
                    PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                1, "Sat", "S", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                    PBLOCK_TAG_DEFAULT, 255, PBLOCK_TAG_RANGE, 0, 255, PBLOCK_TAG_STEP, 1,
                    PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                2, "Value", "V", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                    PBLOCK_TAG_DEFAULT, 255, PBLOCK_TAG_RANGE, 0, 255, PBLOCK_TAG_STEP, 1,
                    PBLOCK_TAG_LISTENER, self, PBLOCK_TAG_END,
                PBLOCK_TAG_END});
}

rgb_t picker_rgb_c::color() const { return {rgb.get_int(0), rgb.get_int(1), rgb.get_int(2)}; }

// Only the other block is written, so the rows the user is editing keep their values. A grey of
// 100 entered through the RGB rows gives HSV 0, 0, 100.
void picker_rgb_c::notify(pblock_c* block, int32_t) {
    if (block == &rgb)
        wheel.set_rgb(rgb.get_int(0), rgb.get_int(1), rgb.get_int(2), RGB_WRITE_HSV);
    else
        wheel.set_hsv(hsv.get_int(0), hsv.get_int(1), hsv.get_int(2), RGB_WRITE_RGB);
}

int32_t picker_rgb_c::wm_initdialog() {
    // Null windows are spacers. Filled entries share the leftover space by their weight of 50, so
    // the two slider panels split it evenly.
    auto fixed = [](win32_layout_c* list, HWND window, int32_t size, bool vertical) {
        if (vertical)
            list->add(window, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, size, 0, 0, 0);
        else
            list->add(window, WIN32_LAYOUT_FIXED_WIDTH, 0, size, 0, 0, 0, 0);
    };
    auto fill = [](win32_layout_c* list, HWND window) { list->add(window, 0, 0, 0, 0, 50, 0, 0); };

    column.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    auto* whole = new win32_hlist_c;
    fill(whole, column.hwnd);
    attach(whole);

    upper.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    lower.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    strip.create(instance, column.hwnd, "", OZMSDK_WND_CHILD);
    auto* down = new win32_vlist_c;
    fixed(down, nullptr, 4, true);
    // 354 is the 352-pixel wheel plus its 1-pixel frame on each side; the palette's 50 likewise
    // holds 48.
    fixed(down, upper.hwnd, 354, true);
    fixed(down, nullptr, 12, true);
    fixed(down, lower.hwnd, 77, true);
    fill(down, nullptr);
    fixed(down, strip.hwnd, 32, true);
    fill(down, nullptr);
    column.attach(down);

    wheel.create(instance, upper.hwnd, "", OZMSDK_WND_CHILD);
    palette.create(instance, upper.hwnd, "", OZMSDK_WND_CHILD);
    auto* top = new win32_hlist_c;
    fixed(top, nullptr, 4, false);
    fixed(top, wheel.hwnd, 354, false);
    fill(top, nullptr);
    fixed(top, palette.hwnd, 50, false);
    fixed(top, nullptr, 4, false);
    upper.attach(top);

    rgb_panel.create(instance, lower.hwnd, &rgb, 0);
    hsv_panel.create(instance, lower.hwnd, &hsv, 0);
    swatch.create(instance, lower.hwnd, "", OZMSDK_WND_CHILD);
    auto* bottom = new win32_hlist_c;
    fixed(bottom, nullptr, 4, false);
    fill(bottom, rgb_panel.hwnd);
    fixed(bottom, nullptr, 4, false);
    fill(bottom, hsv_panel.hwnd);
    fixed(bottom, nullptr, 4, false);
    fixed(bottom, swatch.hwnd, 64, false);
    fixed(bottom, nullptr, 4, false);
    lower.attach(bottom);

    // The wiring must precede set_rgb: with null pointers, write_row and the swatch update are
    // skipped, and the rows would not be filled.
    palette.wheel = &wheel;
    wheel.swatch = &swatch;
    wheel.rgb = &rgb;
    wheel.hsv = &hsv;
    wheel.set_rgb(rgb.get_int(0), rgb.get_int(1), rgb.get_int(2), RGB_WRITE_BOTH);
    strip.create_buttons(instance, "&Accept", "&Cancel", 32);
    // The child windows are created without being shown, so each is shown here.
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{
             &column, &upper, &lower, &strip, &wheel, &palette, &rgb_panel, &hsv_panel, &swatch})
        win32_show(window->hwnd, 1);
    return 0;
}
