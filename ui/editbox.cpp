/*
 * Creates the toolkit edit box and measures how wide a control must be to show a text whole.
 */
#include "ui/editbox.h"

#include <cstdio>
#include <cstring>

#include "ui/gdi.h"
#include "ui/wnd_calls.h"

bool win32_editbox_c::create(HINSTANCE instance, HWND parent, const char* text, int32_t new_flags) {
    flags = new_flags;
    return win32_wnd_c::create(instance, parent, text, OZMSDK_WND_EDIT);
}

int32_t win32_text_room(HWND control, const char* shown) {
    if (!control) return 0;
    char text[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(control, text);
    // A given text replaces the window text, cut to the buffer size.
    if (shown) std::snprintf(text, sizeof text, "%s", shown);
    const auto font = reinterpret_cast<HFONT>(win32_send_message(control, WM_GETFONT, 0, 0));
    // Toolkit controls paint in the theme's font.
    if (!font) return int32_t(gdi_text_extent(text).cx);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const auto margins = uint32_t(win32_send_message(control, EM_GETMARGINS, 0, 0));
    RECT window{}, client{};
    GetWindowRect(control, &window);
    GetClientRect(control, &client);
    // The border is the window width minus the client width, so it covers the frame on both sides.
    // Example: extent 40, margins 2 and 3, window 100 wide with client 96 gives 40 + 2 + 3 + 4 + 1
    // = 50.
    const int32_t border = int32_t(window.right - window.left) - int32_t(client.right);
    return int32_t(size.cx) + int32_t(LOWORD(margins)) + int32_t(HIWORD(margins)) + border + 1;
}
