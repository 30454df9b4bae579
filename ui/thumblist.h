#pragma once
// A grid of thumbnails with captions: hover and selection frames, dimmed
// inactive items, and OLE drags of an item's 8-byte user data under the
// item's kind. User actions arrive in the virtual on_* slots (the base
// does nothing).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "ui/scrollable.h"

enum WIN32_THUMBLIST_FLAG : int32_t {
    WIN32_THUMBS_NO_SCROLLBARS = 0x01,
    WIN32_THUMBS_NO_SELECTION_FRAME = 0x02,  // only the hot item is framed
    WIN32_THUMBS_NO_CAPTIONS = 0x04,
    WIN32_THUMBS_BLACK_FRAME = 0x08,         // a 1-pixel frame round each thumbnail
};

struct thumblist_item_t {
    std::string text;
    int64_t user_data;
    img_c thumbnail;  // RGB8 in drawing order (blue first)
    img_c dimmed;
    int32_t kind;     // drag kind; 0: not draggable
    bool active;      // inactive items are dimmed and take no mouse
};

// Columns of a grid of cells cell_width wide across the client width.
int32_t thumblist_columns(int32_t client_width, int32_t cell_width);
// Left edge of such a grid centred in the visible width (it overhangs both
// sides equally when wider).
int32_t thumblist_grid_left(int32_t visible_width, int32_t columns, int32_t cell_width);

class win32_thumblist_c : public win32_scrollable_c {
public:
    // Thumbnails of width x height with spacing round them.
    win32_thumblist_c(int32_t width, int32_t height, int32_t spacing);

    using win32_scrollable_c::create;
    bool create(HINSTANCE instance, HWND parent, int32_t new_flags);
    // The image RGB8 in drawing order (blue first), as every view of the
    // toolkit takes it; false, adding nothing, for any other format.
    bool add(bool redraw, const char* text, const img_c& image, int64_t user_data, int32_t kind, bool active);
    void remove_all(bool redraw);
    int64_t get_cur_sel() const { return selected ? selected->user_data : 0; }

    int32_t cell_width() const { return thumb_width + 2 * spacing; }
    int32_t cell_height() const { return thumb_height + 2 * spacing; }
    int32_t columns() const;
    // The top-left corner of item k's cell in client coordinates.
    POINT cell_origin(int32_t k, const RECT& visible) const;
    // The active item whose cell holds the client point, or null.
    thumblist_item_t* item_at(POINT point) const;

    virtual void on_selchanged(thumblist_item_t* item);
    virtual void on_click(thumblist_item_t* item);
    virtual void on_rclick(thumblist_item_t* item);
    virtual void on_dblclk(thumblist_item_t* item);
    virtual void on_rdblclk(thumblist_item_t* item);

    void paint_content(HDC dc, const RECT& visible) override;
    int32_t content_width() override;
    int32_t content_height() override;
    void content_resized(int32_t, int32_t) override {}
    void wm_lbuttondown(int32_t keys, POINT point) override;
    void wm_mousemove(int32_t keys, POINT point) override;
    void wm_lbuttonup(int32_t keys, POINT point) override;
    void wm_lbuttondblclk(int32_t keys, POINT point) override;
    void wm_rbuttondown(int32_t keys, POINT point) override;
    void wm_rbuttondblclk(int32_t keys, POINT point) override;
    void wm_mouseleave() override;

    int32_t thumb_flags = 0;
    int32_t spacing;
    uint8_t pressed = 0;
    std::vector<std::unique_ptr<thumblist_item_t>> items;
    int32_t thumb_width;
    int32_t thumb_height;
    thumblist_item_t* hot = nullptr;
    thumblist_item_t* selected = nullptr;
    POINT press{0, 0};

private:
    void paint_item(HDC dc, const thumblist_item_t& item, POINT cell, bool enabled);
};
