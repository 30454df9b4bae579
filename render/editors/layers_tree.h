#pragma once
// The material editor's layer tree: a row of section icons for the
// material and one per layer, each layer's weight over its blending icon,
// a warning when the weights add up to more than 100, and the selected
// section framed. A click on a section selects it; the owner then shows
// that section's parameter panels.

#include <cstdint>
#include <functional>

#include "foundation/image/img.h"
#include "ui/scrollable.h"

class material_c;

class lvx_layers_tree_c : public win32_scrollable_c {
public:
    // The icons are decoded from the embedded strip; selection layer 0,
    // section 1.
    lvx_layers_tree_c();

    bool create(HINSTANCE instance, HWND parent);
    // Selects a section the row has, tells the owner and repaints; false,
    // with nothing changed, for one it has not.
    bool select(int32_t index, int32_t section);

    int32_t content_width() override;
    int32_t content_height() override;
    void paint_content(HDC dc, const RECT& visible) override;
    void content_resized(int32_t, int32_t) override {}
    void wm_lbuttondown(int32_t keys, POINT point) override;

    material_c* material = nullptr;  // the edited material, not owned
    std::function<void(int32_t index, int32_t section)> on_select;
    int32_t selected_index = 0;
    int32_t selected_section = 1;
    img_c icons[20];  // 0-9 as drawn, 10-19 faded toward theme colour 1

private:
    void draw_icon(HDC dc, int32_t icon, bool faded, int32_t x, int32_t y);
    void draw_layer_row(HDC dc, int32_t index, int32_t top, bool enabled);
};
