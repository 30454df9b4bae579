#include "ui/editbox.h"

bool win32_editbox_c::create(HINSTANCE instance, HWND parent, const char* text, int32_t new_flags) {
    flags = new_flags;
    return win32_wnd_c::create(instance, parent, text, OZMSDK_WND_EDIT);
}
