/*
 * Builds a dialog template with no controls in a fixed-size, 4-byte-aligned stack buffer and hands
 * it to the system's indirect dialog calls. The window object goes in as the init parameter that
 * win32_dlg_proc receives. win32_dialog_style picks the window styles, and
 * win32_build_dialog_template writes the header, then the title, then the font fields. The modal
 * and modeless wrappers differ only in which system call runs the template.
 */
#include "ui/dialog_template.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ui/wnd.h"

namespace {

const wchar_t face_name[] = L"MS Sans Serif";

// DLGTEMPLATE data must start on a 4-byte boundary, and zero filling leaves no stray bytes after
// the written fields.
struct template_buffer_t {
    alignas(4) uint8_t bytes[WIN32_DLG_TEMPLATE_SIZE] = {};
};

// memcpy writes through a byte cursor that need not be aligned for uint16_t, then moves the cursor
// past the field.
void put_word(uint8_t*& at, uint16_t word) {
    std::memcpy(at, &word, 2);
    at += 2;
}

void put_dword(uint8_t*& at, uint32_t dword) {
    std::memcpy(at, &dword, 4);
    at += 4;
}

}  // namespace

DWORD win32_dialog_style(int32_t style) {
    // DS_SETFONT is in every style, which is why the template always ends with a point size and a
    // face name.
    DWORD common = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT | DS_CENTER;
    // Any value other than the three named ones gets the resizable frame, including out-of-range
    // numbers such as 9 or -1.
    switch (style) {
    case OZMSDK_DLG_STYLE_POPUP:
        return common;
    case OZMSDK_DLG_STYLE_FIXED:
        return common | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    case OZMSDK_DLG_STYLE_CAPTION:
        return common | WS_CAPTION | DS_MODALFRAME;
    default:
        return common | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_MODALFRAME |
               DS_3DLOOK;
    }
}

int32_t win32_build_dialog_template(uint8_t* out, const char* title, int32_t width, int32_t height, int32_t style) {
    uint8_t* at = out;
    put_dword(at, win32_dialog_style(style));
    put_dword(at, WS_EX_CONTROLPARENT);
    put_word(at, 0);  // no controls
    put_word(at, 0);  // x
    put_word(at, 0);  // y
    put_word(at, uint16_t(width));
    put_word(at, uint16_t(height));
    put_word(at, 0);  // no menu
    put_word(at, 0);  // the default dialog class

    // Longer titles are cut so the template keeps its fixed size.
    wchar_t wide[WIN32_DLG_TITLE_MAX + 1] = {};
    // mbstowcs stops after WIN32_DLG_TITLE_MAX characters and returns size_t(-1) on an invalid
    // multibyte sequence, which is then taken as an empty title.
    size_t length = std::mbstowcs(wide, title ? title : "", WIN32_DLG_TITLE_MAX);
    if (length == size_t(-1)) length = 0;
    // mbstowcs does not terminate when it stops at the limit, so the terminator is written here;
    // wide has room for it at index 496.
    wide[length] = 0;
    // The terminator is copied too: "Ab" takes 3 characters in bytes 22 to 27, so the point size
    // lands at 28.
    std::memcpy(at, wide, (length + 1) * sizeof(wchar_t));
    at += (length + 1) * sizeof(wchar_t);

    put_word(at, 8);  // point size
    std::memcpy(at, face_name, sizeof face_name);
    at += sizeof face_name;
    // For "Ab" this is 22 + 6 + 2 + 28 = 58 bytes; a 496-character title gives 22 + 994 + 2 + 28 =
    // 1046, the whole buffer.
    return int32_t(at - out);
}

int32_t win32_modal_dialog(win32_wnd_c* object, HINSTANCE instance, HWND parent, const char* title, int32_t width,
                           int32_t height, int32_t style) {
    template_buffer_t buffer;
    win32_build_dialog_template(buffer.bytes, title, width, height, style);
    return int32_t(DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(buffer.bytes), parent,
                                           win32_dlg_proc, reinterpret_cast<LPARAM>(object)));
}

HWND win32_modeless_dialog(win32_wnd_c* object, HINSTANCE instance, HWND parent, const char* title, int32_t width,
                           int32_t height, int32_t style) {
    template_buffer_t buffer;
    win32_build_dialog_template(buffer.bytes, title, width, height, style);
    return CreateDialogIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(buffer.bytes), parent,
                                      win32_dlg_proc, reinterpret_cast<LPARAM>(object));
}
