/*
 * Lays out a 3 x 3 grid by repeated passes: each pass measures rows and columns, grows every
 * line's stretching cells by one pixel toward the free room, and stops once nothing changes or
 * both directions are filled. Each cell is then placed after the columns to its left and the rows
 * above it, at its own grown size.
 */
#include "ui/layout_docking.h"

#include <algorithm>

namespace {

// w and h are per cell index; column and row hold each line's largest cell, so a cell can be
// smaller than its line.
struct grid_t {
    int32_t w[9] = {};
    int32_t h[9] = {};
    int32_t column[3] = {};
    int32_t row[3] = {};
};

void measure(grid_t& grid, win32_layout_item_t* const* cells) {
    for (int32_t i = 0; i < 3; i++) grid.column[i] = grid.row[i] = 0;
    for (int32_t k = 0; k < 9; k++) {
        if (!cells[k]) continue;
        grid.row[k / 3] = std::max(grid.row[k / 3], grid.h[k]);
        grid.column[k % 3] = std::max(grid.column[k % 3], grid.w[k]);
    }
}

// One pass over the rows (or columns): fixed cells take their size, the
// stretching cells of each line grow by one pixel while room is left.
// Returns whether any cell changed.
bool grow(win32_layout_item_t* const* cells, int32_t* sizes, int32_t room, bool by_rows) {
    bool changed = false;
    for (int32_t line = 0; line < 3; line++) {
        bool line_grew = false;
        for (int32_t j = 0; j < 3; j++) {
            int32_t k = by_rows ? line * 3 + j : j * 3 + line;
            const win32_layout_item_t* item = cells[k];
            if (!item) continue;
            int32_t fixed_flag = by_rows ? WIN32_LAYOUT_FIXED_HEIGHT : WIN32_LAYOUT_FIXED_WIDTH;
            if (item->flags & fixed_flag) {
                int32_t size = by_rows ? item->height : item->width;
                changed |= sizes[k] != size;
                sizes[k] = size;
            } else if (room > 0) {
                sizes[k]++;
                changed = line_grew = true;
            }
        }
        // All stretching cells of the line grew by one but the line grows one pixel, so one pixel
        // of room is used per line; with 1 left only the first growing line gets it.
        if (line_grew) room--;
    }
    return changed;
}

int32_t sum3(const int32_t* v) { return v[0] + v[1] + v[2]; }

}  // namespace

void win32_docking_c::arrange(int32_t width, int32_t height) {
    const placing_c placing(*this);
    grid_t grid;
    for (;;) {
        measure(grid, cells);
        bool heights = grow(cells, grid.h, height - sum3(grid.row), true);
        bool widths = grow(cells, grid.w, width - sum3(grid.column), false);
        measure(grid, cells);
        // A pass that changes nothing would repeat forever.
        if (!heights && !widths) break;
        // Example: a stretching cell beside a fixed 64 wide cell in 200 by 20 stops in the pass
        // bringing it to 136, as 136 + 64 reaches 200.
        if (sum3(grid.column) >= width && sum3(grid.row) >= height) break;
    }
    for (int32_t k = 0; k < 9; k++) {
        if (!cells[k] || !cells[k]->window) continue;
        int32_t x = 0;
        int32_t y = 0;
        // Empty lines are 0 wide, so a lone item in cell 4 is placed at 0, 0.
        for (int32_t c = 0; c < k % 3; c++) x += grid.column[c];
        for (int32_t r = 0; r < k / 3; r++) y += grid.row[r];
        place(cells[k], x, y, grid.w[k], grid.h[k]);
    }
}

void win32_docking_c::item_added(win32_layout_item_t* item) {
    // An item outside 0..8 stays listed but is never placed by this grid.
    if (item->cell >= 0 && item->cell < 9) cells[item->cell] = item;
}
