#pragma once
// One cell of a theme plate drawn as a nine-slice with an 8-pixel border.

#include <windows.h>

#include <cstdint>

enum PLATE_STYLE : int32_t {
    PLATE_BUTTON = 1,     // normal, highlighted, disabled
    PLATE_HEADER = 2,     // first column, other columns
    PLATE_CHECK = 3,      // clear, ticked, clear disabled, ticked disabled, mixed
    PLATE_SCROLLBAR = 4,  // horizontal track, vertical track, horizontal thumb, vertical thumb
};

constexpr int32_t PLATE_BORDER = 8;

// Cells across the plate of a style.
int32_t plate_cell_count(int32_t style);
// Nothing is drawn when the plate cannot be decoded.
void plate_draw_cell(HDC dc, int32_t style, int32_t cell, const RECT& rect);
