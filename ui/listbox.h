#pragma once
// The owner-drawn list: rows of texts in columns, optional row icons and
// check-box columns, a header of titles, selection and hover highlight.
// User actions arrive in the virtual on_* slots (the base does nothing).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "ui/scrollable.h"

enum WIN32_LISTBOX_FLAG : int32_t {
    WIN32_LIST_NO_HEADER = 0x01,     // a line along the top instead of titles
    WIN32_LIST_NO_ICONS = 0x02,
    WIN32_LIST_NO_SELECTION = 0x04,  // clicks never select; colour marks show
    WIN32_LIST_HOVER = 0x08,         // the row under the mouse looks selected
    WIN32_LIST_ALT_BACKGROUND = 0x10,
    WIN32_LIST_FOLLOW_END = 0x20,    // stays scrolled to the last row
    WIN32_LIST_FIXED_FONT = 0x40,
};

constexpr int32_t WIN32_LIST_HEADER_HEIGHT = 20;

struct listbox_column_t {
    int32_t kind;  // 0 text, 1 check box
    int32_t width;
    std::string title;
    int32_t icon;  // drawn in a ticked check cell; -1 for text columns
};

struct listbox_row_t {
    int32_t index;
    int32_t icon;  // -1 for none
    int64_t user_data;
    std::vector<std::string> texts;  // one per column from the first
    uint32_t checks;                 // bit c: check cell of column c ticked
};

// Only the first 32 columns have check bits: check cells further right
// stay empty and clicks on them tick nothing.
constexpr int32_t WIN32_LIST_CHECK_COLUMNS = 32;

// The colour a line's mark asks for (a GDI_TEXT colour flag, 0 for none)
// and how many of its characters are not shown.
struct listbox_line_style_t {
    uint32_t color;
    int32_t skip;
};
listbox_line_style_t listbox_line_style(const char* text);

class win32_listbox_c : public win32_scrollable_c {
public:
    win32_listbox_c() = default;

    using win32_scrollable_c::create;
    bool create(HINSTANCE instance, HWND parent, int32_t new_flags);
    void add_column(const char* title, int32_t width);
    void add_checkbox(const char* title, int32_t width, int32_t icon_index);
    // Widens a text column so that every row's text in it shows whole
    // (beside the row's icon in the first text column); never narrows it.
    void fit_column(int32_t column);
    // A toolkit icon as a 16 x 16 row icon; its index, or -1.
    int32_t add_icon(int32_t icon_id);
    // A 16 x 16 copy of an image as a row icon; its index, or -1.
    int32_t add_image_icon(const img_c& image);
    // Copies one text per column (the first one even without columns).
    listbox_row_t* add(bool redraw, int32_t icon, int64_t user_data, std::initializer_list<const char*> texts);
    void remove_all(bool redraw);
    // An index outside the rows deselects; nothing with WIN32_LIST_NO_SELECTION.
    void select(int32_t index, bool redraw);

    int32_t get_cur_sel() const { return selected ? selected->index : -1; }
    bool is_checked(int32_t row, int32_t column) const;
    int32_t nr() const { return int32_t(rows.size()); }
    int32_t nc() const { return int32_t(columns.size()); }

    // The row under a client point, or -1; column receives the column under
    // it, or -1 right of the last.
    int32_t row_at(POINT point, int32_t& column) const;

    virtual void on_selchanged(listbox_row_t* row);
    virtual void on_click(listbox_row_t* row);
    virtual void on_rclick(listbox_row_t* row);
    virtual void on_dblclk(listbox_row_t* row);

    void paint_content(HDC dc, const RECT& visible) override;
    int32_t content_width() override;
    int32_t content_height() override;
    void content_resized(int32_t, int32_t) override {}
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_lbuttondblclk(int32_t keys, POINT point) override;
    void wm_rbuttondown(int32_t keys, POINT point) override;
    void wm_mousemove(int32_t keys, POINT point) override;
    void wm_mouseleave() override;

    int32_t list_flags = 0;
    std::vector<std::unique_ptr<img_c>> icons;  // RGBA8, 16 x 16
    std::vector<listbox_column_t> columns;
    std::vector<std::unique_ptr<listbox_row_t>> rows;
    int32_t row_height = 18;
    // Where gdi_text_out puts the row texts below a row's top; 0 for
    // row_height - 5.
    int32_t text_y = 0;
    listbox_row_t* hovered = nullptr;
    listbox_row_t* selected = nullptr;

private:
    int32_t header_height() const;
    // Makes the row the selected one; repaints and tells on_selchanged
    // when that changed it.
    void select_row(listbox_row_t* row, bool redraw);
    // The selection step of a click; the selected row, null without selection.
    listbox_row_t* click_select(listbox_row_t* row);
    void draw_icon(HDC dc, int32_t index, int32_t x, int32_t y, bool on_selection) const;
};
