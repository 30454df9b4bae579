/*
 * Builds the dialog's content when it opens. It creates the outer panel in the dialog and the
 * inner panel in the outer one, plus the button strip when Ok or Cancel was asked, and lets the
 * client fill the inner panel. It then lays them out, with a vertical column for the dialog and a
 * horizontal row for the outer panel, and shows them. A command ends the dialog only when the
 * client's on_enddialog returns true.
 */
#include "sdk/wrapped_dlg.h"

#include "sdk/sdk_guard.h"
#include "ui/app.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t margin = 8;
constexpr int32_t button_gap = 16;
constexpr int32_t button_row = 32;
constexpr int32_t end_gap_with_buttons = 16;

// Adds an entry of fixed height or width, chosen by the flag; with a null window it is blank space
// of that size.
void fixed(win32_layout_c& list, HWND window, int32_t flag, int32_t size) {
    list.add(window, flag, 0, flag == WIN32_LAYOUT_FIXED_WIDTH ? size : 0, flag == WIN32_LAYOUT_FIXED_HEIGHT ? size : 0,
             50, 0, 0);
}

void flexible(win32_layout_c& list, HWND window) { list.add(window, 0, 0, 0, 0, 50, 0, 0); }

win32_wnd_c* panel_window_of(ozmsdk_win32_panel_c& panel) { return static_cast<win32_wnd_c*>(panel.get_internal()); }

}  // namespace

wrapped_dlg_c::wrapped_dlg_c(ozmsdk_win32_dlg_c* owner, bool ok, bool cancel)
    : with_ok(ok), with_cancel(cancel), client(owner) {}

int32_t wrapped_dlg_c::wm_initdialog() {
    // Without both panels the rest is skipped; 1 is returned either way.
    if (!outer.create(hwnd) || !inner.create(outer.hwnd())) return 1;
    const bool buttons = with_ok || with_cancel;
    if (buttons && strip.create(instance, hwnd, "", OZMSDK_WND_CHILD)) {
        // The buttons of an earlier opening went with its window.
        delete strip.ok;
        delete strip.cancel;
        strip.ok = strip.cancel = nullptr;
        strip.create_buttons(instance, with_ok ? "Ok" : nullptr, with_cancel ? "Cancel" : nullptr, margin);
    }
    sdk_guarded([this] { client->on_initdialog(&inner); });

    // Fixed heights with buttons: 8 top, 16 gap, 32 strip and 16 bottom, 72 in all around the
    // outer panel; without buttons only 8 and 8.
    auto* column = new win32_vlist_c;
    fixed(*column, nullptr, WIN32_LAYOUT_FIXED_HEIGHT, margin);
    flexible(*column, outer.hwnd());
    if (buttons) {
        fixed(*column, nullptr, WIN32_LAYOUT_FIXED_HEIGHT, button_gap);
        fixed(*column, strip.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, button_row);
    }
    fixed(*column, nullptr, WIN32_LAYOUT_FIXED_HEIGHT, buttons ? end_gap_with_buttons : margin);
    // The inner panel gets an 8-pixel margin left and right inside the outer panel.
    auto* row = new win32_hlist_c;
    fixed(*row, nullptr, WIN32_LAYOUT_FIXED_WIDTH, margin);
    flexible(*row, inner.hwnd());
    fixed(*row, nullptr, WIN32_LAYOUT_FIXED_WIDTH, margin);
    // The row is laid out by the outer panel's window, the column by the dialog itself.
    panel_window_of(outer)->attach(row);
    attach(column);
    win32_show(outer.hwnd(), 1);
    win32_show(inner.hwnd(), 1);
    if (strip.hwnd) win32_show(strip.hwnd, 1);
    return 1;
}

void wrapped_dlg_c::wm_command(int32_t, int32_t id) {
    // A throwing on_enddialog counts as false and leaves the dialog open.
    if (sdk_guarded(false, [this, id] { return client->on_enddialog(OZMSDK_DLG_ID(id)); })) win32_end_dialog(hwnd, id);
}

void wrapped_dlg_c::enable_buttons(bool ok, bool cancel, bool enabled) {
    if (ok && strip.ok) win32_enable(strip.ok->hwnd, enabled);
    if (cancel && strip.cancel) win32_enable(strip.cancel->hwnd, enabled);
}
