#include "ui/button_canvas.h"

#include <gtest/gtest.h>

#include "ui/theme.h"

namespace {

// A button plate of three 32 x 18 cells whose first byte names the cell
// column and second byte the row, so every copied pixel shows its source.
img_c coded_plate() {
    img_c plate(96, 18, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    for (int32_t y = 0; y < 18; ++y) {
        for (int32_t x = 0; x < 96; ++x) {
            uint8_t* p = plate.pixel_at(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 0;
        }
    }
    return plate;
}

// An opaque icon of one colour (R, G, B in the icon's order).
img_c solid_icon(int32_t size, uint8_t alpha) {
    img_c icon(size, size, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    for (int32_t i = 0; i < size * size; ++i) {
        uint8_t* p = icon.buf() + i * 4;
        p[0] = 200;
        p[1] = 100;
        p[2] = 50;
        p[3] = alpha;
    }
    return icon;
}

TEST(button_canvas, nine_slice_with_joins_and_dividers) {
    img_c plate = coded_plate(), canvas, none;
    button_canvas_t look{40, 30, 0x10 | 0x80, true, false, false, 0};
    ASSERT_TRUE(button_canvas(look, plate, none, canvas));
    EXPECT_EQ(canvas.w(), 40);
    struct {
        int32_t x, y;
        uint8_t column, row;
    } cases[] = {
        {1, 0, 32 + 8, 0},        // joined left: column 8 of the highlighted cell, not 1
        {20, 3, 32 + 8, 3},       // the middle repeats column 8, rows keep their border
        {39, 3, 32 + 31, 3},      // the right border is kept
        {20, 29, 32 + 8, 8},      // joined below: row 8
    };
    for (auto c : cases) {
        const uint8_t* p = canvas.pixel_at(c.x, c.y);
        EXPECT_EQ(p[0], c.column) << c.x << "," << c.y;
        EXPECT_EQ(p[1], c.row) << c.x << "," << c.y;
    }
    const uint8_t* divider = canvas.pixel_at(0, 15);
    EXPECT_EQ(divider[0], theme_color_b(7));
    EXPECT_EQ(divider[2], theme_color_r(7));
    EXPECT_EQ(canvas.pixel_at(0, 0)[0], 32 + 8) << "the divider leaves the corner rows";
}

TEST(button_canvas, icons_below_36_pixels_shrink_and_grey_icons_blend_faintly) {
    img_c plate = coded_plate(), canvas;
    img_c icon = solid_icon(32, 255);
    button_canvas_t look{40, 24, 0x08, false, false, false, 0};
    ASSERT_TRUE(button_canvas(look, plate, icon, canvas));
    // Scaled to 20 x 20 and centred: x 10..29, y 2..21; channels reversed.
    EXPECT_EQ(canvas.pixel_at(10, 2)[0], 50);
    EXPECT_EQ(canvas.pixel_at(10, 2)[2], 200);
    EXPECT_EQ(canvas.pixel_at(29, 21)[0], 50);
    EXPECT_NE(canvas.pixel_at(30, 12)[0], 50);
    EXPECT_NE(canvas.pixel_at(9, 12)[0], 50);

    look.height = 36;
    look.greyed = true;
    ASSERT_TRUE(button_canvas(look, plate, icon, canvas));
    const uint8_t* p = canvas.pixel_at(20, 18);  // plate column 8, row 8 under it: (8, 8, 0)
    EXPECT_EQ(p[0], (50 * 31 + 8 * 224) / 255);
    EXPECT_EQ(p[2], (200 * 31 + 0 * 224) / 255);
    EXPECT_EQ(canvas.pixel_at(3, 18)[0], 3) << "a 32-pixel icon at its own size leaves x 3 alone";
}

}  // namespace
