#pragma once
// The log view: one column of lines without selection, coloured by their
// marks ("error:", "[G]" ...), kept scrolled to the last line. Rows are as
// tall as the fixed font with its descenders (underscores show), and the
// column as wide as the widest line, so the horizontal bar reaches the end
// of every line.

#include "ui/listbox.h"

class win32_output_c : public win32_listbox_c {
public:
    win32_output_c();

    using win32_listbox_c::create;
    // Rows sized to the theme's fixed font, which must exist by then.
    bool create(HINSTANCE instance, HWND parent);
    // An empty text adds nothing.
    void append(const char* text);
    void reset();
};
