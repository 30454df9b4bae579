/*
 * Draws and drives an owner-painted list on a scrollable window: columns are text or checkbox
 * columns, and each row holds texts, an optional 16-pixel icon, user data and check bits. The rows
 * vector owns the rows; selected and hovered point into it. Painting walks the rows from the
 * scroll offsets, while row_at maps mouse points back to a row and column for the click handlers,
 * which toggle checks, select through select_row and then call the on_ hooks. A text may start
 * with a mark that colours it and is either shown or cut off.
 */
#include "ui/listbox.h"

#include <algorithm>
#include <cstring>

#include "ui/gdi.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t icon_size = 16;

// One bit per checkbox column; columns at or past WIN32_LIST_CHECK_COLUMNS never read as checked.
bool check_bit(const listbox_row_t& row, int32_t column) {
    return column >= 0 && column < WIN32_LIST_CHECK_COLUMNS && ((row.checks >> column) & 1);
}

struct mark_t {
    const char* prefix;
    uint32_t color;
    bool shown;
};

// Matched in this order against the start of a text; shown marks stay in the text, the others are
// cut off before it is measured or drawn.
const mark_t marks[] = {
    {"error:", GDI_TEXT_RED, true},     {"warning:", GDI_TEXT_ORANGE, true}, {"[R]", GDI_TEXT_RED, false},
    {"[G]", GDI_TEXT_GREEN, false},     {"[B]", GDI_TEXT_BLUE, false},       {"[O]", GDI_TEXT_ORANGE, false},
    {"[Y]", GDI_TEXT_YELLOW, false},
};

}  // namespace

// Returns the first matching mark's colour and how many leading characters to skip; a text with no
// mark gets colour 0 and skips nothing.
listbox_line_style_t listbox_line_style(const char* text) {
    for (const mark_t& mark : marks) {
        size_t length = std::strlen(mark.prefix);
        if (std::strncmp(text, mark.prefix, length) == 0) return {mark.color, mark.shown ? 0 : int32_t(length)};
    }
    return {0, 0};
}

bool win32_listbox_c::create(HINSTANCE instance, HWND parent, int32_t new_flags) {
    // WIN32_LIST_FOLLOW_END turns on the base window's scrolling to the end.
    list_flags = new_flags;
    int32_t bars = WIN32_SCROLL_H | WIN32_SCROLL_V;
    if (list_flags & WIN32_LIST_FOLLOW_END) bars |= WIN32_SCROLL_TO_END;
    return win32_scrollable_c::create(instance, parent, bars);
}

void win32_listbox_c::add_column(const char* title, int32_t width) {
    columns.push_back({0, width, title ? title : "", -1});
}

void win32_listbox_c::add_checkbox(const char* title, int32_t width, int32_t icon_index) {
    columns.push_back({1, width, title ? title : "", icon_index});
}

void win32_listbox_c::fit_column(int32_t column) {
    if (column < 0 || column >= nc() || columns[size_t(column)].kind != 0) return;
    const uint32_t font = (list_flags & WIN32_LIST_FIXED_FONT) ? uint32_t(GDI_TEXT_FIXED) : 0u;
    bool first_text = true;
    // True only when every earlier column is a checkbox, which makes this the first text column,
    // where paint_content draws the row icon.
    for (int32_t c = 0; c < column; ++c) first_text = first_text && columns[size_t(c)].kind != 0;
    int32_t& width = columns[size_t(column)].width;
    for (const auto& row : rows) {
        if (size_t(column) >= row->texts.size()) continue;
        const char* text = row->texts[size_t(column)].c_str();
        const int32_t indent = first_text && row->icon >= 0 && !(list_flags & WIN32_LIST_NO_ICONS) ? 20 : 0;
        // The paint shortens a text not narrower than the column less the
        // icon and 8 pixels.
        width = std::max(width, int32_t(gdi_text_extent(text + listbox_line_style(text).skip, font).cx) + indent + 9);
    }
    update_scrollbars();
}

int32_t win32_listbox_c::add_icon(int32_t icon_id) {
    auto icon = std::make_unique<img_c>();
    // A failed icon is not stored, so the indices of later icons stay dense and -1 means none.
    if (!icon->create_icon(icon_id)) return -1;
    if (icon->format != OZMSDK_IMG_FORMAT_RGBA8 && !icon->convert(OZMSDK_IMG_FORMAT_RGBA8)) return -1;
    icon->resize(icon_size, icon_size);
    icons.push_back(std::move(icon));
    return int32_t(icons.size()) - 1;
}

int32_t win32_listbox_c::add_image_icon(const img_c& image) {
    auto icon = std::make_unique<img_c>();
    if (!icon->copy(image)) return -1;
    if (icon->format != OZMSDK_IMG_FORMAT_RGBA8 && !icon->convert(OZMSDK_IMG_FORMAT_RGBA8)) return -1;
    icon->resize(icon_size, icon_size);
    icons.push_back(std::move(icon));
    return int32_t(icons.size()) - 1;
}

listbox_row_t* win32_listbox_c::add(bool redraw, int32_t icon, int64_t user_data,
                                    std::initializer_list<const char*> texts) {
    // The first field gets the row count before this row, which is the new row's index.
    auto row = std::make_unique<listbox_row_t>(listbox_row_t{nr(), icon, user_data, {}, 0});
    // Texts are capped at the column count, at least one without columns; extras are dropped and a
    // null becomes empty.
    size_t wanted = std::max<size_t>(1, columns.size());
    for (const char* text : texts) {
        if (row->texts.size() == wanted) break;
        row->texts.emplace_back(text ? text : "");
    }
    rows.push_back(std::move(row));
    // Without redraw, a batch of adds leaves the scrollbars and paint stale until the caller
    // updates them.
    if (redraw) {
        update_scrollbars();
        win32_invalidate(hwnd);
    }
    return rows.back().get();
}

void win32_listbox_c::remove_all(bool redraw) {
    // Cleared before the rows go so neither points at a freed row; on_selchanged is not called
    // here.
    selected = nullptr;
    hovered = nullptr;
    rows.clear();
    if (redraw) {
        update_scrollbars();
        win32_invalidate(hwnd);
    }
}

void win32_listbox_c::select(int32_t index, bool redraw) {
    if (list_flags & WIN32_LIST_NO_SELECTION) return;
    // An index out of range clears the selection.
    select_row(index >= 0 && index < nr() ? rows[size_t(index)].get() : nullptr, redraw);
}

void win32_listbox_c::select_row(listbox_row_t* row, bool redraw) {
    if (row == selected) return;
    selected = row;
    if (redraw && hwnd) win32_invalidate(hwnd);
    // Called only on a real change, with null when the selection was cleared.
    on_selchanged(selected);
}

bool win32_listbox_c::is_checked(int32_t row, int32_t column) const {
    if (row < 0 || row >= nr()) return false;
    return check_bit(*rows[size_t(row)], column);
}

int32_t win32_listbox_c::header_height() const {
    return (list_flags & WIN32_LIST_NO_HEADER) ? 0 : WIN32_LIST_HEADER_HEIGHT;
}

int32_t win32_listbox_c::content_width() {
    int32_t width = 0;
    for (const listbox_column_t& column : columns) width += column.width;
    return width;
}

int32_t win32_listbox_c::content_height() { return nr() * row_height + header_height(); }

int32_t win32_listbox_c::row_at(POINT point, int32_t& column) const {
    column = -1;
    int32_t header = header_height();
    if (point.y - header < 0) return -1;
    // Example: header 20, row height 18, no scroll, y 50 gives (50 - 20) / 18 = row 1.
    int32_t row = (y_offset() + point.y - header) / row_height;
    if (row >= nr()) return -1;
    // Column hit-testing uses stored widths, so a point past the last column's stored edge gives
    // column -1, even where painting stretches that column.
    int32_t right = -x_offset();
    for (size_t c = 0; c < columns.size(); ++c) {
        right += columns[c].width;
        if (right > point.x) {
            column = int32_t(c);
            break;
        }
    }
    return row;
}

void win32_listbox_c::draw_icon(HDC dc, int32_t index, int32_t x, int32_t y, bool on_selection) const {
    if (index < 0 || size_t(index) >= icons.size()) return;
    const img_c& icon = *icons[size_t(index)];
    // Fully transparent pixels take the row background, the selection colour when lit, so the icon
    // blends in; any other alpha is drawn opaque.
    int32_t back = on_selection ? 15 : 8;
    std::vector<uint8_t> pixels(size_t(icon.width) * icon.height * 3);
    for (int32_t i = 0; i < icon.width * icon.height; ++i) {
        // Icons are RGBA8 after add_icon; the output triples go blue, green, red.
        const uint8_t* from = icon.buffer + i * 4;
        uint8_t* to = pixels.data() + i * 3;
        bool clear = from[3] == 0;
        to[0] = clear ? theme_color_b(back) : from[2];
        to[1] = clear ? theme_color_g(back) : from[1];
        to[2] = clear ? theme_color_r(back) : from[0];
    }
    gdi_draw_pixels(dc, pixels.data(), icon.width, icon.height, x, y);
}

void win32_listbox_c::paint_content(HDC dc, const RECT& visible) {
    const int32_t sx = x_offset();
    const int32_t sy = y_offset();
    const int32_t width = visible.right - visible.left;
    const bool enabled = hwnd && IsWindowEnabled(hwnd);
    const int32_t selection_brush = enabled ? 15 : 0;
    const uint32_t selection_text = enabled ? uint32_t(GDI_TEXT_ACCENT) : 0u;
    const uint32_t font = (list_flags & WIN32_LIST_FIXED_FONT) ? uint32_t(GDI_TEXT_FIXED) : 0u;
    const int32_t header = header_height();
    // Without text_y, the text baseline sits 5 pixels above the row's bottom.
    const int32_t text_top = text_y > 0 ? text_y : row_height - 5;
    // The last column reaches the right edge.
    auto column_width = [&](size_t c, int32_t x) {
        int32_t w = columns[c].width;
        // x is the unscrolled start, so width - (x - sx) is the room from the column's left to the
        // right edge: in a 400-wide view a last column at 300 is 100 wide.
        return c + 1 == columns.size() ? std::max(w, width - (x - sx)) : w;
    };

    if (header) {
        // The header scrolls sideways with the content but stays at the top when rows scroll.
        HRGN clip = gdi_clip_rect(dc, 0, 0, width, header);
        img_c plate;
        bool have_plate = plate.load_plate(2);
        int32_t cell = plate.width / 2;
        int32_t x = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            int32_t w = column_width(c, x);
            RECT rect{x - sx, 0, x + w - sx, header};
            if (have_plate) gdi_draw_image_frame(dc, plate, c == 0 ? 0 : cell, 8, cell, rect);
            gdi_text_out(dc, x - sx + 5, 14, columns[c].title.c_str(), GDI_TEXT_BASELINE | font);
            x += columns[c].width;
        }
        gdi_clip_end(dc, clip);
    } else {
        gdi_draw_hline(dc, 0, 0, width, 7);
    }
    gdi_draw_vline(dc, 0, header, visible.bottom, 7);
    // The clip keeps rows off the header and the left line; its top is at least 1 to keep the top
    // line when there is no header.
    HRGN clip = gdi_clip_rect(dc, 1, std::max(header, 1), width, visible.bottom);

    // WIN32_LIST_ALT_BACKGROUND wins over WIN32_LIST_NO_SELECTION.
    int32_t plain_brush = (list_flags & WIN32_LIST_ALT_BACKGROUND) ? 3
                          : (list_flags & WIN32_LIST_NO_SELECTION) ? 4
                                                                   : 5;
    uint32_t plain_text = (list_flags & WIN32_LIST_NO_SELECTION) ? 0u : uint32_t(GDI_TEXT_BLACK);
    int32_t y = header - sy;
    // Rows scrolled above the top are still drawn but clipped; the loop stops at the first row
    // below the visible area.
    for (size_t r = 0; r < rows.size() && y < visible.bottom; ++r, y += row_height) {
        const listbox_row_t& row = *rows[r];
        bool lit = &row == selected || ((list_flags & WIN32_LIST_HOVER) && &row == hovered);
        gdi_fill(dc, RECT{0, y, width, y + row_height}, lit ? selection_brush : plain_brush);
        uint32_t text_flags = (lit ? selection_text : plain_text) | font | GDI_TEXT_BASELINE;
        bool first_text = true;
        int32_t x = 0;
        // A row draws only as many columns as it has texts, checkbox columns included.
        for (size_t c = 0; c < columns.size() && c < row.texts.size(); ++c) {
            int32_t w = column_width(c, x);
            if (columns[c].kind == 1) {
                if (check_bit(row, int32_t(c))) draw_icon(dc, columns[c].icon, x + (w - icon_size) / 2 - sx, y + 1, lit);
            } else {
                int32_t indent = 0;
                if (first_text && row.icon >= 0 && !(list_flags & WIN32_LIST_NO_ICONS)) {
                    draw_icon(dc, row.icon, x - sx + 4, y + 1, lit);
                    indent = 20;
                }
                first_text = false;
                const char* text = row.texts[c].c_str();
                listbox_line_style_t style = listbox_line_style(text);
                // Only a text wider than its column is shortened.
                const char* shown = text + style.skip;
                char fitted[GDI_FIT_TEXT_SIZE];
                // Shortening starts when the text is not narrower than the column less the indent
                // and 8, the same rule fit_column sizes for.
                if (gdi_text_extent(shown, font).cx >= w - indent - 8) {
                    gdi_fit_text(shown, w - indent - 8, fitted, font);
                    shown = fitted;
                }
                gdi_text_out(dc, x - sx + 4 + indent, y + text_top, shown, text_flags | style.color);
            }
            x += columns[c].width;
        }
    }
    // Fills the space below the last row with the plain background.
    for (; y < visible.bottom; y += row_height) gdi_fill(dc, RECT{0, y, width, y + row_height}, plain_brush);

    // Separators follow stored widths and skip the first column's left edge, which the left line
    // already covers.
    int32_t x = -sx;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) gdi_draw_vline(dc, x, 1, visible.bottom, 7);
        x += columns[c].width;
    }
    gdi_clip_end(dc, clip);
}

listbox_row_t* win32_listbox_c::click_select(listbox_row_t* row) {
    // Returns null with WIN32_LIST_NO_SELECTION, so the click hooks then get null.
    if (list_flags & WIN32_LIST_NO_SELECTION) return nullptr;
    select_row(row, true);
    return selected;
}

void win32_listbox_c::wm_lbuttondown(int32_t, POINT point) {
    SetFocus(hwnd);
    int32_t column = -1;
    int32_t r = row_at(point, column);
    if (r < 0) return;
    listbox_row_t* row = rows[size_t(r)].get();
    // The check toggles before selection, even when selection is turned off.
    if (column >= 0 && column < WIN32_LIST_CHECK_COLUMNS && columns[size_t(column)].kind == 1) {
        row->checks ^= 1u << column;
        win32_invalidate(hwnd);
    }
    on_click(click_select(row));
}

void win32_listbox_c::wm_lbuttondblclk(int32_t, POINT point) {
    int32_t column = -1;
    int32_t r = row_at(point, column);
    if (r >= 0) on_dblclk(click_select(rows[size_t(r)].get()));
}

void win32_listbox_c::wm_rbuttondown(int32_t, POINT point) {
    int32_t column = -1;
    int32_t r = row_at(point, column);
    if (r >= 0) on_rclick(click_select(rows[size_t(r)].get()));
}

void win32_listbox_c::wm_mousemove(int32_t, POINT point) {
    if (!(list_flags & WIN32_LIST_HOVER)) return;
    int32_t column = -1;
    int32_t r = row_at(point, column);
    // A point over the header or empty space keeps the last hovered row lit until wm_mouseleave
    // clears it.
    if (r < 0 || rows[size_t(r)].get() == hovered) return;
    hovered = rows[size_t(r)].get();
    win32_invalidate(hwnd);
}

void win32_listbox_c::wm_mouseleave() {
    if (!hovered) return;
    hovered = nullptr;
    win32_invalidate(hwnd);
}

// Empty here; the hooks receive the row a click selected, or null.
void win32_listbox_c::on_selchanged(listbox_row_t*) {}
void win32_listbox_c::on_click(listbox_row_t*) {}
void win32_listbox_c::on_rclick(listbox_row_t*) {}
void win32_listbox_c::on_dblclk(listbox_row_t*) {}
