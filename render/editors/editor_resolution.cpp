/*
 * Runs the resolution panel. create lays out a width/height row, a centred lock check box and a
 * grid of preset buttons, binds the row to the value's res_block, takes the value's listener slot
 * and records the starting ratio. Edits reach notify: while unlocked, a change only re-reads the
 * ratio; while locked, a width or height edit is turned by resolution_locked into a size at that
 * ratio and written back. Preset clicks arrive in wm_command, which writes a size capped to the
 * panel's maximums and takes its ratio. write sets both values and refreshes their controls.
 */
#include "render/editors/editor_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "ui/layout_docking.h"
#include "ui/layout_list.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pvalue.h"
#include "ui/wnd_calls.h"

namespace {

// Rounds halves up: 170.67 becomes 171 and 2.5 becomes 3.
int32_t rounded(double v) { return int32_t(std::floor(v + 0.5)); }

constexpr const char* lock_caption = "Lock aspect ratio";

}  // namespace

resolution_size_t resolution_locked(resolution_size_t edited, double ratio, bool width_edited) {
    constexpr int32_t low = EDITOR_RESOLUTION_MIN, max_w = EDITOR_RESOLUTION_MAX_W, max_h = EDITOR_RESOLUTION_MAX_H;
    if (width_edited) {
        int32_t w = std::clamp(edited.width, low, max_w);
        // Example: width 1000 at 4/3 is clamped to 800, and h = rounded(800 / 1.3333) = 600 lies
        // within limits, giving {800, 600}.
        const int32_t h = rounded(w / ratio);
        // Example: at ratio 1/3 and width 300, h is 900 and exceeds 600; w = rounded(900 / 3) =
        // 300 is unchanged, and the height is clamped to 600, giving {300, 600} and letting the
        // ratio give way.
        if (h < low || h > max_h) w = std::clamp(rounded(ratio * h), low, max_w);
        return {w, std::clamp(h, low, max_h)};
    }
    int32_t h = std::clamp(edited.height, low, max_h);
    const int32_t w = rounded(h * ratio);
    // Example: height 300 at ratio 4 needs w 1200 > 800; h = rounded(1200 / 4) = 300 stays and w
    // is clamped to 800, giving {800, 300}. Height 100 at 4/3 is first raised to 128, giving w 171
    // and {171, 128}.
    if (w < low || w > max_w) h = std::clamp(rounded(w / ratio), low, max_h);
    return {std::clamp(w, low, max_w), h};
}

lvx_resolution_c* editor_resolution_c::resolution() const {
    // value is null until take_value has run, and resolution() is then null as well; create,
    // notify and wm_command all return early on that.
    return value ? static_cast<lvx_resolution_c*>(value->custom_data) : nullptr;
}

// The check box itself is read each time, so a BM_SETCHECK sent from outside changes the lock at
// once, with no notification needed.
bool editor_resolution_c::locked() const { return win32_send_message(lock.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void editor_resolution_c::create(void* new_instance, pwindow_t parent) {
    lvx_resolution_c* shown = resolution();
    // Without a value, or when the panel window cannot be made, no controls are created.
    if (!shown || !create_panel(new_instance, parent)) return;
    size_row.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    lock_row.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    preset_grid.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    // From top to bottom: the 17-pixel size row, a 2-pixel gap, the 19-pixel lock row, a 1-pixel
    // gap, and the preset grid taking the rest.
    auto* column = new win32_vlist_c;
    layout_fixed(column, size_row.hwnd, 17);
    layout_fixed(column, nullptr, 2);
    layout_fixed(column, lock_row.hwnd, 19);
    layout_fixed(column, nullptr, 1);
    layout_fill(column, preset_grid.hwnd);
    attach(column);

    width_label.create(instance, size_row.hwnd, "W", WIN32_STATIC_PLAIN);
    width_edit.create(instance, size_row.hwnd, "", 0);
    width_spin.create(instance, size_row.hwnd);
    height_label.create(instance, size_row.hwnd, "H", WIN32_STATIC_PLAIN);
    height_edit.create(instance, size_row.hwnd, "", 0);
    height_spin.create(instance, size_row.hwnd);
    // Ids count within each row window, so the lock's id 123 in lock_row does not clash with
    // width_spin's 123 in size_row.
    win32_set_ctrl_id(width_spin.hwnd, 123);
    win32_set_ctrl_id(width_edit.hwnd, 124);
    win32_set_ctrl_id(height_spin.hwnd, 125);
    win32_set_ctrl_id(height_edit.hwnd, 126);
    auto* size = new win32_hlist_c;
    layout_fixed(size, nullptr, 8);
    layout_fixed(size, width_label.hwnd, 14);
    layout_fixed(size, nullptr, 5);
    // The two edits share the leftover width equally; they and the spinners get the 1-pixel margin
    // above and below.
    layout_fill(size, width_edit.hwnd, 1);
    layout_fixed(size, width_spin.hwnd, 14, 1);
    layout_fixed(size, nullptr, 10);
    layout_fixed(size, height_label.hwnd, 12);
    layout_fixed(size, nullptr, 5);
    layout_fill(size, height_edit.hwnd, 1);
    layout_fixed(size, height_spin.hwnd, 14, 1);
    layout_fixed(size, nullptr, 5);
    size_row.attach(size);
    size_row.pairs.add(win32_pedit_t{width_edit.hwnd, width_spin.hwnd});
    size_row.pairs.add(win32_pedit_t{height_edit.hwnd, height_spin.hwnd});
    bind_row(size_row, shown->res_block);

    lock.create(instance, lock_row.hwnd, lock_caption, WIN32_BUTTON_CHECK);
    win32_set_ctrl_id(lock.hwnd, 123);
    // wParam 1 is BST_CHECKED, so every new panel starts locked.
    win32_send_message(lock.hwnd, BM_SETCHECK, 1, 0);
    auto* centred = new win32_hlist_c;
    layout_fill(centred, nullptr);
    // At least 105 wide, and as wide as the caption needs.
    layout_fixed(centred, lock.hwnd, std::max(105, win32_check_width(lock_caption)));
    layout_fill(centred, nullptr);
    lock_row.attach(centred);

    preset_grid.owner = this;
    auto* grid = new win32_docking_c;
    for (int32_t k = 0; k < EDITOR_RESOLUTION_PRESETS; ++k) {
        char caption[24];
        // Captions come from preset_sizes, so the 1024x768 button shows that size even though
        // pressing it writes 800 x 600.
        std::snprintf(caption, sizeof caption, "%dx%d", preset_sizes[k].width, preset_sizes[k].height);
        presets[k].create(instance, preset_grid.hwnd, caption, WIN32_BUTTON_FRAME);
        win32_set_ctrl_id(presets[k].hwnd, EDITOR_RESOLUTION_FIRST_PRESET_ID + k);
        // Button k takes cell k of the docking layout; least_width sizes the panel for 3 columns
        // of these buttons.
        layout_cell(grid, presets[k].hwnd, k);
    }
    preset_grid.attach(grid);

    listen(shown->listener);
    // keep_ratio reads the value's starting size, so the lock starts from the value's own ratio
    // rather than the 4/3 default of the field.
    keep_ratio();
    for (win32_wnd_c* child : std::initializer_list<win32_wnd_c*>{
             &size_row, &lock_row, &preset_grid, &width_label, &width_edit, &width_spin, &height_label, &height_edit,
             &height_spin, &lock})
        win32_show(child->hwnd, 1);
    for (win32_button_c& preset : presets) win32_show(preset.hwnd, 1);
}

void editor_resolution_c::enable(bool on) {
    for (win32_wnd_c* control : std::initializer_list<win32_wnd_c*>{
             &lock, &width_edit, &height_edit, &width_label, &height_label, &width_spin, &height_spin, &size_row,
             &lock_row, &preset_grid})
        win32_enable(control->hwnd, on);
    // The row and grid windows are disabled along with their controls, and the presets are handled
    // separately because they are an array.
    for (win32_button_c& preset : presets) win32_enable(preset.hwnd, on);
}

// Three columns of preset buttons.
int32_t editor_resolution_c::least_width() const {
    return editor_button_grid_width(presets, EDITOR_RESOLUTION_PRESETS, 3);
}

void editor_resolution_c::keep_ratio() {
    lvx_resolution_c* shown = resolution();
    if (!shown) return;
    // The divisor is at least 1, so a zero height gives a ratio equal to the width instead of a
    // division by zero; 640 x 480 gives 1.3333.
    ratio = double(shown->res_block.get_int(RESOLUTION_WIDTH)) /
            std::max(shown->res_block.get_int(RESOLUTION_HEIGHT), 1);
}

// Written as the controls show it, without telling anyone: the writes do
// not come back as edits.
void editor_resolution_c::write(int32_t width, int32_t height) {
    lvx_resolution_c* shown = resolution();
    shown->res_block.set_int(RESOLUTION_WIDTH, width);
    shown->res_block.refresh_control(RESOLUTION_WIDTH);
    shown->res_block.set_int(RESOLUTION_HEIGHT, height);
    shown->res_block.refresh_control(RESOLUTION_HEIGHT);
}

void editor_resolution_c::wm_command(int32_t, int32_t id) {
    // Ids outside 8 to 13 give k outside 0 to 5 and are ignored, as is any command that arrives
    // before the panel has a value.
    const int32_t k = id - EDITOR_RESOLUTION_FIRST_PRESET_ID;
    if (!resolution() || k < 0 || k >= EDITOR_RESOLUTION_PRESETS) return;
    // 1024x768 becomes min(1024, 800) x min(768, 600) = 800 x 600, and keep_ratio then locks to
    // the capped size; 720x480 gives 1.5.
    write(std::min(preset_sizes[k].width, EDITOR_RESOLUTION_MAX_W),
          std::min(preset_sizes[k].height, EDITOR_RESOLUTION_MAX_H));
    keep_ratio();
}

void editor_resolution_c::notify(pblock_c* block, int32_t id) {
    lvx_resolution_c* shown = resolution();
    // Changes to the value object's other blocks are ignored.
    if (!shown || block != &shown->res_block) return;
    if (!locked()) {
        // While unlocked, every change just re-reads the ratio, so locking later keeps the size
        // last shown: 800 x 200 gives 4.0.
        keep_ratio();
        return;
    }
    // Locked changes to other ids of res_block leave the size alone.
    if (id != RESOLUTION_WIDTH && id != RESOLUTION_HEIGHT) return;
    const resolution_size_t size = resolution_locked(
        {shown->res_block.get_int(RESOLUTION_WIDTH), shown->res_block.get_int(RESOLUTION_HEIGHT)}, ratio,
        id == RESOLUTION_WIDTH);
    write(size.width, size.height);
}
