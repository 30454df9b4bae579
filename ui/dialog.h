#pragma once
// The base of the toolkit's dialogs and their OK/Cancel strip. The strip's
// OK ends the dialog with 1, Cancel with 2.

#include "ui/button.h"

class win32_common_c;

class win32_okno_c : public win32_wnd_c {
public:
    explicit win32_okno_c(win32_common_c* served) : dialog(served) {}
    ~win32_okno_c() override;

    // The strip's window must exist. A null text leaves its button out; the
    // buttons (ids 1 and 2, 80 pixels wide, gap apart) are centred.
    void create_buttons(HINSTANCE instance, const char* ok_text, const char* cancel_text, int32_t gap);

    void wm_command(int32_t code, int32_t id) override;

    win32_common_c* dialog;
    win32_button_c* ok = nullptr;      // owned
    win32_button_c* cancel = nullptr;  // owned
};

class win32_common_c : public win32_wnd_c {
public:
    win32_common_c() : strip(this) {}

    int32_t modal(HINSTANCE new_instance, HWND parent, const char* title, int32_t width, int32_t height,
                  int32_t style) override;
    // Ends the dialog with the id.
    void wm_command(int32_t code, int32_t id) override;

    HINSTANCE instance = nullptr;
    win32_okno_c strip;
};
