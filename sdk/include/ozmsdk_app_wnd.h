#pragma once
// A client program as a toolkit application: one main window (a modeless
// dialog), its message loop, the theme's colours, file dialogs, message
// boxes, a splash window and an about box. The client derives from
// ozmsdk_app_wnd_c, builds its child windows in on_init, handles commands
// in on_command and runs the loop. Everything here belongs to the thread
// that created the main window.

#include <windows.h>

#include "ozmsdk_wrapper.h"
#include "ui/window_enums.h"

class ozmsdk_layout_c;

class OZMSDK_API ozmsdk_app_wnd_c : public ozmsdk_wrapper_c {
public:
    // The title is copied; no window yet.
    ozmsdk_app_wnd_c(HINSTANCE instance, const char* title, HICON icon);
    ozmsdk_app_wnd_c(const ozmsdk_app_wnd_c&) = delete;
    ozmsdk_app_wnd_c& operator=(const ozmsdk_app_wnd_c&) = delete;
    // Deletes the application object and its main window.
    ~ozmsdk_app_wnd_c() override;

    // While the main window is being created; the result answers
    // WM_INITDIALOG (non-zero lets the system focus the first control).
    virtual int on_init() = 0;
    // A command of the main window; OZMSDK_DLG_CANCEL (2) when the user
    // closes it, which stays open until the client calls exit.
    virtual void on_command(int id) = 0;

    // The main window, width x height dialog units, fixed or resizable;
    // on_init runs inside. False when the window could not be made.
    bool create(int width, int height, bool fixed);
    // The message loop; returns the code given to exit.
    int run();
    // Ends run with the code; only from the GUI thread.
    void exit(OZMSDK_DLG_ID code);
    HWND hwnd();
    HINSTANCE hinstance();
    void minimize();
    void maximize();
    // The main window arranges its children by the layout from now on and
    // owns it; the builder is deleted.
    void attach(ozmsdk_layout_c* layout);
    // Every command shown on a toolbar of this application repaints its
    // buttons.
    void update_cmd_ui();
    // A message box over the main window captioned with the title; the
    // button pressed.
    OZMSDK_DLG_ID messagebox(const char* text, OZMSDK_MSB_STYLE style);
    // The system's file dialogs; filter in the double-zero-terminated pair
    // form, all files when null. On OK the path goes into out, which must
    // hold MAX_PATH (260) characters; false on cancel or error.
    bool open_file_dialog(char* out, const char* filter, const char* extension, const char* folder);
    bool save_file_dialog(char* out, const char* filter, const char* extension, const char* folder);
    // The splash: a TGA picture held in memory, shown centred until its
    // time is over or a click; text shows at the top right of a picture
    // 400 pixels high. Returns when it has closed.
    void splash(void* image, int size, const char* text);
    // The about box over the main window: a TGA picture held in memory,
    // five lines and a list of label, value, label, value ... ending with
    // a null pointer. Returns when it has closed.
    void about(void* image, int size, const char* line1, const char* line2, const char* line3, const char* line4,
               const char* line5, const char** pairs, const char* title);

    // The current theme's foreground and background colours.
    static COLORREF rgb_frg();
    static COLORREF rgb_bkg();
};
