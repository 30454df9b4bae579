/*
 * The diaphragm panel builds its window tree once in create, binds three rows to the diaphragm's
 * parameter blocks and listens to its listener. Any change reaches notify, which calls draw to
 * repaint the iris picture from the current value. show_value moves the same windows to another
 * diaphragm by taking the new value first and then rebinding and redrawing. Every path reads the
 * diaphragm through diaphragm(), so each one does nothing when the value or its custom data is
 * null.
 */
#include "render/editors/editor_diaphragm.h"

#include <initializer_list>

#include "render/scene/aperture.h"
#include "ui/layout_list.h"
#include "ui/pblock/pvalue.h"
#include "ui/wnd_calls.h"

editor_diaphragm_c::editor_diaphragm_c(pblock_c* holder, pvalue_c* edited) : editor_listening_c(holder, edited) {
    // The image is sized once, at 40 x 37 RGB8, and every draw paints into the same image.
    iris.create(EDITOR_IRIS_WIDTH, EDITOR_IRIS_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
}

lvx_diaphragm_c* editor_diaphragm_c::diaphragm() const {
    // The value's custom_data is taken to be an lvx_diaphragm_c. Without a value the result is
    // null.
    return value ? static_cast<lvx_diaphragm_c*>(value->custom_data) : nullptr;
}

// The iris row: its label, the combo box, and the picture at the right.
int32_t editor_diaphragm_c::least_width() const { return 55 + iris_combo.least_width() + 1 + 42; }

void editor_diaphragm_c::create(void* new_instance, pwindow_t parent) {
    lvx_diaphragm_c* shown = diaphragm();
    // Without a diaphragm or a panel window nothing is created, and later calls find no windows.
    if (!shown || !create_panel(new_instance, parent)) return;
    upper.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    angle_row.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    // The column puts the upper part at 39 pixels, then a 2-pixel gap, and gives the angle row the
    // rest of the height.
    auto* column = new win32_vlist_c;
    layout_fixed(column, upper.hwnd, 39);
    layout_fixed(column, nullptr, 2);
    layout_fill(column, angle_row.hwnd);
    attach(column);

    left.create(instance, upper.hwnd, "", OZMSDK_WND_CHILD);
    iris_view.create(instance, upper.hwnd, WIN32_BITMAP_FRAMED);
    // Across the upper part, the left stack fills the width, followed by a 1-pixel gap and the
    // 42-pixel iris picture.
    auto* across = new win32_hlist_c;
    layout_fill(across, left.hwnd);
    layout_fixed(across, nullptr, 1);
    layout_fixed(across, iris_view.hwnd, 42);
    upper.attach(across);

    fnumber_row.create(instance, left.hwnd, "", OZMSDK_WND_CHILD);
    iris_row.create(instance, left.hwnd, "", OZMSDK_WND_CHILD);
    // The left stack holds the f-number row at 17 pixels, a 2-pixel gap, and the iris row in the
    // rest.
    auto* stack = new win32_vlist_c;
    layout_fixed(stack, fnumber_row.hwnd, 17);
    layout_fixed(stack, nullptr, 2);
    layout_fill(stack, iris_row.hwnd);
    left.attach(stack);

    fnumber_label.create(instance, fnumber_row.hwnd, "F-Number", WIN32_STATIC_PLAIN);
    fnumber_edit.create(instance, fnumber_row.hwnd, "", 0);
    fnumber_spin.create(instance, fnumber_row.hwnd);
    // The spinner takes id 125 and the edit box 126. The angle row below uses the same pair of ids
    // for its slider and edit box.
    win32_set_ctrl_id(fnumber_spin.hwnd, 125);
    win32_set_ctrl_id(fnumber_edit.hwnd, 126);
    auto* fnumber_line = new win32_hlist_c;
    layout_fixed(fnumber_line, fnumber_label.hwnd, 55);
    layout_fixed(fnumber_line, nullptr, 5);
    layout_fill(fnumber_line, fnumber_edit.hwnd, 1);
    layout_fixed(fnumber_line, fnumber_spin.hwnd, 15, 1);
    layout_fixed(fnumber_line, nullptr, 5);
    fnumber_row.attach(fnumber_line);
    // Pairing the edit box with its spinner keeps the two controls on one parameter.
    fnumber_row.pairs.add(win32_pedit_t{fnumber_edit.hwnd, fnumber_spin.hwnd});

    iris_label.create(instance, iris_row.hwnd, "Iris", WIN32_STATIC_PLAIN);
    // The base window's create is called rather than the combo box's own, to make the combo box as
    // a plain child window.
    iris_combo.win32_wnd_c::create(instance, iris_row.hwnd, "", OZMSDK_WND_CHILD);
    win32_set_ctrl_id(iris_combo.hwnd, 125);
    auto* iris_line = new win32_hlist_c;
    layout_fixed(iris_line, iris_label.hwnd, 55);
    layout_fill(iris_line, iris_combo.hwnd);
    iris_row.attach(iris_line);

    angle_label.create(instance, angle_row.hwnd, "Angle", WIN32_STATIC_PLAIN);
    angle_edit.create(instance, angle_row.hwnd, "", 0);
    angle_slider.create(instance, angle_row.hwnd, WIN32_SLIDER_TICKS);
    win32_set_ctrl_id(angle_slider.hwnd, 125);
    win32_set_ctrl_id(angle_edit.hwnd, 126);
    auto* angle_line = new win32_hlist_c;
    layout_fixed(angle_line, angle_label.hwnd, 55);
    layout_fixed(angle_line, nullptr, 5);
    layout_fixed(angle_line, angle_edit.hwnd, 32, 1);
    layout_fill(angle_line, angle_slider.hwnd, 1);
    layout_fixed(angle_line, nullptr, 5);
    angle_row.attach(angle_line);
    angle_row.pairs.add(win32_pedit_t{angle_edit.hwnd, angle_slider.hwnd});

    // The rows are bound before listen and draw, so the first picture shows the bound values.
    bind_row(fnumber_row, shown->fnumber_block);
    bind_row(iris_row, shown->iris_block);
    bind_row(angle_row, shown->angle_block);
    listen(shown->listener);
    draw();
    // Every child is shown only after the layout and the bindings are in place.
    for (win32_wnd_c* child : std::initializer_list<win32_wnd_c*>{
             &upper, &left, &iris_view, &fnumber_row, &iris_row, &angle_row, &fnumber_label, &fnumber_edit,
             &fnumber_spin, &iris_label, &iris_combo, &angle_label, &angle_edit, &angle_slider})
        win32_show(child->hwnd, 1);
}

void editor_diaphragm_c::enable(bool on) {
    // iris_view is not in the list, so the picture stays enabled.
    for (win32_wnd_c* control : std::initializer_list<win32_wnd_c*>{
             &fnumber_row, &iris_row, &angle_row, &fnumber_label, &iris_label, &angle_label, &fnumber_edit,
             &angle_edit, &angle_slider, &fnumber_spin, &iris_combo})
        win32_enable(control->hwnd, on);
}

bool editor_diaphragm_c::show_value(pblock_c* holder, pvalue_c* edited) {
    lvx_diaphragm_c* next = edited ? static_cast<lvx_diaphragm_c*>(edited->custom_data) : nullptr;
    // The panel must already exist and hold a diaphragm, and the new value must carry one.
    // Otherwise nothing changes and the call returns false.
    if (!hwnd || !diaphragm() || !next) return false;
    // take_value comes first, so diaphragm() already returns the next value when the rows are
    // rebound and redrawn.
    take_value(holder, edited);
    rebind_row(fnumber_row, next->fnumber_block);
    rebind_row(iris_row, next->iris_block);
    rebind_row(angle_row, next->angle_block);
    listen(next->listener);
    draw();
    return true;
}

// Any change in any bound block redraws the picture, whatever the block or id.
void editor_diaphragm_c::notify(pblock_c*, int32_t) { draw(); }

void editor_diaphragm_c::draw() {
    lvx_diaphragm_c* shown = diaphragm();
    if (!shown) return;
    // The iris is drawn into the panel's own image, which is then handed to the view.
    draw_iris(*shown, iris, true);
    iris_view.set_image(iris, true);
}
