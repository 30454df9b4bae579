#pragma once
// A single-line, right-aligned system edit control in the theme font. Its
// notifications reach the parent through WM_COMMAND and its colours come
// from the parent's WM_CTLCOLOR* handling.

#include "ui/wnd.h"

class win32_editbox_c : public win32_wnd_c {
public:
    // The flags are kept for the owner; the control does not use them.
    bool create(HINSTANCE instance, HWND parent, const char* text, int32_t new_flags) override;

    int32_t flags = 0;
};

// The width a control needs to show its window text (or the text given)
// whole in its own font (WM_GETFONT, else the theme's): an edit box's
// margins and border included.
int32_t win32_text_room(HWND control, const char* text = nullptr);
