/*
 * Draws and drives the material editor's layer tree. The constructor cuts the embedded TGA strip
 * into square icons and makes a faded copy of each. paint_content draws the material's icons in
 * the top row, then one row per layer with a connector and a label, then a frame around the
 * selected section. A click is shifted by the scroll offsets and passed to the hit test, and a hit
 * goes through select. Painting and hit testing both take their geometry and validity from the
 * layers_tree_ model functions.
 */
#include "render/editors/layers_tree.h"

#include "foundation/image/img_codec.h"
#include "foundation/image/img_tga.h"
#include "render/editors/components_tga.h"
#include "render/editors/layers_tree_model.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

lvx_layers_tree_c::lvx_layers_tree_c() {
    img_c strip;
    const img_log_t log{"components.tga", nullptr};
    // If the strip fails to decode, the constructor returns early and every icon is left
    // uncreated.
    if (!img_tga_read(strip, components_tga, size_t(components_tga_size), log)) return;
    strip.swap(0, 2);  // the toolkit draws blue first
    const int32_t size = layers_tree_icon_size;
    // Icon j is the square of the strip that starts at x = size * j. Its faded copy is stored at j
    // + layers_tree_icons.
    for (int32_t j = 0; j < layers_tree_icons; ++j) {
        icons[j].create(size, size, OZMSDK_IMG_FORMAT_RGB8);
        icons[j + layers_tree_icons].create(size, size, OZMSDK_IMG_FORMAT_RGB8);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const uint8_t* from = strip.pixel_at(size * j + x, y);
                uint8_t* plain = icons[j].pixel_at(x, y);
                uint8_t* faded = icons[j + layers_tree_icons].pixel_at(x, y);
                for (int32_t c = 0; c < 3; ++c) plain[c] = from[c];
                // Drawing order is blue, green, red.
                faded[0] = uint8_t((9 * theme_color_b(1) + from[0]) / 10);
                // Each faded channel is nine parts theme colour 1 to one part icon, rounded down.
                // For example, a theme value of 200 over a pixel of 0 gives 1800 / 10 = 180.
                faded[1] = uint8_t((9 * theme_color_g(1) + from[1]) / 10);
                faded[2] = uint8_t((9 * theme_color_r(1) + from[2]) / 10);
            }
    }
}

bool lvx_layers_tree_c::create(HINSTANCE instance, HWND parent) {
    return win32_scrollable_c::create(instance, parent, 3);
}

// Validity is checked before any state changes. The callback runs even when the selection is
// unchanged, and before the repaint. Before the window exists, only the state and the callback are
// updated.
bool lvx_layers_tree_c::select(int32_t index, int32_t section) {
    if (!material || !layers_tree_valid(*material, index, section)) return false;
    selected_index = index;
    selected_section = section;
    if (on_select) on_select(index, section);
    if (hwnd) {
        update_scrollbars();
        win32_invalidate(hwnd);
    }
    return true;
}

int32_t lvx_layers_tree_c::content_width() { return layers_tree_width; }

int32_t lvx_layers_tree_c::content_height() {
    return material ? layers_tree_content_height(*material) : layers_tree_row;
}

void lvx_layers_tree_c::wm_lbuttondown(int32_t, POINT point) {
    // Focus is taken even when there is no material.
    SetFocus(hwnd);
    if (!material) return;
    // Rows start at the left edge: the content is never centred.
    const POINT at{point.x + x_offset(), point.y + y_offset()};
    int32_t index = 0, section = 0;
    if (layers_tree_hit(*material, at.x, at.y, index, section)) select(index, section);
}

void lvx_layers_tree_c::draw_icon(HDC dc, int32_t icon, bool faded, int32_t x, int32_t y) {
    gdi_draw_image(dc, icons[icon + (faded ? layers_tree_icons : 0)], x, y);
}

void lvx_layers_tree_c::draw_layer_row(HDC dc, int32_t index, int32_t top, bool enabled) {
    const int32_t left = layers_tree_row_left(index);
    const int32_t cells = layers_tree_sections(*material, index);
    for (int32_t k = 0; k < cells; ++k)
        draw_icon(dc, layers_tree_icon(*material, index, k), !enabled || layers_tree_faded(*material, index, k),
                  left + layers_tree_row * k, top + 1);
    // Connector from the material row down the left side.
    const int32_t middle = top + layers_tree_row / 2;
    // The horizontal connector runs from left - 13 to left - 2 at the row's middle. The vertical
    // one runs down at left - 13 from the row's top to two pixels into the next row, so
    // consecutive rows join. On the last layer it stops at the middle, leaving an L shape.
    const int32_t x = left - 13;
    for (int32_t px = x; px <= left - 2; ++px) gdi_draw_pixel(dc, px, middle, 6);
    const bool last = index == material->layer_count() - 1;
    const int32_t bottom = last ? middle : top + layers_tree_row + 2;
    for (int32_t py = top; py <= bottom; ++py) gdi_draw_pixel(dc, x, py, 6);
    const str_c label = layers_tree_label(*material->layer(index));
    gdi_text_out(dc, left + 12, top + layers_tree_row - 9, label.c_str(),
                 GDI_TEXT_SMALL | GDI_TEXT_BLACK | GDI_TEXT_CENTER_BASELINE);
}

void lvx_layers_tree_c::paint_content(HDC dc, const RECT& visible) {
    HRGN clip = gdi_clip_to_rect(dc, visible);
    gdi_fill(dc, visible, 1);
    if (material) {
        const bool enabled = win32_is_enabled(hwnd);
        const int32_t dy = -y_offset(), dx = -x_offset();
        // Moving the origin by minus the offsets lets everything below draw in content
        // coordinates.
        SetViewportOrgEx(dc, dx, dy, nullptr);
        if (layers_tree_overweight(*material))
            gdi_text_out(dc, 134, 16, "Layers > 100%",
                         GDI_TEXT_CENTER_BASELINE | (enabled ? GDI_TEXT_ACCENT : GDI_TEXT_EMBOSSED));
        for (int32_t k = 0; k < 3; ++k) draw_icon(dc, k, !enabled, 1 + layers_tree_row * k, 1);
        for (int32_t i = 0; i < material->layer_count(); ++i) draw_layer_row(dc, i, layers_tree_row * (i + 1), enabled);
        if (layers_tree_valid(*material, selected_index, selected_section)) {
            // This matches the x of the section's icon in draw_layer_row, one pixel further left.
            // The top is the row's own top, one pixel above the icon, so the 26-pixel frame with
            // 2-pixel edges sits just outside the icon.
            const int32_t left = layers_tree_row_left(selected_index) + layers_tree_row * selected_section - 1;
            const int32_t top = layers_tree_row * (selected_index + 1);
            const int32_t brush = enabled ? 13 : 2;
            const RECT edges[4] = {{left, top, left + 26, top + 2},
                                   {left, top + 24, left + 26, top + 26},
                                   {left, top, left + 2, top + 26},
                                   {left + 24, top, left + 26, top + 26}};
            for (const RECT& edge : edges) gdi_fill(dc, edge, brush);
        }
        // The origin is reset before the clip is removed so that later drawing on this DC is not
        // offset.
        SetViewportOrgEx(dc, 0, 0, nullptr);
    }
    gdi_clip_end(dc, clip);
}
