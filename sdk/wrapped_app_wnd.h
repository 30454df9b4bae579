#pragma once
// The toolkit application behind an ozmsdk_app_wnd_c: its main window's
// WM_INITDIALOG and its end-of-command step call the client's on_init and
// on_command; everything else keeps the toolkit's behaviour.

#include "ui/app.h"

class ozmsdk_app_wnd_c;

class wrapped_win32_app_wnd_c : public win32_app_wnd_c {
public:
    wrapped_win32_app_wnd_c(HINSTANCE instance, const char* title, HICON icon, ozmsdk_app_wnd_c* client);

    int32_t wm_initdialog() override;
    void on_end(int32_t id) override;

    ozmsdk_app_wnd_c* client;
};
