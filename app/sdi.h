#pragma once
// The program's single-document application window and the process-wide
// services around it: integer settings written to the registry, the UI
// theme setting, the process priority, the observer broadcast, and the
// start and stop of COM, OLE and WinSock. Windows only.

#include <cstdint>
#include <memory>

#include "app/document.h"
#include "ui/app.h"

// Told of changes through the application's broadcast.
class win32_observer_c {
public:
    virtual ~win32_observer_c() = default;
    virtual void notify(int32_t code) = 0;
};

class win32_app_sdi_c : public win32_app_wnd_c, public win32_doc_frame_c {
public:
    win32_app_sdi_c(HINSTANCE instance, const char* title, HICON icon);
    // The document goes first, then the window and the application.
    ~win32_app_sdi_c() override;

    // The title, " - ", the path's file name and "*" while the document has
    // unsaved changes; the title alone for null.
    void set_title(const char* path) override;
    // Cancel (2) quits once the document agrees to close; other ids are
    // ignored.
    void on_end(int32_t id) override;

    // Failures with the error icon.
    int32_t doc_message(const char* text, int32_t style) override {
        return style == DOC_MSB_FAILURE ? failure_box(text) : messagebox(text, style);
    }
    bool doc_file_dialog(str_c& out, const char* filter, const char* extension, bool save) override;

    std::unique_ptr<win32_doc_c> document;
    bool foreground = true;  // the priority flag
};

// Writes app_key\values\name as decimal text, the pair of win32_reg_get_int;
// false when the registry refuses.
bool win32_reg_set_int(const char* app_key, const char* name, int32_t value);
// The theme setting: an index outside 0..1 is stored as 1; nothing without
// a key.
void win32_save_theme(const char* app_key, int32_t index);

// The whole process at normal (foreground) or idle priority; stores the flag
// and redraws every command's buttons.
void win32_set_priority(win32_app_sdi_c& app, bool foreground);
// notify(code) of every observer of the application, in list order.
void win32_broadcast(win32_app_c& app, int32_t code);

// COM, OLE and WinSock 2.0 for the GUI thread; the shutdown stops them in
// reverse order.
int32_t win32_com_startup();
void win32_com_shutdown();
