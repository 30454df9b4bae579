/*
 * Builds the OK/Cancel strip of the toolkit's dialogs and routes its presses. The strip makes its
 * buttons when asked, lays them out in a horizontal list and forwards a press as WM_COMMAND to the
 * dialog it serves. That dialog's handler then ends the dialog with the id. win32_common_c records
 * the instance before entering the modal loop, so code run during the dialog's initialisation can
 * create child windows with it.
 */
#include "ui/dialog.h"

#include "ui/app.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t button_width = 80;

// When create fails the button is deleted and null is returned, so callers treat null as no
// button.
win32_button_c* make_button(HINSTANCE instance, HWND parent, const char* text, int32_t id) {
    win32_button_c* button = new win32_button_c;
    if (!button->create(instance, parent, text, 0)) {
        delete button;
        return nullptr;
    }
    win32_set_ctrl_id(button->hwnd, id);
    return button;
}

}  // namespace

win32_okno_c::~win32_okno_c() {
    delete ok;
    delete cancel;
}

void win32_okno_c::create_buttons(HINSTANCE instance, const char* ok_text, const char* cancel_text, int32_t gap) {
    if (ok_text && !ok) ok = make_button(instance, hwnd, ok_text, OZMSDK_DLG_OK);
    if (cancel_text && !cancel) cancel = make_button(instance, hwnd, cancel_text, OZMSDK_DLG_CANCEL);
    win32_hlist_c* row = new win32_hlist_c;
    // The two flexible spacers get equal values and split the leftover width between them: with
    // only Cancel in a 300-pixel strip, the button starts at (300 - 80) / 2 = 110.
    row->add(nullptr, 0, 0, 0, 0, 50, 0, 0);
    if (ok) row->add(ok->hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, button_width, 0, 0, 0, 0);
    if (ok && cancel) row->add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, gap, 0, 0, 0, 0);
    if (cancel) row->add(cancel->hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, button_width, 0, 0, 0, 0);
    row->add(nullptr, 0, 0, 0, 0, 50, 0, 0);
    attach(row);
    if (ok) win32_show(ok->hwnd, 1);
    if (cancel) win32_show(cancel->hwnd, 1);
}

// Only the strip's two ids are forwarded, and only when the strip serves a dialog; the dialog's
// wm_command turns the id into the dialog's result.
void win32_okno_c::wm_command(int32_t, int32_t id) {
    if ((id == OZMSDK_DLG_OK || id == OZMSDK_DLG_CANCEL) && dialog)
        win32_send_message(dialog->hwnd, WM_COMMAND, WPARAM(id), 0);
}

int32_t win32_common_c::modal(HINSTANCE new_instance, HWND parent, const char* title, int32_t width, int32_t height,
                              int32_t style) {
    // Stored before the base modal runs, because the dialog's initialisation runs inside that call
    // and reads instance.
    instance = new_instance;
    return win32_wnd_c::modal(new_instance, parent, title, width, height, style);
}

void win32_common_c::wm_command(int32_t, int32_t id) { win32_end_dialog(hwnd, id); }
