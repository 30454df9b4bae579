#pragma once
// The texture-map row's panel: an on/off toggle, the strength for maps
// that have one, a button with the name of the map's kind that opens the
// map editor, and a thumbnail. Dragging the thumbnail onto another map row
// copies the map there; the receiving row keeps its own kind flags and
// strength.
//
// A drag carries addresses inside this process, so a drop is taken only
// from a window of this process and only when the address is that of a
// live map row (kind 165) or of such a row's map (kind 181); anything else
// is refused without reading through the address.

#include <cstdint>

#include "foundation/image/img.h"
#include "render/editors/editor_panel.h"
#include "render/material/map.h"
#include "ui/bitmap_view.h"
#include "ui/button.h"
#include "ui/editbox.h"
#include "ui/spinner.h"

constexpr int32_t MAP_DRAG_ROW = 165;    // payload: the address of an editor_map_c
constexpr int32_t MAP_DRAG_VALUE = 181;  // payload: the address of an lvx_map_c
constexpr int32_t MAP_THUMBNAIL_WIDTH = 16, MAP_THUMBNAIL_HEIGHT = 15;

class editor_map_c;

// The thumbnail: a drag starts with the first movement after the left
// button went down on it; drops onto it go to its row.
class wnd_map_3_c : public win32_bitmap_c {
public:
    void wm_lbuttondown(int32_t keys, POINT position) override;
    void wm_lbuttonup(int32_t keys, POINT position) override;
    void wm_mousemove(int32_t keys, POINT position) override;
    void on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position) override;

    editor_map_c* row = nullptr;  // set when the row's panel is made
    bool armed = false;
};

class editor_map_c : public editor_listening_c {
public:
    editor_map_c(pblock_c* holder, pvalue_c* edited);
    ~editor_map_c() override;

    void create(void* instance, pwindow_t parent) override;
    // Toggle, name and (with a strength) the strength's field.
    void enable(bool on) override;
    int32_t least_width() const override;
    // The name button opens the map editor; every change is reported as a
    // change of the row's value, the editor's edits where they are made.
    void notify(pblock_c* block, int32_t id) override;
    // A dropped payload: the address a drag of the kind carried.
    void drop(int32_t kind, const void* address);

    lvx_map_c* map() const;
    bool has_strength() const;
    // The width of the strength row: its edit box shows each value whole.
    int32_t factor_row_width() const;
    // Thumbnail, "path" and the name button from the current submap.
    void show_submap();

    img_c thumbnail;
    wnd_map_3_c view;
    win32_pedit_c row;
    win32_button_c active;
    win32_button_c name;
    win32_editbox_c factor_edit;
    win32_spinner_c factor_spin;
};

// The live map row at the address, or null; nothing is read through it.
editor_map_c* editor_map_live(const void* address);

// A picked file's read came back to the submap after its map editor closed
// (bitmap_read.h): the rows that show it follow, and a refusal is told over
// the first of them.
void editor_map_read_arrived(lvx_submap_c& submap, const char* refused_path, const char* reasons);
