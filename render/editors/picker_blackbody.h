#pragma once
// The blackbody picker: a modal dialog in which the user drags along a
// strip of blackbody colours to choose a temperature between 1000 K and
// 10000 K, in steps of 50 K, with 6500 K (marked "D65") attracting the
// choice within 150 K. The caller sets the tool's temperature before the
// run and reads it when the dialog ends with 1.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/editors/editor_tool.h"
#include "ui/bitmap_view.h"
#include "ui/dialog.h"

constexpr const char* PICKER_BLACKBODY_TITLE = "LUMIVEXON Blackbody Radiation Picker";
constexpr int32_t PICKER_BLACKBODY_WIDTH = 300, PICKER_BLACKBODY_HEIGHT = 115;  // dialog units

// Into 1000..10000, down to a multiple of 50, 6500 within 150 of it.
int32_t blackbody_normalised(int32_t kelvin);
// The temperature at image x of a strip image w wide, normalised.
int32_t blackbody_temperature_at(int32_t x, int32_t w);

class picker_blackbody_c;

class picker_blackbody_tool_c : public lvx_editor_tool_c {
public:
    bool is_enabled() override { return true; }
    bool is_checked() override { return true; }
    void on_attach() override { dragging = false; }
    void lbutton_down(int32_t keys, POINT position) override;
    void lbutton_up(int32_t keys, POINT position) override;
    void mouse_move(int32_t keys, POINT position) override;
    HCURSOR cursor() override { return cross_cursor; }
    // Window points to image points of the strip view.
    void map_point(POINT& out, POINT client) override;

    bool dragging = false;
    picker_blackbody_c* picker = nullptr;
    int32_t temperature = 6500;  // kelvins
};

class picker_blackbody_c : public win32_common_c {
public:
    picker_blackbody_c() { tool.picker = this; }

    int32_t wm_initdialog() override;
    // The temperature under image x, drawn.
    void set_temperature(int32_t x);
    // The display image from the base image and the temperature.
    void draw_marker();

    picker_blackbody_tool_c tool;  // before the view, which holds it
    win32_wnd_c column, row;
    win32_bitmap_c view;
    img_c base, display;
};
