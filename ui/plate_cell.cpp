/*
 * Gives how many cells sit side by side in each style's plate and draws one cell, nine-sliced,
 * into a rectangle.
 */
#include "ui/plate_cell.h"

#include "foundation/image/img.h"
#include "ui/gdi.h"

int32_t plate_cell_count(int32_t style) {
    switch (style) {
    case PLATE_BUTTON: return 3;
    case PLATE_HEADER: return 2;
    case PLATE_CHECK: return 5;
    case PLATE_SCROLLBAR: return 4;
    default: return 2;  // the tab strip
    }
}

void plate_draw_cell(HDC dc, int32_t style, int32_t cell, const RECT& rect) {
    img_c plate;
    if (!plate.load_plate(style)) return;
    // For example, the 96-wide button plate has 3 cells of 32, so cell 2 starts at x 64.
    int32_t cell_width = plate.w() / plate_cell_count(style);
    gdi_draw_image_frame(dc, plate, cell * cell_width, PLATE_BORDER, cell_width, rect);
}
