#include "ui/output.h"

win32_output_c::win32_output_c() {
    add_column("Text", 100);
    row_height = 10;
}

bool win32_output_c::create(HINSTANCE instance, HWND parent) {
    return win32_listbox_c::create(instance, parent,
                                   WIN32_LIST_NO_HEADER | WIN32_LIST_NO_ICONS | WIN32_LIST_NO_SELECTION |
                                       WIN32_LIST_FOLLOW_END | WIN32_LIST_FIXED_FONT);
}

void win32_output_c::append(const char* text) {
    if (!text || !*text) return;
    add(true, -1, 0, {text});
}

void win32_output_c::reset() { remove_all(true); }
