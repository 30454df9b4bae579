#pragma once
// The main window's content row: the side tab strip at the left, the page
// tab taking the rest. The strip keeps its width while the page tab has
// its least width beside it; in a narrower window the strip gives way, down
// to its own least width (its pages wrap their rows and scroll), so that
// the least main window fits a 1024 x 768 screen. Windows only, GUI thread.

#include <windows.h>

#include <cstdint>

#include "ui/layout_list.h"

inline constexpr int32_t LX_SIDE_WIDTH = 256, LX_SIDE_LEAST_WIDTH = 242;
// The widest page of the page tab, the Blending page, needs this for its
// toolbar.
inline constexpr int32_t LX_PAGE_TAB_LEAST_WIDTH = 766;

// The side tab strip's width in a content row that wide.
int32_t lx_side_width(int32_t row_width);

class lx_content_row_c : public win32_hlist_c {
public:
    lx_content_row_c(HWND side_tabs, HWND page_tab);

    void arrange(int32_t width, int32_t height) override;

private:
    win32_layout_item_t* side;
};
