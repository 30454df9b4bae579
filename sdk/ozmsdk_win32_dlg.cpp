/*
 * ozmsdk_win32_dlg_c owns a toolkit dialog, wrapped_dlg_c, created with a pointer back to the
 * handle. The dialog keeps that pointer so it can call the client's overridable on_initdialog and
 * on_enddialog. modal_ex runs the dialog and returns the id it ended with. enable and disable
 * forward to the OK and Cancel buttons. If the dialog could not be made, every call does nothing
 * or returns -1.
 */
#include "ozmsdk_widgets.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_module.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_dlg.h"

ozmsdk_win32_dlg_c::ozmsdk_win32_dlg_c(bool ok, bool cancel) {
    // A throw while constructing leaves internal null, and every later call then sees no dialog.
    internal = sdk_guarded<void*>(nullptr, [&] { return static_cast<win32_wnd_c*>(new wrapped_dlg_c(this, ok, cancel)); });
}

// Deleted through the same win32_wnd_c pointer type it was stored as.
ozmsdk_win32_dlg_c::~ozmsdk_win32_dlg_c() { delete static_cast<win32_wnd_c*>(internal); }

// By default every end request is accepted.
bool ozmsdk_win32_dlg_c::on_enddialog(OZMSDK_DLG_ID) { return true; }

OZMSDK_DLG_ID ozmsdk_win32_dlg_c::modal_ex(HWND parent, const char* title, int width, int height,
                                           OZMSDK_DLG_STYLE style) {
    auto* dialog = static_cast<wrapped_dlg_c*>(sdk_unwrap<win32_wnd_c>(this));
    // -1 when the constructor failed to make a dialog.
    if (!dialog) return OZMSDK_DLG_ID(-1);
    return OZMSDK_DLG_ID(
        sdk_guarded(-1, [&] { return dialog->modal(sdk_instance(), parent, title ? title : "", width, height, style); }));
}

void ozmsdk_win32_dlg_c::enable(bool ok, bool cancel) {
    // The third argument turns the chosen buttons on here and off in disable.
    if (auto* dialog = static_cast<wrapped_dlg_c*>(sdk_unwrap<win32_wnd_c>(this))) dialog->enable_buttons(ok, cancel, true);
}

void ozmsdk_win32_dlg_c::disable(bool ok, bool cancel) {
    if (auto* dialog = static_cast<wrapped_dlg_c*>(sdk_unwrap<win32_wnd_c>(this))) dialog->enable_buttons(ok, cancel, false);
}
