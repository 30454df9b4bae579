/*
 * Draws a scrollable grid of captioned thumbnails and tracks which one the mouse is over, which is
 * selected and whether a press is in progress. add copies an RGB8 picture, optionally frames it
 * black, stamps a drag mark when kind is nonzero, and precomputes a dimmed copy blended toward
 * background colour 1 for inactive or disabled drawing. Columns come from the client width over
 * the cell width, the grid is centred horizontally, items fill rows left to right, and painting
 * covers every cell of the last row plus the margins. A press selects and captures, movement
 * during a press with a nonzero kind starts a drag, and the on_ hooks do nothing here.
 */
#include "ui/thumblist.h"

#include <algorithm>

#include "foundation/vfile.h"
#include "ui/assets.h"
#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

namespace {

// Halves rounding toward negative infinity: 7 gives 3, -7 gives -4 where plain division would give
// -3, so a grid wider than the view shifts left consistently.
int32_t floor_half(int32_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// The draggable mark into the thumbnail's lower-right corner, its last
// pixel 2 pixels in from the edges; mark pixels with a full green byte are
// averaged with the thumbnail, the others replace it.
void stamp_draggable(img_c& thumbnail) {
    vfile_c file;
    // The file reads the embedded mark's bytes in place; owns_buffer is cleared because those
    // bytes are static data.
    file.create("draggable.tga", embedded_draggable.size, const_cast<uint8_t*>(embedded_draggable.data), 0);
    file.owns_buffer = false;
    img_c mark;
    // If the mark fails to load or convert, the thumbnail is left unmarked.
    if (!mark.load_memory(file, 0, -1) || (mark.format != OZMSDK_IMG_FORMAT_RGB8 && !mark.convert(OZMSDK_IMG_FORMAT_RGB8)))
        return;
    mark.swap(0, 2);  // into the thumbnail's drawing order
    // For a 64-pixel-wide thumbnail and a 12-pixel mark, left is 50 and the mark's last column is
    // 61, leaving columns 62 and 63 untouched.
    int32_t left = thumbnail.width - 2 - mark.width;
    int32_t top = thumbnail.height - 2 - mark.height;
    for (int32_t y = 0; y < mark.height; ++y) {
        for (int32_t x = 0; x < mark.width; ++x) {
            int32_t tx = left + x;
            int32_t ty = top + y;
            // Mark pixels outside a thumbnail smaller than the mark are skipped.
            if (tx < 0 || ty < 0 || tx >= thumbnail.width || ty >= thumbnail.height) continue;
            const uint8_t* from = mark.buffer + (size_t(y) * mark.width + x) * 3;
            uint8_t* to = thumbnail.buffer + (size_t(ty) * thumbnail.width + tx) * 3;
            // The middle byte is green in both orders, since the swap exchanged only bytes 0 and
            // 2; a blended byte of 200 over 100 becomes 150.
            bool blend = from[1] == 255;
            for (int32_t c = 0; c < 3; ++c) to[c] = blend ? uint8_t((from[c] + to[c]) / 2) : from[c];
        }
    }
}

void black_frame(img_c& thumbnail) {
    // w and h are the last column and row, so the four edges lie on the outermost pixels.
    int32_t w = thumbnail.width - 1;
    int32_t h = thumbnail.height - 1;
    const int32_t edges[4][4] = {{0, 0, w, 0}, {0, h, w, h}, {0, 0, 0, h}, {w, 0, w, h}};
    for (const auto& edge : edges) thumbnail.fill_rect(edge, &img_black);
}

}  // namespace

int32_t thumblist_columns(int32_t client_width, int32_t cell_width) {
    // Never fewer than one column; a non-positive cell width also gives one. For example, 500 /
    // 130 gives 3.
    return std::max(1, cell_width > 0 ? client_width / cell_width : 1);
}

int32_t thumblist_grid_left(int32_t visible_width, int32_t columns, int32_t cell_width) {
    // Negative when the grid is wider than the visible width.
    return floor_half(visible_width - columns * cell_width);
}

win32_thumblist_c::win32_thumblist_c(int32_t width, int32_t height, int32_t new_spacing)
    : spacing(new_spacing), thumb_width(width), thumb_height(height) {}

bool win32_thumblist_c::create(HINSTANCE instance, HWND parent, int32_t new_flags) {
    thumb_flags = new_flags;
    // WIN32_THUMBS_NO_SCROLLBARS creates the base without bars; otherwise both bars are requested.
    int32_t bars = (thumb_flags & WIN32_THUMBS_NO_SCROLLBARS) ? 0 : WIN32_SCROLL_H | WIN32_SCROLL_V;
    return win32_scrollable_c::create(instance, parent, bars);
}

bool win32_thumblist_c::add(bool redraw, const char* text, const img_c& image, int64_t user_data, int32_t kind,
                            bool active) {
    // Only RGB8 pictures with a buffer are accepted; anything else returns false and leaves the
    // list unchanged.
    if (image.format != OZMSDK_IMG_FORMAT_RGB8 || !image.buffer) return false;
    auto item = std::make_unique<thumblist_item_t>();
    item->text = text ? text : "";
    item->user_data = user_data;
    item->kind = kind;
    item->active = active;
    // A failed copy returns before the push, and the unique_ptr frees the half-built item.
    if (!item->thumbnail.copy(image)) return false;
    // Frame, then mark, then the dimmed copy, so the dimmed picture carries both.
    if (thumb_flags & WIN32_THUMBS_BLACK_FRAME) black_frame(item->thumbnail);
    if (kind != 0) stamp_draggable(item->thumbnail);
    if (!item->dimmed.copy(item->thumbnail)) return false;
    // Listed blue first to match the buffer's byte order, so i % 3 picks the matching channel
    // below.
    const uint8_t back[3] = {theme_color_b(1), theme_color_g(1), theme_color_r(1)};
    int64_t bytes = int64_t(item->dimmed.width) * item->dimmed.height * 3;
    for (int64_t i = 0; i < bytes; ++i)
        item->dimmed.buffer[i] = uint8_t((7 * back[i % 3] + item->dimmed.buffer[i]) / 8);
    items.push_back(std::move(item));
    // With redraw false a caller can add many items and redraw once afterwards.
    if (redraw) {
        update_scrollbars();
        win32_invalidate(hwnd);
    }
    return true;
}

void win32_thumblist_c::remove_all(bool redraw) {
    // hot and selected point into items, so they are cleared before the items are destroyed.
    hot = nullptr;
    selected = nullptr;
    items.clear();
    if (redraw) {
        update_scrollbars();
        win32_invalidate(hwnd);
    }
}

int32_t win32_thumblist_c::columns() const {
    // The low 32 bits of the packed client size are taken as the width.
    return thumblist_columns(int32_t(win32_client_size(hwnd) & 0xFFFFFFFF), cell_width());
}

int32_t win32_thumblist_c::content_width() { return columns() * cell_width(); }

int32_t win32_thumblist_c::content_height() {
    int32_t n = columns();
    // Rounds up to whole rows: 7 items in 3 columns give 3 rows.
    return (int32_t(items.size()) + n - 1) / n * cell_height();
}

// Item k sits at column k % n and row k / n, shifted by the scroll offsets and the centring
// margin; with n = 3, k = 4 is column 1, row 1.
POINT win32_thumblist_c::cell_origin(int32_t k, const RECT& visible) const {
    int32_t n = columns();
    int32_t left = visible.left - x_offset() + thumblist_grid_left(visible.right - visible.left, n, cell_width());
    int32_t top = visible.top - y_offset();
    return POINT{left + k % n * cell_width(), top + k / n * cell_height()};
}

thumblist_item_t* win32_thumblist_c::item_at(POINT point) const {
    int32_t n = columns();
    int32_t cw = cell_width();
    int32_t ch = cell_height();
    // Turns the window point into grid coordinates by undoing the scroll and the centring margin.
    int32_t px = point.x + x_offset() - thumblist_grid_left(visible_width(), n, cw);
    int32_t py = point.y + y_offset();
    for (size_t k = 0; k < items.size(); ++k) {
        int32_t column = int32_t(k) % n;
        int32_t row = int32_t(k) / n;
        // An inactive item stops the search but returns null, so it can never become hot or
        // selected.
        if (px >= column * cw && px <= (column + 1) * cw && py >= row * ch && py <= (row + 1) * ch)
            return items[k]->active ? items[k].get() : nullptr;
    }
    return nullptr;
}

void win32_thumblist_c::paint_item(HDC dc, const thumblist_item_t& item, POINT cell, bool enabled) {
    const int32_t cw = cell_width();
    const int32_t ch = cell_height();
    RECT inner{cell.x, cell.y, cell.x + cw, cell.y + ch};
    bool lively = item.active && enabled;
    // The 2-pixel frame uses colour 13 for a lively item and 2 otherwise; inner then shrinks so
    // the fills below leave the frame alone.
    if (&item == hot || (&item == selected && !(thumb_flags & WIN32_THUMBS_NO_SELECTION_FRAME))) {
        int32_t brush = lively ? 13 : 2;
        gdi_fill(dc, RECT{inner.left, inner.top, inner.right, inner.top + 2}, brush);
        gdi_fill(dc, RECT{inner.left, inner.bottom - 2, inner.right, inner.bottom}, brush);
        gdi_fill(dc, RECT{inner.left, inner.top + 2, inner.left + 2, inner.bottom - 2}, brush);
        gdi_fill(dc, RECT{inner.right - 2, inner.top + 2, inner.right, inner.bottom - 2}, brush);
        InflateRect(&inner, -2, -2);
    }
    // The dimmed copy shows when the item is inactive or the window is disabled.
    const img_c& picture = lively ? item.thumbnail : item.dimmed;
    int32_t x = cell.x + (cw - picture.width) / 2;
    // The picture is centred in the cell and raised 6 pixels to leave room for the caption.
    int32_t y = cell.y + (ch - picture.height) / 2 - ((thumb_flags & WIN32_THUMBS_NO_CAPTIONS) ? 0 : 6);
    int32_t right = x + picture.width;
    int32_t bottom = y + picture.height;
    // Four bands around the picture fill the rest of inner with colour 1, each clamped so it never
    // turns inside out, and the picture itself is drawn over unpainted ground.
    gdi_fill(dc, RECT{inner.left, inner.top, inner.right, std::max<LONG>(inner.top, y)}, 1);
    gdi_fill(dc, RECT{inner.left, std::min<LONG>(inner.bottom, bottom), inner.right, inner.bottom}, 1);
    gdi_fill(dc, RECT{inner.left, y, std::max<LONG>(inner.left, x), bottom}, 1);
    gdi_fill(dc, RECT{std::min<LONG>(inner.right, right), y, inner.right, bottom}, 1);
    gdi_draw_image(dc, picture, x, y);
    if (thumb_flags & WIN32_THUMBS_NO_CAPTIONS) return;
    char fitted[GDI_FIT_TEXT_SIZE];
    // The caption is fitted to the cell width less 8 pixels and drawn centred, embossed when the
    // item is not lively.
    gdi_fit_text(item.text.c_str(), cw - 8, fitted);
    uint32_t flags = GDI_TEXT_CENTER | GDI_TEXT_SMALL | (lively ? 0u : uint32_t(GDI_TEXT_EMBOSSED));
    gdi_text_out(dc, cell.x + cw / 2, cell.y + spacing + thumb_height - 12, fitted, flags);
}

void win32_thumblist_c::paint_content(HDC dc, const RECT& visible) {
    const int32_t n = columns();
    const int32_t cw = cell_width();
    const int32_t ch = cell_height();
    const int32_t rows = (int32_t(items.size()) + n - 1) / n;
    const bool enabled = hwnd && IsWindowEnabled(hwnd);
    // Walks rows x n cells so the empty cells of the last row are filled as well.
    for (int32_t k = 0; k < rows * n; ++k) {
        POINT cell = cell_origin(k, visible);
        if (size_t(k) < items.size())
            paint_item(dc, *items[size_t(k)], cell, enabled);
        else
            gdi_fill(dc, RECT{cell.x, cell.y, cell.x + cw, cell.y + ch}, 1);
    }
    POINT first = cell_origin(0, visible);
    int32_t grid_right = first.x + n * cw;
    int32_t grid_bottom = first.y + rows * ch;
    // Fills the margins left and right of the grid and the area below its last row.
    gdi_fill(dc, RECT{visible.left, visible.top, first.x, visible.bottom}, 1);
    gdi_fill(dc, RECT{grid_right, visible.top, visible.right, visible.bottom}, 1);
    gdi_fill(dc, RECT{first.x, std::max(grid_bottom, int32_t(visible.top)), grid_right, visible.bottom}, 1);
}

void win32_thumblist_c::wm_lbuttondown(int32_t, POINT point) {
    // Focus is taken on every press, even one ignored below.
    SetFocus(hwnd);
    // A second press while the first is still held is ignored.
    if (pressed) return;
    thumblist_item_t* was_hot = hot;
    hot = item_at(point);
    if (hot) {
        // Items with the same data stand for one thing: the first is it.
        thumblist_item_t* first = nullptr;
        for (const auto& item : items) {
            if (item->user_data == hot->user_data) {
                first = item.get();
                break;
            }
        }
        // The selection goes to the first item sharing the pressed item's user_data, and
        // on_selchanged runs only when that changes.
        if (first != selected) {
            selected = first;
            on_selchanged(selected);
            win32_invalidate(hwnd);
        }
        // Capture keeps moves and the release arriving here even outside the window.
        pressed = 1;
        SetCapture(hwnd);
    }
    if (hot != was_hot) win32_invalidate(hwnd);
    // The press point is kept so any later movement can be told from it.
    press = point;
}

void win32_thumblist_c::wm_mousemove(int32_t keys, POINT point) {
    if (pressed) {
        // Any movement at all during a press starts a drag, of the selected item rather than the
        // hot one, carrying the bytes of its user_data.
        if ((point.x != press.x || point.y != press.y) && selected && selected->kind != 0) {
            begin_drag(selected->kind, &selected->user_data, int32_t(sizeof selected->user_data));
            // Ending the press here releases the capture and also runs on_click for the hot item.
            wm_lbuttonup(keys, point);
        }
        return;
    }
    thumblist_item_t* now = item_at(point);
    // Repaints only when the hovered item changes.
    if (now == hot) return;
    hot = now;
    win32_invalidate(hwnd);
}

void win32_thumblist_c::wm_lbuttonup(int32_t, POINT) {
    if (pressed) {
        pressed = 0;
        ReleaseCapture();
        win32_invalidate(hwnd);
    }
    // on_click runs whenever an item is hot at release, whether or not a press was in progress.
    if (hot) on_click(hot);
}

// The double-click and right-button hooks act on the item made hot by the last press or move.
void win32_thumblist_c::wm_lbuttondblclk(int32_t, POINT) {
    if (hot) on_dblclk(hot);
}

void win32_thumblist_c::wm_rbuttondown(int32_t, POINT) {
    if (hot) on_rclick(hot);
}

void win32_thumblist_c::wm_rbuttondblclk(int32_t, POINT) {
    if (hot) on_rdblclk(hot);
}

void win32_thumblist_c::wm_mouseleave() {
    // Leaving the window clears hot but keeps the selection.
    hot = nullptr;
    win32_invalidate(hwnd);
}

// Default hooks do nothing; a subclass overrides the ones it needs.
void win32_thumblist_c::on_selchanged(thumblist_item_t*) {}
void win32_thumblist_c::on_click(thumblist_item_t*) {}
void win32_thumblist_c::on_rclick(thumblist_item_t*) {}
void win32_thumblist_c::on_dblclk(thumblist_item_t*) {}
void win32_thumblist_c::on_rdblclk(thumblist_item_t*) {}
