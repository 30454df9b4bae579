#pragma once
// The log view: one column of lines without selection, coloured by their
// marks ("error:", "[G]" ...), kept scrolled to the last line.

#include "ui/listbox.h"

class win32_output_c : public win32_listbox_c {
public:
    win32_output_c();

    using win32_listbox_c::create;
    bool create(HINSTANCE instance, HWND parent);
    // An empty text adds nothing.
    void append(const char* text);
    void reset();
};
