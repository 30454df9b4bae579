/*
 * Builds the RGB8 picture of an icon button in three passes. First the button plate cell is
 * stretched row by row and column by column through source_of. Then dividers are drawn on joined
 * left and top edges. Last the icon, shrunk on short buttons, is alpha-blended over the result.
 */
#include "ui/button_canvas.h"

#include <algorithm>
#include <cstring>

#include "ui/gdi.h"
#include "ui/plate_cell.h"
#include "ui/theme.h"

namespace {

// These are the same values as the WIN32_BUTTON_JOIN bits.
constexpr uint32_t join_left = 0x10, join_right = 0x20, join_top = 0x40, join_bottom = 0x80;

int32_t source_of(int32_t j, int32_t size, int32_t cell_size, bool keep_low, bool keep_high) {
    // Inside a joined edge's border band, the plate's border is skipped by repeating the first
    // interior line, clamped into the cell. Elsewhere gdi_frame_source maps j.
    if ((j < PLATE_BORDER && keep_low) || (j > size - PLATE_BORDER && keep_high))
        return std::min(PLATE_BORDER, cell_size - 1);
    return gdi_frame_source(j, size, PLATE_BORDER, cell_size);
}

void blend_icon(const button_canvas_t& look, const img_c& icon, img_c& out) {
    int32_t x0 = look.caption ? 3 + look.offset : (look.width - icon.w()) / 2 + look.offset;
    int32_t y0 = (look.height - icon.h()) / 2 + look.offset;
    int32_t stride = icon.bytes_per_pixel();
    for (int32_t y = 0; y < icon.h(); ++y) {
        int32_t cy = y0 + y;
        if (cy < 0 || cy >= out.h()) continue;
        for (int32_t x = 0; x < icon.w(); ++x) {
            int32_t cx = x0 + x;
            // Columns are checked against look.width rather than out.w(), so the padding columns
            // stay untouched.
            if (cx < 0 || cx >= look.width) continue;
            const uint8_t* s = icon.buf() + (int64_t(y) * icon.w() + x) * stride;
            // Three-channel icons count as opaque.
            int32_t alpha = stride == 4 ? s[3] : 255;
            if (alpha == 0) continue;
            // Greyed icons keep an eighth of their weight: alpha 255 gives 31, so a channel
            // becomes (s * 31 + d * 224) / 255.
            int32_t weight = look.greyed ? alpha / 8 : alpha;
            uint8_t* d = out.buf() + (int64_t(cy) * out.w() + cx) * 3;
            // s[2 - c] turns the icon's R, G, B into the canvas's drawing order.
            for (int32_t c = 0; c < 3; ++c) d[c] = uint8_t((s[2 - c] * weight + d[c] * (255 - weight)) / 255);
        }
    }
}

}  // namespace

bool button_canvas(const button_canvas_t& look, const img_c& plate, const img_c& icon, img_c& out) {
    int32_t w = look.width;
    int32_t h = look.height;
    // The width is padded up to a multiple of 4: 41 becomes 44 and 40 stays.
    if (w <= 0 || h <= 0 || !out.create((w + 3) & ~3, h, OZMSDK_IMG_FORMAT_RGB8)) return false;
    if (plate.format == OZMSDK_IMG_FORMAT_RGB8 && plate.buf()) {
        // Highlighted buttons take the second cell.
        int32_t cell_width = plate.w() / plate_cell_count(PLATE_BUTTON);
        int32_t cell_x = look.highlighted ? cell_width : 0;
        for (int32_t j = 0; j < h; ++j) {
            int32_t row = source_of(j, h, plate.h(), look.flags & join_top, look.flags & join_bottom);
            uint8_t* d = out.buf() + int64_t(j) * out.w() * 3;
            for (int32_t i = 0; i < w; ++i) {
                int32_t column = source_of(i, w, cell_width, look.flags & join_left, look.flags & join_right);
                std::memcpy(d + i * 3, plate.pixel_at(cell_x + column, row), 3);
            }
        }
    }
    // The divider uses theme colour 7, stored blue first to match the canvas, and skips the first
    // and last pixel of its edge.
    const uint8_t divider[3] = {theme_color_b(7), theme_color_g(7), theme_color_r(7)};
    if ((look.flags & join_left) && h > 2) {
        for (int32_t j = 1; j <= h - 2; ++j) std::memcpy(out.buf() + int64_t(j) * out.w() * 3, divider, 3);
    }
    if ((look.flags & join_top) && w > 2) {
        for (int32_t i = 1; i <= w - 2; ++i) std::memcpy(out.buf() + i * 3, divider, 3);
    }
    // Without a usable 8-bit icon of three or four channels, the plate alone is returned as a
    // success.
    if (!icon.buf() || (icon.channels() != 4 && icon.channels() != 3) || icon.bytes_per_channel() != 1) return true;
    if (h < 36) {
        img_c scaled(icon);
        // Short buttons get a square icon 4 pixels smaller than the height, e.g. a height of 24
        // gives 20.
        scaled.resize(h - 4, h - 4);
        if (scaled.buf()) blend_icon(look, scaled, out);
        return true;
    }
    blend_icon(look, icon, out);
    return true;
}
