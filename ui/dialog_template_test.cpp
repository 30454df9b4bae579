/*
 * Checks the template byte by byte and the cut of long titles at exactly the buffer size. It also
 * checks the style chosen for each style value, and that the system makes a real dialog from a
 * template with the longest title.
 */
#include "ui/dialog_template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/wnd_testing.h"

namespace {

struct template_t {
    alignas(4) uint8_t bytes[WIN32_DLG_TEMPLATE_SIZE] = {};
};

// memcpy reads a field at any offset without needing it to be aligned.
uint16_t word_at(const uint8_t* bytes, size_t offset) {
    uint16_t word;
    std::memcpy(&word, bytes + offset, 2);
    return word;
}

uint32_t dword_at(const uint8_t* bytes, size_t offset) {
    uint32_t dword;
    std::memcpy(&dword, bytes + offset, 4);
    return dword;
}

// Collects UTF-16 units up to the first zero unit, which is how the template stores its strings.
std::wstring wide_at(const uint8_t* bytes, size_t offset) {
    std::wstring text;
    for (uint16_t c; (c = word_at(bytes, offset)) != 0; offset += 2) text += wchar_t(c);
    return text;
}

TEST(dialog_template, layout_of_the_template) {
    template_t t;
    int32_t used = win32_build_dialog_template(t.bytes, "Ab", 240, 120, OZMSDK_DLG_STYLE_FIXED);
    // The 58 bytes are 22 header bytes, "Ab" with its terminator in 6, the point size in 2, and
    // the 14-character face name with its terminator in 28.
    EXPECT_EQ(used, 58);
    EXPECT_EQ(dword_at(t.bytes, 0), win32_dialog_style(OZMSDK_DLG_STYLE_FIXED));
    EXPECT_EQ(dword_at(t.bytes, 4), DWORD(WS_EX_CONTROLPARENT));
    EXPECT_EQ(word_at(t.bytes, 8), 0) << "no controls";
    EXPECT_EQ(word_at(t.bytes, 10), 0);
    EXPECT_EQ(word_at(t.bytes, 12), 0);
    EXPECT_EQ(word_at(t.bytes, 14), 240);
    EXPECT_EQ(word_at(t.bytes, 16), 120);
    EXPECT_EQ(word_at(t.bytes, 18), 0) << "no menu";
    EXPECT_EQ(word_at(t.bytes, 20), 0) << "the default dialog class";
    EXPECT_EQ(wide_at(t.bytes, 22), L"Ab");
    EXPECT_EQ(word_at(t.bytes, 28), 8) << "point size";
    EXPECT_EQ(wide_at(t.bytes, 30), L"MS Sans Serif");
}

TEST(dialog_template, a_title_of_496_characters_fills_the_1046_bytes_and_longer_ones_are_cut) {
    // 496 characters fill the buffer exactly; 497 and 2000 must both be cut to the same 496
    // characters.
    for (size_t length : {size_t(496), size_t(497), size_t(2000)}) {
        template_t t;
        std::string title(length, 'x');
        EXPECT_EQ(win32_build_dialog_template(t.bytes, title.c_str(), 10, 10, OZMSDK_DLG_STYLE_POPUP),
                  WIN32_DLG_TEMPLATE_SIZE)
            << length;
        EXPECT_EQ(wide_at(t.bytes, 22), std::wstring(496, L'x')) << length;
        // The face name follows the 497 title units and the 2-byte point size, so it starts at 22
        // + 994 + 2 = 1018.
        EXPECT_EQ(wide_at(t.bytes, 22 + 497 * 2 + 2), L"MS Sans Serif") << length;
    }
}

TEST(dialog_template, styles) {
    const DWORD common = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT | DS_CENTER;
    const DWORD resizable = common | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                            DS_MODALFRAME | DS_3DLOOK;
    struct case_t {
        int32_t style;
        DWORD expected;
    };
    // OZMSDK_DLG_STYLE_RESIZABLE, 9 and -1 all fall through to the switch's default.
    for (case_t c : {case_t{OZMSDK_DLG_STYLE_POPUP, common}, case_t{OZMSDK_DLG_STYLE_RESIZABLE, resizable},
                     case_t{OZMSDK_DLG_STYLE_FIXED, common | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK},
                     case_t{OZMSDK_DLG_STYLE_CAPTION, common | WS_CAPTION | DS_MODALFRAME}, case_t{9, resizable},
                     case_t{-1, resizable}})
        EXPECT_EQ(win32_dialog_style(c.style), c.expected) << c.style;
}

TEST(dialog_template, a_dialog_with_the_longest_title_is_made) {
    win32_wnd_c dialog;
    std::string title(496, 'y');
    ASSERT_TRUE(dialog.create_dialog(test_instance(), nullptr, title.c_str(), 80, 40, OZMSDK_DLG_STYLE_FIXED));
    // 600 bytes leave room for the 496-character title and its terminator, so a cut title would
    // show up as a mismatch.
    char text[600] = {};
    GetWindowTextA(dialog.hwnd, text, sizeof text);
    EXPECT_EQ(std::string(text), title);
    dialog.destroy_window();
}

}  // namespace
