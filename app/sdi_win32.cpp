/*
 * Builds the window's caption from the document's path and modified state, sends document
 * questions and file dialogs through the window, and quits on Cancel only once the document agrees
 * to close. The free functions write integer settings as decimal strings under the current user's
 * classes key, clamp the theme index, switch the process priority and redraw command buttons. They
 * also walk the observer list and start or stop COM, OLE and WinSock; the shutdown undoes the
 * startup in reverse order, so the two belong together.
 */
#include "app/sdi.h"

#include <objbase.h>
#include <ole2.h>
#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "foundation/path.h"
#include "foundation/socket.h"
#include "ui/wnd_calls.h"

win32_app_sdi_c::win32_app_sdi_c(HINSTANCE app_instance, const char* app_title, HICON app_icon)
    : win32_app_wnd_c(app_instance, app_title, app_icon) {}

win32_app_sdi_c::~win32_app_sdi_c() { document.reset(); }

void win32_app_sdi_c::set_title(const char* path) {
    if (!path) {
        win32_set_window_text(hwnd, title.c_str());
        return;
    }
    const str_c name = path_get_filename(path);
    // Without a document, the caption never gets the "*".
    const bool modified = document && document->is_modified();
    const str_c text("%s - %s%s", title.c_str(), name.c_str(), modified ? "*" : "");
    win32_set_window_text(hwnd, text.c_str());
}

void win32_app_sdi_c::on_end(int32_t id) {
    if (id != OZMSDK_DLG_CANCEL) return;
    // query_close may ask through doc_message. Only when it agrees, or when there is no document,
    // is the quit posted with the same id.
    if (!document || document->query_close()) quit(id);
}

bool win32_app_sdi_c::doc_file_dialog(str_c& out, const char* filter, const char* extension, bool save) {
    return save ? save_file_dialog(out, filter, extension, nullptr) : open_file_dialog(out, filter, extension, nullptr);
}

bool win32_reg_set_int(const char* app_key, const char* name, int32_t value) {
    if (!app_key || !name) return false;
    // The per-user classes, which HKEY_CLASSES_ROOT shows first and an
    // ordinary user may write.
    const std::string key = std::string("Software\\Classes\\") + app_key + "\\values\\" + name;
    // For example, -7 is written as "-7". The size passed includes the terminating null, as REG_SZ
    // expects.
    const str_c text("%d", int(value));
    return RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, text.c_str(),
                           DWORD(std::strlen(text.c_str()) + 1)) == ERROR_SUCCESS;
}

void win32_save_theme(const char* app_key, int32_t index) {
    // For example, 2 and -1 both become 1. The clamp runs even when there is no key.
    if (index < 0 || index > 1) index = 1;
    if (app_key) win32_reg_set_int(app_key, "theme", index);
}

void win32_set_priority(win32_app_sdi_c& app, bool foreground) {
    SetPriorityClass(GetCurrentProcess(), foreground ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
    // The flag changes after the priority class, so update_cmd_ui draws the buttons from the new
    // state.
    app.foreground = foreground;
    app.update_cmd_ui();
}

void win32_broadcast(win32_app_c& app, int32_t code) {
    // Each node's data points at an observer pointer, not at the observer itself.
    for (list_node_t* node = app.observers.first; node; node = node->next)
        (*static_cast<win32_observer_c**>(node->data))->notify(code);
}

int32_t win32_com_startup() {
    CoInitialize(nullptr);
    OleInitialize(nullptr);
    socket_c::start_winsock();
    // The results of the three calls are not checked.
    return 0;
}

void win32_com_shutdown() {
    WSACleanup();
    OleUninitialize();
    CoUninitialize();
}
