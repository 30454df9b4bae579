// The status bar's texts, bars and layout. Windows only.
#ifdef _WIN32

#include "app/statusbar.h"

#include <gtest/gtest.h>

#include "app/lx.h"
#include "app/status_text.h"
#include "ui/theme.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

std::string status_text_of(const win32_wnd_c& window) {
    char text[WIN32_WINDOW_TEXT_SIZE];
    win32_get_window_text(window.hwnd, text);
    return text;
}

RECT placed(HWND child) {
    RECT r = win32_window_rect(child);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Every text shown lies whole inside its frame: drawn 4 px in, in the
// theme's font, ending before the frame's last pixel.
void expect_texts_fit(const lx_statusbar_c& bar, const char* when) {
    for (const win32_static_c& text : bar.texts) {
        if (!IsWindowVisible(text.hwnd)) continue;
        const std::string shown = status_text_of(text);
        RECT client{};
        GetClientRect(text.hwnd, &client);
        HDC dc = GetDC(text.hwnd);
        HGDIOBJ old = SelectObject(dc, theme_font(0));
        SIZE size{};
        GetTextExtentPoint32A(dc, shown.c_str(), int(shown.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(text.hwnd, dc);
        EXPECT_LE(4 + size.cx, client.right - 1) << when << ": " << shown;
    }
}

TEST(StatusBar, first_texts_layout_and_the_figures_of_a_render) {
    win32_wnd_c parent;
    ASSERT_NE(parent.create_window(test_instance(), nullptr, "status", 1100, 16, OZMSDK_WND_POPUP_PLAIN), nullptr);
    lx_statusbar_c bar;
    ASSERT_TRUE(bar.create(test_instance(), parent.hwnd));
    win32_show(bar.hwnd, 1);  // the main window shows it in its layout
    win32_show(parent.hwnd, 1);

    EXPECT_EQ(status_text_of(bar.texts[0]), "Ready!");
    EXPECT_EQ(status_text_of(bar.texts[1]), LX_LEGAL_LINE);
    EXPECT_EQ(status_text_of(bar.texts[2]), LX_LEGAL_LINE_2);
    EXPECT_EQ(status_text_of(bar.texts[3]), LX_WEB_ADDRESS);
    EXPECT_EQ(status_text_of(bar.texts[4]), LX_APPLICATION_TITLE);
    for (const win32_progress_c& p : bar.progress) EXPECT_EQ(p.range, 100);

    // 4 px in, the texts with 5 px between (at least as wide as these, and
    // wider where the font needs it), the first bar takes the rest, the
    // second 64 px ends 4 px before the edge.
    const int32_t widths[] = {140, 155, 120, 150, 180};
    int32_t x = 4;
    for (int i = 0; i < 5; ++i) {
        RECT r = placed(bar.texts[i].hwnd);
        EXPECT_EQ(r.left, x) << i;
        EXPECT_GE(r.right - r.left, widths[i]) << i;
        x = r.right + 5;
    }
    RECT first = placed(bar.progress[0].hwnd), second = placed(bar.progress[1].hwnd);
    EXPECT_EQ(first.left, x);
    EXPECT_EQ(second.left, first.right + 5);
    EXPECT_EQ(second.right - second.left, 64);
    EXPECT_EQ(second.right, 1100 - 4);

    expect_texts_fit(bar, "first words");
    for (const char* note : {LX_STATUS_LOADING, LX_STATUS_LOAD_FAILED, LX_STATUS_PASS_LIMIT}) {
        bar.show_note(note);
        EXPECT_EQ(status_text_of(bar.texts[0]), note);
        expect_texts_fit(bar, note);
    }

    bar.show_stats({3725000, 15000, 125}, 999999, 140, -3);
    expect_texts_fit(bar, "figures");
    EXPECT_EQ(status_text_of(bar.texts[0]), "Rendertime:  01h 02m 05s");
    EXPECT_EQ(status_text_of(bar.texts[1]), "Passes:  150.0 :: 8.2");
    EXPECT_EQ(status_text_of(bar.texts[2]), "Samples:  1000.00 K");
    EXPECT_EQ(status_text_of(bar.texts[3]), "Efficiency:  1.25");
    EXPECT_EQ(status_text_of(bar.texts[4]), LX_APPLICATION_TITLE);  // the title stays
    // An output not written takes the title's place with its reason, whole,
    // until cleared.
    bar.show_output_failed(true, "the file could not be written (File too large)");
    EXPECT_EQ(status_text_of(bar.texts[4]),
              std::string(LX_STATUS_OUTPUT_FAILED) + ": the file could not be written (File too large)");
    expect_texts_fit(bar, "output failed");
    bar.show_output_failed(false);
    EXPECT_EQ(status_text_of(bar.texts[4]), LX_APPLICATION_TITLE);
    // A close that waits for background work says what a close again does,
    // while the first text shows the work's figure.
    bar.show_note(str_c("%s 100 %%", LX_STATUS_MAKING_FRAME).c_str());
    for (const char* close : {LX_STATUS_CLOSE_CANCELS, LX_STATUS_CLOSE_QUITS}) {
        bar.show_close(close);
        expect_texts_fit(bar, close);
    }
    bar.show_close(LX_APPLICATION_TITLE);
    EXPECT_EQ(bar.progress[0].position, 100);
    EXPECT_EQ(bar.progress[1].position, 0);
    bar.show_stats({0, 0, 0}, 1000000, 30, 60);
    EXPECT_EQ(status_text_of(bar.texts[2]), "Samples:  1.00 M");
    // A day-long render of a thousand passes at a million samples a second.
    bar.show_stats({88 * 3600000 + 58 * 60000 + 58000, 99999, 99999999}, 888888, 0, 0);
    expect_texts_fit(bar, "long render");
    pump_messages(50);
    EXPECT_TRUE(win32_save_window_png(parent.hwnd, "lx_statusbar.png"));
}

// A bar too narrow for its texts leaves out the last ones, never cutting
// one: those shown lie whole between the left edge and the first progress
// bar, which takes the room left beside the second.
TEST(StatusBar, a_narrow_bar_leaves_out_its_last_texts_rather_than_cutting_one) {
    for (int32_t width : {1100, 800, 420, 100}) {
        SCOPED_TRACE(width);
        win32_wnd_c parent;
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "status", width, 16, OZMSDK_WND_POPUP_PLAIN),
                  nullptr);
        lx_statusbar_c bar;
        ASSERT_TRUE(bar.create(test_instance(), parent.hwnd));
        win32_show(bar.hwnd, 1);
        win32_show(parent.hwnd, 1);
        const RECT first = placed(bar.progress[0].hwnd);
        EXPECT_EQ(placed(bar.progress[1].hwnd).right, width - 4);
        int32_t shown = 0;
        int32_t x = 4;
        for (const win32_static_c& text : bar.texts) {
            if (!IsWindowVisible(text.hwnd)) break;
            ++shown;
            const RECT r = placed(text.hwnd);
            EXPECT_EQ(r.left, x);
            x = r.right + 5;
        }
        EXPECT_LE(x, first.left);
        for (int32_t i = shown; i < lx_statusbar_c::TEXT_COUNT; ++i) EXPECT_FALSE(IsWindowVisible(bar.texts[i].hwnd));
        expect_texts_fit(bar, "first words");
        EXPECT_EQ(shown == lx_statusbar_c::TEXT_COUNT, width == 1100);
        EXPECT_EQ(shown > 0, width > 100);
    }
}

}  // namespace

#endif  // _WIN32
