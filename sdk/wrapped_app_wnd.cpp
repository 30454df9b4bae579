/*
 * Routes the application's init-dialog and end-of-command steps to the client, catching its
 * exceptions.
 */
#include "sdk/wrapped_app_wnd.h"

#include "ozmsdk_app_wnd.h"
#include "sdk/sdk_guard.h"

wrapped_win32_app_wnd_c::wrapped_win32_app_wnd_c(HINSTANCE instance, const char* title, HICON icon,
                                                 ozmsdk_app_wnd_c* owner)
    : win32_app_wnd_c(instance, title, icon), client(owner) {}

int32_t wrapped_win32_app_wnd_c::wm_initdialog() {
    // A throwing on_init yields 0; otherwise its result is converted to int32_t.
    return sdk_guarded(0, [this] { return int32_t(client->on_init()); });
}

void wrapped_win32_app_wnd_c::on_end(int32_t id) {
    sdk_guarded([this, id] { client->on_command(id); });
}
