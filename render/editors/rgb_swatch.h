#pragma once
// The colour swatch of the RGB picker and of the colour rows: a raised
// frame around the colour. In a colour row it is also where colours are
// dragged from (the first movement after a press starts a drag carrying
// the row's address) and dropped onto.

#include <cstdint>

#include "ui/wnd.h"

struct spectrum_value_t;
class editor_spectrum_c;

constexpr int32_t COLOR_DRAG_ROW = 90;    // payload: the address of an editor_spectrum_c
constexpr int32_t COLOR_DRAG_VALUE = 91;  // payload: the address of a spectrum_value_t

class wnd_rgb_3_c : public win32_wnd_c {
public:
    void set_color(int32_t packed);  // 0x00BBGGRR
    // The colour of a record's spectrum as the display shows it.
    void set_spectrum(const spectrum_value_t& value);
    // The colour shown, 0x00BBGGRR.
    uint32_t packed() const { return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16; }

    void wm_paint(HDC dc) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }
    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_lbuttonup(int32_t keys, POINT position) override;
    void wm_mousemove(int32_t keys, POINT position) override;
    void on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position) override;

    uint8_t red = 0, green = 0, blue = 0;
    editor_spectrum_c* owner_row = nullptr;  // the colour row it belongs to; null in the picker
    bool pressed = false;
};
