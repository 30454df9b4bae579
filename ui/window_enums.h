#pragma once
// The kinds of windows and dialogs the toolkit makes and the ids dialogs
// end with. They cross the engine library's boundary, so this header holds
// the enums alone.

#include <cstdint>

// Styles of win32_wnd_c::create and win32_wnd_c::create_window.
enum OZMSDK_WND_STYLE : int32_t {
    OZMSDK_WND_CHILD = 0,  // also every value not listed
    OZMSDK_WND_EDIT = 1,   // a system edit control: its messages never reach the object, but its end clears hwnd
    OZMSDK_WND_CHILD_BORDER = 2,
    OZMSDK_WND_CHILD_TABSTOP = 3,
    OZMSDK_WND_POPUP_RESIZABLE = 4,  // caption, system menu, minimise and maximise boxes
    OZMSDK_WND_POPUP_FIXED = 5,
    OZMSDK_WND_POPUP_PLAIN = 6,
};

// Styles of the in-memory dialog templates.
enum OZMSDK_DLG_STYLE : int32_t {
    OZMSDK_DLG_STYLE_POPUP = 0,
    OZMSDK_DLG_STYLE_RESIZABLE = 1,  // also every value not listed
    OZMSDK_DLG_STYLE_FIXED = 2,
    OZMSDK_DLG_STYLE_CAPTION = 3,
};

// The button that closed a dialog or message box; other command ids pass
// through unchanged.
enum OZMSDK_DLG_ID : int32_t {
    OZMSDK_DLG_OK = 1,
    OZMSDK_DLG_CANCEL = 2,
    OZMSDK_DLG_YES = 6,
    OZMSDK_DLG_NO = 7,
};

// The buttons of a message box; any other value shows OK alone.
enum OZMSDK_MSB_STYLE : int32_t {
    OZMSDK_MSB_OK = 0,
    OZMSDK_MSB_OKCANCEL = 1,
    OZMSDK_MSB_YESNO = 2,
    OZMSDK_MSB_YESNOCANCEL = 3,
};
