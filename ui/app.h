#pragma once
// The frame a Win32 program of the toolkit is built on: the application
// object (instance, icon, title, command line, module paths, registered
// commands), the application with a main window, and the message loop,
// in which Escape never closes a dialog.

#include <windows.h>

#include <cstdint>

#include "foundation/list.h"
#include "foundation/str.h"
#include "ui/cmd_line.h"
#include "ui/window_enums.h"
#include "ui/wnd.h"

class cmd_ui_c;

class win32_app_c {
public:
    // Reads and splits the command line and the module path; copies the
    // title; installs the binding of parameter blocks to their controls.
    // No main window yet.
    win32_app_c(HINSTANCE instance, const char* title, HICON icon);
    win32_app_c(const win32_app_c&) = delete;
    win32_app_c& operator=(const win32_app_c&) = delete;
    virtual ~win32_app_c();

    // The message loop without a dialog window; returns the quit code.
    virtual int32_t run();
    virtual void set_title(const char* file_path) = 0;
    // How long the start-up splash stays.
    virtual int32_t splash_ms();
    // After the main window exists, before run; empty in the base.
    virtual void on_startup();
    // Ends the process at once.
    virtual void exit(int32_t code);

    // Counted: a command registered twice needs two unregistrations.
    void register_cmd(cmd_ui_c* command);
    void unregister_cmd(cmd_ui_c* command);
    // Every registered command's buttons repaint with its current answers.
    void update_cmd_ui();
    // A message box over the main window captioned with the title.
    int32_t messagebox(const char* text, int32_t style);
    // The same with OK alone and the error icon: something failed.
    int32_t failure_box(const char* text);
    // The same with OK alone and the warning icon: what was asked cannot
    // be done now.
    int32_t refusal_box(const char* text);

    HICON icon;
    str_c title;
    win32_cmd_line_c command_line;
    str_c module_path;       // the executable's full path
    str_c module_directory;  // its drive and directory, ending with a backslash
    HINSTANCE instance;
    win32_wnd_c* main_window = nullptr;  // not owned
    list_c commands;   // cmd_ui_c*, each once
    list_c observers;  // filled and used by the program
};

// An application whose main window is its own window part: a modeless
// dialog whose close box and IDCANCEL end the message loop with code 2.
class win32_app_wnd_c : public win32_app_c, public win32_wnd_c {
public:
    win32_app_wnd_c(HINSTANCE instance, const char* title, HICON icon);

    // The message loop with the main window as the dialog window.
    int32_t run() override;
    // "<title> - <file name of the path>" as the window text.
    void set_title(const char* file_path) override;
    // OZMSDK_DLG_CANCEL quits with 2; other ids are ignored.
    virtual void on_end(int32_t id);
    virtual void quit(int32_t code);

    void wm_command(int32_t code, int32_t id) override;
};

// GetMessage until WM_QUIT, whose code it returns. Escape arrives as key
// code 0, except at a window that asks for it (DLGC_WANTMESSAGE in its
// answer to WM_GETDLGCODE): an open drop-down list. With a dialog window,
// messages go through its dialog navigation first, except those of windows
// titled "ozm" (any case).
int32_t win32_message_loop(HWND dialog);
void win32_post_quit(int32_t code);
void win32_end_dialog(HWND dialog, int32_t result);
// MessageBoxA with the information icon and the buttons of the style;
// returns the pressed button's id.
int32_t win32_messagebox(HWND owner, const char* text, const char* caption, int32_t style);
// MessageBoxA with the error icon and OK alone, for a failure; returns IDOK.
int32_t win32_failure_box(HWND owner, const char* text, const char* caption);
// MessageBoxA with the warning icon and OK alone, for a refusal (a close
// while a render runs); returns IDOK.
int32_t win32_refusal_box(HWND owner, const char* text, const char* caption);
// The process's command line and executable path, whatever their length.
void win32_get_command_line(str_c& out);
void win32_module_file_name(str_c& out);
