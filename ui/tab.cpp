/*
 * Draws and runs a tab strip along the top or the left side of the control, with one child window
 * per page beside it. The free functions give a tab's rectangle, the tab under a point, the page
 * area and the skin column for a pixel; wm_paint, wm_lbuttondown and place_page all call them with
 * the live client size. items holds each tab's name, page and id, current is the selected index,
 * and select hides every other page before showing the chosen one. Pages added as owned are
 * deleted with the control.
 */
#include "ui/tab.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/image/img.h"
#include "ui/gdi.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t page_inset = 4;
constexpr int32_t skin_end = 8;  // columns copied unstretched at each end of a tab
// The page area's frame starts a pixel inside the strip, under the tabs.
constexpr int32_t frame_offset = WIN32_TAB_THICKNESS - 1;

bool left_tabs(int32_t orientation) { return (orientation & WIN32_TAB_LEFT) != 0; }

// Shows a page whose children are drawn later, each at its own WM_PAINT:
// a show erases every child window at once otherwise, which for a page of
// hundreds of controls kept the window a tenth of a second and more.
// Children kept hidden stay so.
void show_drawn_later(HWND page) {
    // Visible children are listed before the page shows, since only they get redraw turned off and
    // back on.
    std::vector<HWND> shown;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) shown.push_back(child);
    for (HWND child : shown) SendMessageA(child, WM_SETREDRAW, FALSE, 0);
    win32_show(page, 1);
    for (HWND child : shown) SendMessageA(child, WM_SETREDRAW, TRUE, 0);
    // RDW_ALLCHILDREN invalidates the page and each child, so each paints at its own WM_PAINT.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace

RECT win32_tab_rect(int32_t index, int32_t count, int32_t width, int32_t height, int32_t orientation) {
    const bool left = left_tabs(orientation);
    const int32_t extent = left ? height : width;
    int32_t start = index * WIN32_TAB_LENGTH;
    int32_t end = start + WIN32_TAB_LENGTH;
    // Tabs keep their fixed length while they fit; otherwise they share the extent, with 64-bit
    // products so large sizes cannot overflow. Extent 100 with 3 tabs gives 0..33, 33..66 and
    // 66..100, touching without gaps.
    if (count > 0 && int64_t{count} * WIN32_TAB_LENGTH >= extent) {
        start = int32_t(int64_t{index} * extent / count);
        end = int32_t(int64_t{index + 1} * extent / count);
    }
    if (left) return RECT{0, start, WIN32_TAB_THICKNESS, end};
    return RECT{start, 0, end, WIN32_TAB_THICKNESS};
}

int32_t win32_tab_hit(POINT point, int32_t count, int32_t width, int32_t height, int32_t orientation) {
    for (int32_t i = 0; i < count; ++i) {
        const RECT r = win32_tab_rect(i, count, width, height, orientation);
        // Rects are half-open, so a point on a shared edge belongs to the later tab; -1 means a
        // point off the strip or past the last tab.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return i;
    }
    return -1;
}

RECT win32_tab_page_rect(int32_t width, int32_t height, int32_t orientation) {
    const int32_t strip = WIN32_TAB_THICKNESS + page_inset;
    // Top tabs with a 200 by 150 client area give x 4 to 196 and y WIN32_TAB_THICKNESS + 4 to 146.
    const int32_t x = left_tabs(orientation) ? strip : page_inset;
    const int32_t y = left_tabs(orientation) ? page_inset : strip;
    // A control too small for a page gives it no area rather than a
    // negative one.
    return RECT{x, y, std::max(x, width - page_inset), std::max(y, height - page_inset)};
}

int32_t win32_tab_skin_column(int32_t x, int32_t length, int32_t half_width) {
    const int32_t from_end = length - x;  // 1 for the tab's last column
    // The first 8 columns copy the skin half's first 8, the last 8 copy its last 8, and every
    // column between repeats column 8. With half_width 40 and length 100: x 3 gives 3, x 50 gives
    // 8, x 95 (from_end 5) gives 35, x 99 gives 39; padding past the end, from_end 0 or less, is
    // clamped to 39.
    const int32_t column = from_end > skin_end ? std::min(x, skin_end) : half_width - from_end;
    return std::clamp(column, 0, std::max(half_width - 1, 0));
}

win32_tab_c::~win32_tab_c() {
    for (win32_tab_item_t& item : items) {
        // Only pages added as owned are deleted; the others stay with whoever added them.
        if (item.owned) delete item.page;
        item.page = nullptr;
    }
    items.clear();
}

bool win32_tab_c::create_tabs(HINSTANCE instance, HWND parent, int32_t new_orientation) {
    // orientation is set before create, so the first paint already uses it.
    orientation = new_orientation;
    return create(instance, parent, "", OZMSDK_WND_CHILD);
}

int32_t win32_tab_c::add_page(bool owned, const char* name, win32_wnd_c* page, int64_t id) {
    win32_tab_item_t item{};
    if (name) {
        // Names longer than WIN32_TAB_NAME_SIZE - 1 are cut, and the zeroed item keeps the copy
        // terminated.
        const size_t n = std::min(std::strlen(name), size_t(WIN32_TAB_NAME_SIZE - 1));
        std::memcpy(item.name, name, n);
    }
    item.owned = owned ? 1 : 0;
    item.page = page;
    item.id = id;
    items.push_back(item);
    const SIZE size = client_size();
    // The page is placed at once at the current size; place_page skips a null page or one without
    // a window.
    place_page(page, size.cx, size.cy);
    return count() - 1;
}

void win32_tab_c::show_page(int32_t index) {
    for (int32_t i = 0; i < count(); ++i) {
        if (i != index && items[size_t(i)].page) win32_show(items[size_t(i)].page->hwnd, 0);
    }
    // An index out of range leaves every page hidden.
    if (index >= 0 && index < count() && items[size_t(index)].page) show_drawn_later(items[size_t(index)].page->hwnd);
}

void win32_tab_c::select(int32_t index) {
    // The page going may hold the box being typed into.
    win32_commit_typing();
    current = index;
    show_page(index);
    win32_invalidate(hwnd);
}

void win32_tab_c::wm_lbuttondown(int32_t, POINT position) {
    const SIZE size = client_size();
    int32_t hit = win32_tab_hit(position, count(), size.cx, size.cy, orientation);
    if (hit < 0) return;
    SetFocus(hwnd);
    hit = std::clamp(hit, 0, count() - 1);
    // A click on the current tab only takes the focus.
    if (hit != current) select(hit);
}

void win32_tab_c::wm_size(int32_t, int32_t width, int32_t height) {
    for (win32_tab_item_t& item : items) place_page(item.page, width, height);
    win32_invalidate(hwnd);
}

void win32_tab_c::wm_paint(HDC dc) {
    const SIZE size = client_size();
    const int32_t w = size.cx, h = size.cy;
    const bool left = left_tabs(orientation);

    RECT page = left ? RECT{frame_offset, 0, w, h} : RECT{0, frame_offset, w, h};
    gdi_draw_sunken(dc, page);
    InflateRect(&page, -1, -1);
    gdi_fill(dc, page, 1);

    img_c skin;
    // The skin must be RGB8 with at least 2 columns so each half has one; otherwise the tabs are
    // flat fills.
    const bool skinned = skin.load_plate(0) && skin.format == OZMSDK_IMG_FORMAT_RGB8 && skin.width >= 2;
    const int32_t half = skin.width / 2;
    int32_t strip_end = 0;
    for (int32_t i = 0; i < count(); ++i) {
        const RECT tab = win32_tab_rect(i, count(), w, h, orientation);
        const int32_t length = left ? tab.bottom - tab.top : tab.right - tab.left;
        strip_end = left ? tab.bottom : tab.right;
        // Skipped when tabs share an extent too small to give this one a pixel.
        if (length <= 0) continue;
        const bool is_current = i == current;
        if (skinned) {
            // The current tab's picture is the left half of the skin.
            const int32_t first = is_current ? 0 : half;
            // Widths round up to a multiple of 4 (50 becomes 52); the clip to the tab cuts the
            // padding off when the picture is drawn.
            const int32_t padded = (length + 3) & ~3;
            const int32_t thick = (skin.height + 3) & ~3;
            img_c picture(left ? thick : padded, left ? length : skin.height, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
            if (picture.buf()) {
                for (int32_t y = 0; y < picture.height; ++y) {
                    uint8_t* out = picture.buf() + size_t(y) * size_t(picture.width) * 3;
                    for (int32_t x = 0; x < picture.width; ++x, out += 3) {
                        // Left tabs turn the picture a quarter to the left:
                        // skin rows become columns, the tab's start is at
                        // the bottom.
                        const int32_t along = left ? length - 1 - y : x;
                        // Rows past the skin's height, from rounding thick up, repeat its last
                        // row.
                        const int32_t across = std::min(left ? x : y, skin.height - 1);
                        const int32_t column = first + win32_tab_skin_column(along, length, half);
                        std::memcpy(out, skin.buf() + (size_t(across) * size_t(skin.width) + size_t(column)) * 3, 3);
                    }
                }
                HRGN clip = gdi_clip_to_rect(dc, tab);
                blit_image_scaled(dc, picture, picture.width, picture.height, tab.left, tab.top);
                gdi_clip_end(dc, clip);
            }
        } else {
            gdi_fill(dc, tab, is_current ? 2 : 0);
        }

        const uint32_t color = is_current ? uint32_t(GDI_TEXT_ACCENT) : 0u;
        HRGN clip = gdi_clip_to_rect(dc, tab);
        if (left) {
            gdi_text_out(dc, WIN32_TAB_THICKNESS / 2 + 6, (tab.top + tab.bottom) / 2, items[size_t(i)].name,
                         color | GDI_TEXT_ROTATED | GDI_TEXT_CENTER_BASELINE);
        } else {
            char shown[GDI_FIT_TEXT_SIZE];
            // The name is fitted to the tab less 16 pixels; left tabs draw it rotated without
            // fitting.
            gdi_fit_text(items[size_t(i)].name, length - 16, shown);
            gdi_text_out(dc, (tab.left + tab.right) / 2, WIN32_TAB_THICKNESS / 2 + 6, shown,
                         color | GDI_TEXT_CENTER_BASELINE);
        }
        gdi_clip_end(dc, clip);
    }
    const RECT rest = left ? RECT{0, strip_end, frame_offset, h} : RECT{strip_end, 0, w, frame_offset};
    // Fills the strip beyond the last tab, which is empty when the tabs share the whole extent.
    if (rest.right > rest.left && rest.bottom > rest.top) gdi_fill(dc, rest, 0);
}

SIZE win32_tab_c::client_size() const {
    const uint64_t size = win32_client_size(hwnd);
    // win32_client_size packs the width in the low 32 bits and the height in the high 32.
    return SIZE{LONG(size & 0xFFFFFFFF), LONG(size >> 32)};
}

void win32_tab_c::place_page(win32_wnd_c* page, int32_t width, int32_t height) const {
    if (!page || !page->hwnd) return;
    const RECT r = win32_tab_page_rect(width, height, orientation);
    win32_move(page->hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
