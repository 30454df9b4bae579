/*
 * The lens panel shows a focal length row bound to the lens block, a table of the fields of view
 * that length gives, and nine preset buttons. Edits in the row reach the block, and the block's
 * listener calls notify to refresh the table. A preset press goes through wm_command, which writes
 * the block, refreshes its control and reports the change. create must run before the other
 * methods can do anything, because each one finds the lens through lens() and returns when it is
 * null.
 */
#include "render/editors/editor_lens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ui/gdi.h"
#include "ui/layout_docking.h"
#include "ui/layout_list.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pvalue.h"
#include "ui/wnd_calls.h"

namespace {

constexpr const char* focal_text = " Focal length";
constexpr const char* mm_text = "mm";

}  // namespace

lens_fov_t lens_fields_of_view(float f) {
    // Half the width, height and diagonal of a 36 x 27 mm frame.
    auto angle = [f](float half) { return 2.0f * std::atan(half / f) * 180.0f / std::numbers::pi_v<float>; };
    // The diagonal half of 22.5 is √(18² + 13.5²).
    return {angle(18.0f), angle(13.5f), angle(22.5f)};
}

lvx_lens_c* editor_lens_c::lens() const { return value ? static_cast<lvx_lens_c*>(value->custom_data) : nullptr; }

void editor_lens_c::create(void* new_instance, pwindow_t parent) {
    lvx_lens_c* shown = lens();
    // Without a lens or a panel window nothing is created.
    if (!shown || !create_panel(new_instance, parent)) return;
    focal_row.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    fov_table.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    preset_grid.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    // The column holds the focal row at 17 pixels, a 5-pixel gap, the 48-pixel table, a 4-pixel
    // gap, and the preset grid in the rest.
    auto* column = new win32_vlist_c;
    layout_fixed(column, focal_row.hwnd, 17);
    layout_fixed(column, nullptr, 5);
    layout_fixed(column, fov_table.hwnd, 48);
    layout_fixed(column, nullptr, 4);
    layout_fill(column, preset_grid.hwnd);
    attach(column);

    focal_label.create(instance, focal_row.hwnd, focal_text, WIN32_STATIC_PLAIN);
    focal_edit.create(instance, focal_row.hwnd, "", 0);
    mm_label.create(instance, focal_row.hwnd, mm_text, WIN32_STATIC_VALUE);
    focal_spin.create(instance, focal_row.hwnd);
    win32_set_ctrl_id(focal_spin.hwnd, 125);
    win32_set_ctrl_id(focal_edit.hwnd, 126);
    auto* focal = new win32_hlist_c;
    // The labels at least 70 and 19 wide, and as wide as their texts: the
    // edit box gives the room.
    layout_fixed(focal, focal_label.hwnd, std::max(70, int32_t(gdi_text_extent(focal_text).cx)));
    layout_fixed(focal, nullptr, 5);
    layout_fill(focal, focal_edit.hwnd, 1);
    layout_fixed(focal, mm_label.hwnd, std::max(19, int32_t(gdi_text_extent(mm_text).cx)));
    layout_fixed(focal, focal_spin.hwnd, 11, 1);
    layout_fixed(focal, nullptr, 5);
    focal_row.attach(focal);
    focal_row.pairs.add(win32_pedit_t{focal_edit.hwnd, focal_spin.hwnd});
    // Only the focal row is bound to the block. The table and the presets are set by this panel's
    // own code.
    bind_row(focal_row, shown->block);

    const char* names[3] = {" H-FOV", " V-FOV (at 4:3)", " D-FOV (at 4:3)"};
    auto* table = new win32_docking_c;
    for (int32_t r = 0; r < 3; ++r) {
        fov_names[r].create(instance, fov_table.hwnd, names[r], WIN32_STATIC_PLAIN);
        // "0 deg " is only the starting text, because update_fov_labels replaces it before the
        // panel is shown.
        fov_values[r].create(instance, fov_table.hwnd, "0 deg ", WIN32_STATIC_PLAIN | WIN32_STATIC_RIGHT);
        layout_cell(table, fov_names[r].hwnd, 3 * r);
        layout_cell(table, fov_values[r].hwnd, 3 * r + 1, 64);
    }
    fov_table.attach(table);

    // The grid's owner is this panel, whose wm_command handles the preset ids.
    preset_grid.owner = this;
    auto* grid = new win32_docking_c;
    for (int32_t k = 0; k < EDITOR_LENS_PRESETS; ++k) {
        char caption[16];
        // Captions read like "18 mm". The longest, "200 mm", fits easily in 16 bytes.
        std::snprintf(caption, sizeof caption, "%d mm", int32_t(preset_lengths[k]));
        presets[k].create(instance, preset_grid.hwnd, caption, WIN32_BUTTON_FRAME);
        // The buttons take ids 8 to 16 in the order of preset_lengths.
        win32_set_ctrl_id(presets[k].hwnd, EDITOR_LENS_FIRST_PRESET_ID + k);
        layout_cell(grid, presets[k].hwnd, k);
    }
    preset_grid.attach(grid);

    listen(shown->listener);
    // The labels are filled from the current lens before any window is shown.
    update_fov_labels();
    for (win32_wnd_c* child : {static_cast<win32_wnd_c*>(&focal_row), static_cast<win32_wnd_c*>(&fov_table),
                               static_cast<win32_wnd_c*>(&preset_grid), static_cast<win32_wnd_c*>(&focal_label),
                               static_cast<win32_wnd_c*>(&focal_edit), static_cast<win32_wnd_c*>(&mm_label),
                               static_cast<win32_wnd_c*>(&focal_spin)})
        win32_show(child->hwnd, 1);
    for (int32_t r = 0; r < 3; ++r) {
        win32_show(fov_names[r].hwnd, 1);
        win32_show(fov_values[r].hwnd, 1);
    }
    for (win32_button_c& preset : presets) win32_show(preset.hwnd, 1);
}

void editor_lens_c::enable(bool on) {
    for (win32_wnd_c* control : {static_cast<win32_wnd_c*>(&focal_row), static_cast<win32_wnd_c*>(&fov_table),
                                 static_cast<win32_wnd_c*>(&preset_grid), static_cast<win32_wnd_c*>(&focal_label),
                                 static_cast<win32_wnd_c*>(&mm_label), static_cast<win32_wnd_c*>(&focal_spin),
                                 static_cast<win32_wnd_c*>(&focal_edit)})
        win32_enable(control->hwnd, on);
    for (win32_button_c& preset : presets) win32_enable(preset.hwnd, on);
    for (int32_t r = 0; r < 3; ++r) {
        win32_enable(fov_names[r].hwnd, on);
        win32_enable(fov_values[r].hwnd, on);
    }
}

// Three columns of preset buttons.
int32_t editor_lens_c::least_width() const { return editor_button_grid_width(presets, EDITOR_LENS_PRESETS, 3); }

bool editor_lens_c::show_value(pblock_c* holder, pvalue_c* edited) {
    lvx_lens_c* next = edited ? static_cast<lvx_lens_c*>(edited->custom_data) : nullptr;
    // The panel must exist and already hold a lens, and the new value must carry one. Otherwise
    // the call returns false.
    if (!hwnd || !lens() || !next) return false;
    // take_value comes first, so lens() returns the new lens for the rebinding and the labels.
    take_value(holder, edited);
    rebind_row(focal_row, next->block);
    listen(next->listener);
    update_fov_labels();
    return true;
}

void editor_lens_c::notify(pblock_c*, int32_t) { update_fov_labels(); }

void editor_lens_c::wm_command(int32_t, int32_t id) {
    lvx_lens_c* shown = lens();
    const int32_t k = id - EDITOR_LENS_FIRST_PRESET_ID;
    // Ids outside the presets are ignored. For example, id 12 gives k = 4, which is 35 mm.
    if (!shown || k < 0 || k >= EDITOR_LENS_PRESETS) return;
    // The preset is written to LENS_DIAMETER, which is the field diameter() reads for the fields
    // of view.
    shown->block.set_float(LENS_DIAMETER, preset_lengths[k]);
    // refresh_control shows the new value in the bound row. notify_changed then tells the block's
    // listeners about it.
    shown->block.refresh_control(LENS_DIAMETER);
    shown->block.notify_changed(LENS_DIAMETER);
    update_fov_labels();
}

void editor_lens_c::update_fov_labels() {
    lvx_lens_c* shown = lens();
    if (!shown) return;
    // At 50 mm the three labels read "39.6 deg ", "30.2 deg " and "48.5 deg ".
    const lens_fov_t fov = lens_fields_of_view(shown->diameter());
    const float degrees[3] = {fov.horizontal, fov.vertical, fov.diagonal};
    for (int32_t r = 0; r < 3; ++r) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f deg ", double(degrees[r]));
        win32_set_window_text(fov_values[r].hwnd, text);
    }
}
