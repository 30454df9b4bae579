#pragma once
// A 3 x 3 grid of cells. A column is as wide as its widest cell and a row
// as high as its highest; fixed cells keep their size and the free room is
// handed out one pixel per pass to each row (and column) that has a
// stretching cell, top row and left column first. Where no cell can
// stretch toward the missing room, that room stays empty.

#include "ui/layout.h"

class win32_docking_c : public win32_layout_c {
public:
    void arrange(int32_t width, int32_t height) override;
    // The newest item of a cell replaces an earlier one in the grid; the
    // earlier one stays listed but is no longer placed.
    void item_added(win32_layout_item_t* item) override;

    win32_layout_item_t* cells[9] = {};
};
