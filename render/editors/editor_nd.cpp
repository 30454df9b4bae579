/*
 * Builds the refractive-index row's panel: a left column with the index row, a Fresnel curve strip
 * and the Fresnel row, beside a small reflectance plot. The constructor allocates both images.
 * create lays out the controls, binds the index row to ior_block and the Fresnel row to mod_block,
 * listens to the value and draws once. Any later notification redraws both pictures from the
 * current value.
 */
#include "render/editors/editor_nd.h"

#include <algorithm>
#include <initializer_list>

#include "ui/editbox.h"
#include "ui/layout_list.h"
#include "ui/pblock/pvalue.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

namespace {

// One caption for both the check box and its width measurement, so the layout and least_width
// agree.
constexpr const char* nd_custom_caption = "custom";

// Registers the edit box with its spinner on the row.
void pair_up(win32_pedit_c& row, win32_wnd_c& edit, win32_wnd_c& spinner) {
    row.pairs.add(win32_pedit_t{edit.hwnd, spinner.hwnd});
}

}  // namespace

editor_nd_c::editor_nd_c(pblock_c* holder, pvalue_c* edited) : editor_listening_c(holder, edited) {
    // Both images are allocated once, at fixed sizes, so redraw can render into them before and
    // after the panel exists.
    plot.create(EDITOR_ND_PLOT_WIDTH, EDITOR_ND_PLOT_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
    strip.create(EDITOR_ND_STRIP_WIDTH, EDITOR_ND_STRIP_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
}

// Null when the panel has no value.
lvx_nd_c* editor_nd_c::nd() const { return value ? static_cast<lvx_nd_c*>(value->custom_data) : nullptr; }

void editor_nd_c::create(void* new_instance, pwindow_t parent) {
    lvx_nd_c* shown = nd();
    if (!shown || !create_panel(new_instance, parent)) return;
    rows.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    plot_view.create(instance, hwnd, 0);
    strip_view.create(instance, rows.hwnd, 0);
    auto* across = new win32_hlist_c;
    layout_fill(across, rows.hwnd);
    layout_fixed(across, nullptr, 1);
    layout_fixed(across, plot_view.hwnd, EDITOR_ND_PLOT_WIDTH);
    attach(across);

    index_row.create(instance, rows.hwnd, "", OZMSDK_WND_CHILD);
    index_edit.create(instance, index_row.hwnd, "", 0);
    index_spin.create(instance, index_row.hwnd);
    win32_set_ctrl_id(index_spin.hwnd, 123);
    // Ids 123 to 127 repeat between the rows. Each row is the parent of its own controls, so the
    // ids are unique within each parent.
    win32_set_ctrl_id(index_edit.hwnd, 124);
    auto* index_line = new win32_hlist_c;
    layout_fixed(index_line, nullptr, 5);
    layout_fill(index_line, index_edit.hwnd, 1);
    layout_fixed(index_line, index_spin.hwnd, 15, 1);
    layout_fixed(index_line, nullptr, 5);
    index_row.attach(index_line);
    pair_up(index_row, index_edit, index_spin);
    bind_row(index_row, shown->ior_block);

    fresnel_row.create(instance, rows.hwnd, "", OZMSDK_WND_CHILD);
    custom.create(instance, fresnel_row.hwnd, nd_custom_caption, WIN32_BUTTON_CHECK);
    cutoff_edit.create(instance, fresnel_row.hwnd, "", 0);
    cutoff_spin.create(instance, fresnel_row.hwnd);
    bending_edit.create(instance, fresnel_row.hwnd, "", 0);
    bending_spin.create(instance, fresnel_row.hwnd);
    win32_set_ctrl_id(custom.hwnd, 123);
    win32_set_ctrl_id(cutoff_spin.hwnd, 124);
    win32_set_ctrl_id(cutoff_edit.hwnd, 125);
    win32_set_ctrl_id(bending_spin.hwnd, 126);
    win32_set_ctrl_id(bending_edit.hwnd, 127);
    auto* fresnel_line = new win32_hlist_c;
    layout_fixed(fresnel_line, nullptr, 4);
    // At least 62 wide, and as wide as the caption needs.
    layout_fixed(fresnel_line, custom.hwnd, std::max(62, win32_check_width(nd_custom_caption)));
    layout_fixed(fresnel_line, nullptr, 5);
    layout_fill(fresnel_line, cutoff_edit.hwnd, 1);
    layout_fixed(fresnel_line, cutoff_spin.hwnd, 11, 1);
    layout_fixed(fresnel_line, nullptr, 12);
    layout_fill(fresnel_line, bending_edit.hwnd, 1);
    layout_fixed(fresnel_line, bending_spin.hwnd, 11, 1);
    layout_fixed(fresnel_line, nullptr, 5);
    fresnel_row.attach(fresnel_line);
    pair_up(fresnel_row, cutoff_edit, cutoff_spin);
    pair_up(fresnel_row, bending_edit, bending_spin);
    bind_row(fresnel_row, shown->mod_block);

    auto* down = new win32_vlist_c;
    // Top to bottom: the 17-high index row, a 2 gap, the strip filling what is left, a 2 gap, and
    // the 17-high Fresnel row.
    layout_fixed(down, index_row.hwnd, 17);
    layout_fixed(down, nullptr, 2);
    layout_fill(down, strip_view.hwnd);
    layout_fixed(down, nullptr, 2);
    layout_fixed(down, fresnel_row.hwnd, 17);
    rows.attach(down);

    listen(shown->listener);
    // Draws before the children are shown, so they never show empty images.
    redraw();
    for (win32_wnd_c* child : std::initializer_list<win32_wnd_c*>{
             &rows, &plot_view, &strip_view, &index_row, &index_edit, &index_spin, &fresnel_row, &custom,
             &cutoff_edit, &cutoff_spin, &bending_edit, &bending_spin})
        win32_show(child->hwnd, 1);
}

void editor_nd_c::enable(bool on) {
    // The custom toggle and both pictures are left out, so the toggle keeps its own enabled state.
    for (win32_wnd_c* control : std::initializer_list<win32_wnd_c*>{
             &rows, &index_row, &fresnel_row, &index_edit, &cutoff_edit, &bending_edit, &index_spin, &cutoff_spin,
             &bending_spin})
        win32_enable(control->hwnd, on);
}

// The Fresnel row, its edit boxes showing their values whole, beside the
// plot.
int32_t editor_nd_c::least_width() const {
    // The sum follows the Fresnel line's widths. With text rooms of 30 for each edit and a caption
    // under 62, it is 4 + 62 + 5 + 30 + 11 + 12 + 30 + 11 + 5 = 170, and adding 1 + 44 for the
    // plot gives 215.
    const int32_t row = 4 + std::max(62, win32_check_width(nd_custom_caption)) + 5 + win32_text_room(cutoff_edit.hwnd) +
                        11 + 12 + win32_text_room(bending_edit.hwnd) + 11 + 5;
    return row + 1 + EDITOR_ND_PLOT_WIDTH;
}

// Every notification, whatever block or id, redraws both pictures.
void editor_nd_c::notify(pblock_c*, int32_t) { redraw(); }

void editor_nd_c::redraw() {
    lvx_nd_c* shown = nd();
    if (!shown) return;
    // The plot is drawn over theme colour 13. Both images are filled first and then handed to
    // their views.
    shown->draw_reflectance_plot(plot, rgb8_t{theme_color_r(13), theme_color_g(13), theme_color_b(13)});
    shown->draw_fresnel_strip(strip);
    plot_view.set_image(plot, true);
    strip_view.set_image(strip, true);
}
