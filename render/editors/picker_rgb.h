#pragma once
// The RGB picker: a modal dialog showing one 8-bit colour as a hue frame
// around a saturation/value square, a palette of 28 colours, a swatch and
// two slider panels ("RGB components" and "HSV components"), all kept in
// step. The caller reads the "rgb" rows when the dialog ends with 1.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/editors/rgb_model.h"
#include "render/editors/rgb_swatch.h"
#include "ui/dialog.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"
#include "ui/pblock_panel.h"

constexpr const char* PICKER_RGB_TITLE = "LUMIVEXON RGB Picker";
constexpr int32_t PICKER_RGB_WIDTH = 282, PICKER_RGB_HEIGHT = 320;  // dialog units
constexpr int32_t RGB_WHEEL_SIZE = 352;

// Which blocks a colour change writes.
enum RGB_WRITE : int32_t { RGB_WRITE_RGB = 1, RGB_WRITE_HSV = 2, RGB_WRITE_BOTH = 255 };

// The hue frame and the saturation/value square; holds the colour.
class wnd_rgb_1_c : public win32_wnd_c {
public:
    wnd_rgb_1_c();

    void set_rgb(int32_t r, int32_t g, int32_t b, int32_t flags);
    void set_hsv(int32_t h, int32_t s, int32_t v, int32_t flags);
    void show_color(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t v, int32_t flags);
    void build_wheel();
    void compose();

    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_lbuttonup(int32_t keys, POINT position) override;
    void wm_mousemove(int32_t keys, POINT position) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    int32_t drag = 0;  // 0 none, 1 in the square, 2 in the hue frame
    img_c base, display;  // drawing order (blue first)
    pblock_c* rgb = nullptr;
    pblock_c* hsv = nullptr;
    wnd_rgb_3_c* swatch = nullptr;
    uint8_t hue = 128, saturation = 128, value = 128;

private:
    static int32_t hue_at(POINT position);
};

// The palette of 28 colours.
class wnd_rgb_2_c : public win32_wnd_c {
public:
    wnd_rgb_2_c();

    void build_palette();
    void wm_paint(HDC dc) override;
    void wm_lbuttondown(int32_t keys, POINT position) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    img_c palette;
    wnd_rgb_1_c* wheel = nullptr;
};

class picker_rgb_c : public pnotifier_c, public win32_common_c {
public:
    explicit picker_rgb_c(rgb_t color);

    int32_t wm_initdialog() override;
    // A row changed by the user: the other block follows.
    void notify(pblock_c* block, int32_t id) override;
    rgb_t color() const;  // the "rgb" rows

    wnd_rgb_1_c wheel;
    wnd_rgb_2_c palette;
    wnd_rgb_3_c swatch;
    win32_wnd_c column, upper, lower;
    win32_automation_c rgb_panel, hsv_panel;
    pblock_c rgb, hsv;
};
