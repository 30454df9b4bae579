#pragma once
// The modal dialog behind an ozmsdk_win32_dlg_c: an outer panel holding
// the client's inner panel, above a row of Ok and Cancel. The client fills
// the inner panel when the dialog opens and decides which commands end it.

#include "ozmsdk_widgets.h"
#include "ui/dialog.h"

class wrapped_dlg_c : public win32_common_c {
public:
    wrapped_dlg_c(ozmsdk_win32_dlg_c* owner, bool ok, bool cancel);

    int32_t wm_initdialog() override;
    // Ends the dialog with the id when the client's on_enddialog agrees.
    void wm_command(int32_t code, int32_t id) override;

    // The Ok and Cancel buttons as asked, enabled or not.
    void enable_buttons(bool ok, bool cancel, bool enabled);

    ozmsdk_win32_panel_c outer;
    ozmsdk_win32_panel_c inner;
    bool with_ok;
    bool with_cancel;
    ozmsdk_win32_dlg_c* client;
};
