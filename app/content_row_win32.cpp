/*
 * Sizes the side tab strip from the row width, then lets the horizontal list lay out both
 * children.
 */
#include "app/content_row.h"

#include <algorithm>

int32_t lx_side_width(int32_t row_width) {
    // A width of 1015 gives 1015 - 766 = 249; a width of 1600 is capped at 256, and 900 is raised
    // to 242.
    return std::clamp(row_width - LX_PAGE_TAB_LEAST_WIDTH, LX_SIDE_LEAST_WIDTH, LX_SIDE_WIDTH);
}

lx_content_row_c::lx_content_row_c(HWND side_tabs, HWND page_tab)
    : side(add(side_tabs, WIN32_LAYOUT_FIXED_WIDTH, 0, LX_SIDE_WIDTH, 0, 0, 0, 0)) {
    add(page_tab, 0, 0, 0, 0, 50, 0, 0);
}

void lx_content_row_c::arrange(int32_t width, int32_t height) {
    side->width = lx_side_width(width);
    win32_hlist_c::arrange(width, height);
}
