/*
 * Implements the texture-map row's panel and a process-wide registry of the live rows. Each
 * editor_map_c adds itself to the registry when constructed and removes itself when destroyed, so
 * a drag payload's address can be checked against it before anything is read through it. The
 * thumbnail window arms on a left button press, starts a drag on the first move, and passes drops
 * to its row's drop, which copies the source map but keeps the row's kind flags and strength.
 * notify opens the map editor when the resource block changes, and show_submap brings the
 * thumbnail, the stored path and the name button in line with the submap.
 */
#include "render/editors/editor_map.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "render/editors/drop_sources.h"
#include "render/editors/map_editor_dialog.h"
#include "render/editors/media_pool_values.h"
#include "ui/app.h"
#include "ui/editbox.h"
#include "ui/layout_list.h"
#include "ui/pblock/pvalue.h"
#include "ui/wnd_calls.h"

namespace {

// Every map row panel alive, on the GUI thread.
live_set_c<editor_map_c>& live_rows() {
    // A function-local static, so it is built on first use and every caller shares the same set.
    static live_set_c<editor_map_c> rows;
    return rows;
}

}  // namespace

// Only a registered row is returned. Any other address yields null, so callers may pass untrusted
// payload addresses.
editor_map_c* editor_map_live(const void* address) { return live_rows().find(address); }

void editor_map_read_arrived(lvx_submap_c& submap, const char* refused_path, const char* reasons) {
    editor_map_c* first = nullptr;
    // Works on a copy, because showing one row can destroy later rows and change the set while it
    // is being walked.
    const std::vector<editor_map_c*> rows = live_rows().all();
    for (editor_map_c* row : rows) {
        if (!live_rows().find(row)) continue;  // gone with a row shown before it
        const lvx_map_c* shown = row->map();
        // Only rows whose map holds this very submap, and whose panel window exists, are
        // refreshed.
        if (!shown || shown->submap.get() != &submap || !row->hwnd) continue;
        row->show_submap();
        if (!first) first = row;
    }
    // A refusal is shown only when there is a path and at least one row shows the submap. The box
    // is parented on the first such row.
    if (!refused_path || !first) return;
    const str_c text("%s\n\n%s\n%s", MAP_EDITOR_REFUSED, refused_path, reasons);
    win32_failure_box(first->hwnd, text.c_str(), MAP_EDITOR_TITLE);
}

void wnd_map_3_c::wm_lbuttondown(int32_t, POINT) {
    // The armed flag makes a repeated press a no-op. The capture keeps the release and the moves
    // coming even when the cursor leaves the thumbnail.
    if (!row || armed) return;
    armed = true;
    SetCapture(hwnd);
}

void wnd_map_3_c::wm_lbuttonup(int32_t, POINT) {
    if (!row || !armed) return;
    armed = false;
    ReleaseCapture();
}

void wnd_map_3_c::wm_mousemove(int32_t, POINT) {
    if (!row || !armed) return;
    // Disarms and releases the capture before begin_drag, so the drag runs with no capture held by
    // this window.
    armed = false;
    ReleaseCapture();
    const editor_map_c* source = row;
    // The payload is the bytes of the row pointer itself, sizeof a pointer long, and receivers
    // read it back as an address.
    begin_drag(MAP_DRAG_ROW, &source, int32_t(sizeof source));
}

void wnd_map_3_c::on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT) {
    if (!row) return;
    // dropped_address yields null for a payload it refuses. notify_changed still runs, so every
    // drop is reported, taken or not.
    if (const void* address = dropped_address(source, data, size)) row->drop(kind, address);
    row->notify_changed();
    win32_invalidate(hwnd);
}

editor_map_c::editor_map_c(pblock_c* holder, pvalue_c* edited) : editor_listening_c(holder, edited) {
    // The thumbnail image is allocated here, at 16 by 15 RGB8, before any panel exists, so create
    // and show_submap can render into it.
    thumbnail.create(MAP_THUMBNAIL_WIDTH, MAP_THUMBNAIL_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
    live_rows().add(this);
}

// Unregistering here means a destroyed row can no longer be a drop source or receive read
// arrivals.
editor_map_c::~editor_map_c() { live_rows().remove(this); }

lvx_map_c* editor_map_c::map() const { return value ? static_cast<lvx_map_c*>(value->custom_data) : nullptr; }

// Callers reach this only after has_strength, which guarantees map() is non-null.
int32_t editor_map_c::factor_row_width() const {
    // The edit box shows the value or either end of its range.
    int32_t widest = win32_text_room(factor_edit.hwnd);
    if (const pvalue_c* factor = map()->factor_block.value(MAP_FACTOR); factor && factor->has_range()) {
        for (const pdata_c* end : {factor->min.get(), factor->max.get()})
            widest = std::max(widest, win32_text_room(factor_edit.hwnd, end->get_text().c_str()));
    }
    // At least 69, as always: the check box, the edit box and its arrows.
    return std::max(69, 1 + 17 + 6 + widest + 11 + 6);
}

int32_t editor_map_c::least_width() const {
    // The strength row, the name whole and the picture.
    return (has_strength() ? factor_row_width() : 17) + 2 + win32_text_room(name.hwnd) + 1 + 18;
}

// Bit 0 of the map's kind marks a map that has a strength.
bool editor_map_c::has_strength() const { return map() && (map()->kind & 1) != 0; }

void editor_map_c::create(void* new_instance, pwindow_t parent) {
    lvx_map_c* shown = map();
    if (!shown || !create_panel(new_instance, parent)) return;
    const bool strength = has_strength();
    row.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    view.create(instance, hwnd, 0);
    name.create(instance, hwnd, shown->submap->get_display_name().c_str(), 0);
    // Ids 123 to 126 are set on the check box, spinner, edit and name. The test finds the edit and
    // spinner through the row window and the name through the panel.
    win32_set_ctrl_id(name.hwnd, 126);

    active.create(instance, row.hwnd, "", WIN32_BUTTON_CHECK);
    win32_set_ctrl_id(active.hwnd, 123);
    auto* line = new win32_hlist_c;
    layout_fixed(line, nullptr, 1);
    layout_fixed(line, active.hwnd, 17);
    if (strength) {
        factor_edit.create(instance, row.hwnd, "", 0);
        factor_spin.create(instance, row.hwnd);
        win32_set_ctrl_id(factor_edit.hwnd, 125);
        win32_set_ctrl_id(factor_spin.hwnd, 124);
        row.pairs.add(win32_pedit_t{factor_edit.hwnd, factor_spin.hwnd});
        layout_fixed(line, nullptr, 6);
        layout_fill(line, factor_edit.hwnd, 1);
        layout_fixed(line, factor_spin.hwnd, 11, 1);
        layout_fixed(line, nullptr, 6);
    }
    row.attach(line);
    bind_row(row, shown->factor_block);

    auto* across = new win32_hlist_c;
    // The same width least_width counts for the strength row, so the panel's reported minimum
    // matches its layout.
    layout_fixed(across, row.hwnd, strength ? factor_row_width() : 17);
    layout_fixed(across, nullptr, 2);
    layout_fill(across, name.hwnd);
    layout_fixed(across, nullptr, 1);
    layout_fixed(across, view.hwnd, 18);
    attach(across);

    bind_row(*this, shown->resource_block);
    listen(shown->listener);
    shown->render_thumbnail(thumbnail);
    view.set_image(thumbnail, true);
    // row is set only after the thumbnail exists, so the mouse and drop handlers ignore the view
    // until the panel is complete.
    view.row = this;
    view.activate_dnd(true);
    for (win32_wnd_c* child : {static_cast<win32_wnd_c*>(&row), static_cast<win32_wnd_c*>(&view),
                               static_cast<win32_wnd_c*>(&name), static_cast<win32_wnd_c*>(&active)})
        win32_show(child->hwnd, 1);
    // The factor controls exist only for maps with a strength, so they are shown only then.
    if (strength) {
        win32_show(factor_edit.hwnd, 1);
        win32_show(factor_spin.hwnd, 1);
    }
}


void editor_map_c::enable(bool on) {
    win32_enable(active.hwnd, on);
    win32_enable(name.hwnd, on);
    // Without a strength the factor controls were never created. The thumbnail stays enabled
    // either way.
    if (!has_strength()) return;
    win32_enable(factor_spin.hwnd, on);
    win32_enable(factor_edit.hwnd, on);
}

void editor_map_c::notify(pblock_c* changed, int32_t) {
    lvx_map_c* shown = map();
    if (!shown) return;
    // Changes of any block other than resource_block, such as the strength or toggle, are only
    // reported.
    if (changed != &shown->resource_block) {
        notify_changed();
        return;
    }
    // The name's press runs the map editor, which reports the edits made
    // in it; the press and the closing change nothing but a map accepted
    // while it was off, which is switched on.
    map_editor_dialog_c dialog(shown);
    const bool accepted = dialog.modal(instance, hwnd, MAP_EDITOR_TITLE, MAP_EDITOR_WIDTH, MAP_EDITOR_HEIGHT,
                                       OZMSDK_DLG_STYLE_FIXED) == 1;
    // Read before the toggle is set. For example, accepted while MAP_ACTIVE is 0 sets it to 1 and
    // reports through notify_changed, while accepted with it already 1, or a cancel, reports
    // through the value's listener.
    const bool switched_on = accepted && shown->factor_block.get_int(MAP_ACTIVE) == 0;
    if (accepted) {
        shown->factor_block.set_int(MAP_ACTIVE, 1);
        shown->factor_block.refresh_control(MAP_ACTIVE);
    }
    // Runs whether the dialog was accepted or not, since edits are made in the editor as it runs.
    show_submap();
    if (switched_on)
        notify_changed();
    else if (value)
        value->notify_listener(block);
}

void editor_map_c::drop(int32_t kind, const void* address) {
    lvx_map_c* own = map();
    const lvx_map_c* source = nullptr;
    if (kind == MAP_DRAG_ROW) {
        const editor_map_c* other = editor_map_live(address);
        // Dropping a row onto itself leaves source null, so nothing is copied.
        if (other && other != this) source = other->map();
    } else if (kind == MAP_DRAG_VALUE) {
        // Addresses are only compared with each live row's map pointer, never dereferenced. If
        // none matches, the media pool is asked the same way.
        for (const editor_map_c* other : live_rows().all())
            if (other->map() == address) source = other->map();
        if (!source) source = media_pool_map_live(address);
    }
    if (!own || !source || source == own) return;
    // The row's kind flags and strength are saved before copy_from and written back after it, so
    // only the submap and the rest of the map come from the source.
    const int32_t flags = own->kind;
    const float factor = own->factor();
    own->copy_from(*source);
    own->kind = flags;
    own->factor_block.set_float(MAP_FACTOR, factor);
    own->factor_block.refresh_control(MAP_FACTOR);
    show_submap();
}

void editor_map_c::show_submap() {
    lvx_map_c* shown = map();
    // map() is not checked here. Every caller reaches this with a map shown.
    shown->render_thumbnail(thumbnail);
    view.set_image(thumbnail, true);
    const str_c display = shown->submap->get_display_name();
    str_c stored("%s", display.c_str());
    // Only the stored path has its double quotes replaced by underscores. The name button keeps
    // the display name as it is, so Say "cheese" is stored as Say _cheese_.
    if (char* text = stored.data()) std::replace(text, text + std::strlen(text), '"', '_');
    shown->resource_block.set_text(MAP_PATH, stored.c_str());
    shown->resource_block.refresh_control(MAP_PATH);
    win32_set_window_text(name.hwnd, display.c_str());
    win32_invalidate(name.hwnd);
}
