// A panel holding one of each basic and value control and a toolbar, saved into the build
// folder (controls_panel.png) for a person to look at; a few of its pixels
// are checked where the drawing rules fix them.

#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "ui/bitmap_view.h"
#include "ui/combobox.h"
#include "ui/button.h"
#include "ui/cmd_ui.h"
#include "ui/corpbutton.h"
#include "ui/editbox.h"
#include "ui/pedit.h"
#include "ui/progress.h"
#include "ui/scrollbar.h"
#include "ui/slider.h"
#include "ui/spinner.h"
#include "ui/static.h"
#include "ui/theme.h"
#include "ui/toolbar.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A command that always reports itself checked; icon_caption and first use it, so they paint in
// the checked state.
class checked_cmd_c : public cmd_ui_c {
public:
    bool is_checked() override { return true; }
};

// Builds a fixed 460 by 400 popup whose children sit at absolute client coordinates, so the pixel
// checks can map a control's point into the panel. The toolbar spans the bottom 44 pixels of the
// client area.
class controls_panel_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(panel.create_window(test_instance(), nullptr, "Controls", 460, 400, OZMSDK_WND_POPUP_FIXED), nullptr);
        HINSTANCE in = test_instance();
        HWND p = panel.hwnd;
        // No flags: neither plain, value nor framed, unlike the labels after it.
        place(title, title.create(in, p, "Render settings", 0), 10, 8, 440, 20);
        place(label, label.create(in, p, "Samples", WIN32_STATIC_PLAIN), 10, 34, 100, 18);
        place(value, value.create(in, p, "1024", WIN32_STATIC_VALUE), 110, 34, 80, 18);
        // Both RIGHT and CENTER are set; the test checks that the text ends at the right edge.
        place(right, right.create(in, p, "right", WIN32_STATIC_PLAIN | WIN32_STATIC_RIGHT | WIN32_STATIC_CENTER |
                                                      WIN32_STATIC_FRAMED), 200, 34, 110, 18);
        place(alert, alert.create(in, p, "Out of memory", WIN32_STATIC_PLAIN | WIN32_STATIC_ALERT), 320, 34, 130, 18);

        place(push, push.create(in, p, "&Render", 0), 10, 62, 90, 22);
        place(check, check.create(in, p, "Denoise", WIN32_BUTTON_CHECK), 110, 62, 90, 22);
        // Checks "Denoise" so the picture shows a checked box next to the unchecked "Preview".
        SendMessageA(check.hwnd, BM_SETCHECK, 1, 0);
        place(unchecked, unchecked.create(in, p, "Preview", WIN32_BUTTON_CHECK), 200, 62, 90, 22);
        place(disabled, disabled.create(in, p, "Disabled", 0), 300, 62, 90, 22);
        win32_enable(disabled.hwnd, false);

        render.create(160, "Render", nullptr);
        stop.create(161, "Stop", nullptr);
        pause.create(162, "Pause", nullptr);
        open.create(160, "Open", nullptr);
        save.create(161, "Save", nullptr);
        render_again.create(163, "Render", nullptr);
        place(icon_caption, icon_caption.create(in, p, "", WIN32_BUTTON_FLAT), 10, 92, 110, 36);
        // first, second and third are 36 wide at x 130, 166 and 202, so each one's right edge
        // meets the next one's left. The join flags pair up the same way: right, both, left.
        place(first, first.create(in, p, "", WIN32_BUTTON_FLAT | WIN32_BUTTON_NO_CAPTION | WIN32_BUTTON_JOIN_RIGHT), 130, 92, 36, 36);
        place(second, second.create(in, p, "", WIN32_BUTTON_NO_CAPTION | WIN32_BUTTON_JOIN_LEFT |
                                                   WIN32_BUTTON_JOIN_RIGHT), 166, 92, 36, 36);
        place(third, third.create(in, p, "", WIN32_BUTTON_NO_CAPTION | WIN32_BUTTON_JOIN_LEFT), 202, 92, 36, 36);
        place(small_icon, small_icon.create(in, p, "", WIN32_BUTTON_NO_CAPTION | WIN32_BUTTON_FRAME), 250, 100, 24, 24);
        place(logo, logo.create(in, p, "", OZMSDK_WND_CHILD), 350, 94, 100, 36);

        place(progress, progress.create(in, p, 10), 10, 138, 200, 14);
        // Six of ten, which the progress pixel checks below rely on.
        progress.set_pos(6);
        place(slider, slider.create(in, p, WIN32_SLIDER_TICKS | WIN32_SLIDER_CAPTION), 220, 134, 230, 40);
        win32_set_window_text(slider.hwnd, "Exposure");
        // Range 0 to 20 with page 2 and position 7.
        SendMessageA(slider.hwnd, TBM_SETRANGE, 0, MAKELPARAM(0, 20));
        SendMessageA(slider.hwnd, TBM_SETPAGESIZE, 0, 2);
        SendMessageA(slider.hwnd, TBM_SETPOS, 0, 7);

        place(fields, fields.create(in, p, "", OZMSDK_WND_CHILD), 10, 160, 200, 30);
        // edit, spin and edit2 are children of fields, so their coordinates are relative to it and
        // not to the panel.
        place(edit, edit.create(in, fields.hwnd, "1.50000", 0), 10, 6, 60, 18);
        place(spin, spin.create(in, fields.hwnd), 70, 5, 14, 20);
        place(edit2, edit2.create(in, fields.hwnd, "42", 0), 110, 6, 60, 18);
        // The first edit is paired with its spinner; edit2 is paired with itself, with no spinner
        // beside it.
        fields.pairs.add({edit.hwnd, spin.hwnd});
        fields.pairs.add({edit2.hwnd, edit2.hwnd});

        place(horizontal, horizontal.create(in, p, 0), 10, 200, 200, 15);
        horizontal.set_range(1000, 250, false);
        place(vertical, vertical.create(in, p, 1), 220, 180, 15, 140);
        vertical.set_range(1000, 300, true);

        // A 96 by 64 picture: sky over the whole image, then ground from row 40 down.
        img_c picture(96, 64, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        const rgb8_t sky{90, 140, 210}, ground{60, 120, 50};
        picture.fill(&sky);
        const int32_t lower_half[4] = {0, 40, 95, 63};
        picture.fill_rect(lower_half, &ground);
        // The view is 110 by 80, wider and taller than the picture, so its point (100, 70) lies
        // outside the image, in the background.
        place(view, view.create(in, p, WIN32_BITMAP_FRAMED | WIN32_BITMAP_TOP_LEFT), 250, 180, 110, 80);
        view.set_image(picture, true);
        // Only 80 wide, narrower than the picture, on a black background; the test reads black at
        // (40, 5), above the centred image.
        place(centred, centred.create(in, p, WIN32_BITMAP_FRAMED), 370, 180, 80, 80);
        centred.set_bkg_black();
        centred.set_image(picture, true);

        place(combo, combo.create(in, p, "", OZMSDK_WND_CHILD), 10, 230, 150, 22);
        for (const char* text : {"Low", "Medium", "High"}) SendMessageA(combo.hwnd, CB_ADDSTRING, 0, LPARAM(text));
        // Index 1 selects "Medium".
        SendMessageA(combo.hwnd, CB_SETCURSEL, 1, 0);

        ASSERT_TRUE(toolbar.create(in, p, 1));
        uint64_t client = win32_client_size(p);
        // The high 32 bits give the client height and the low 32 bits the width, so the 44-pixel
        // toolbar spans the full width along the bottom. For example, a height of 370 puts it at y
        // 326.
        win32_move(toolbar.hwnd, 0, int32_t(client >> 32) - 44, int32_t(client & 0xFFFFFFFF), 44);
        win32_show(toolbar.hwnd, 1);
        for (cmd_ui_c* c : {&open, &save, &render_again}) toolbar.add(c);
        toolbar.add_separator();
        toolbar.add(&pause);

        // Topmost and shown without taking activation, so the capture sees the panel unobscured;
        // the pump lets paints finish first.
        SetWindowPos(panel.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        pump_messages(200);
    }

    // ASSERT_TRUE here returns from place only: a failed create records the failure and skips the
    // move and show, but SetUp goes on.
    void place(win32_wnd_c& control, bool created, int32_t x, int32_t y, int32_t w, int32_t h) {
        ASSERT_TRUE(created);
        win32_move(control.hwnd, x, y, w, h);
        win32_show(control.hwnd, 1);
    }
    // Maps a control's client point into panel coordinates and reads the shot's pixel there,
    // taking its first three bytes as red, green and blue.
    static COLORREF at(const img_c& shot, HWND panel, HWND control, int32_t x, int32_t y) {
        POINT point{x, y};
        MapWindowPoints(control, panel, &point, 1);
        const uint8_t* pixel = shot.pixel_at(point.x, point.y);
        return RGB(pixel[0], pixel[1], pixel[2]);
    }

    win32_wnd_c panel;
    win32_static_c title, label, value, right, alert;
    win32_button_c push, check, unchecked, disabled;
    checked_cmd_c render;
    cmd_ui_c stop, pause;
    // icon_caption and first share render; second and small_icon share stop; third uses pause.
    win32_button_c icon_caption{nullptr, &render}, first{nullptr, &render}, second{nullptr, &stop},
        third{nullptr, &pause}, small_icon{nullptr, &stop};
    win32_corpbutton_c logo;
    win32_progress_c progress;
    win32_slider_c slider;
    win32_pedit_c fields;
    win32_editbox_c edit, edit2;
    win32_spinner_c spin;
    win32_scrollbar_c horizontal, vertical;
    win32_bitmap_c view, centred;
    win32_combobox_c combo;
    cmd_ui_c open, save, render_again;
    win32_toolbar_c toolbar{40, 40, true};
};

TEST_F(controls_panel_test, picture_of_every_control) {
    img_c shot;
    ASSERT_TRUE(win32_capture_window(panel.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(panel.hwnd, "controls_panel.png"));

    // The framed top-left image starts one pixel inside the frame.
    EXPECT_EQ(at(shot, panel.hwnd, view.hwnd, 1, 1), RGB(90, 140, 210));
    // The frame pixel at (0, 0) shows brush 2, while (1, 1) already shows the sky.
    EXPECT_EQ(at(shot, panel.hwnd, view.hwnd, 0, 0), theme_color(2));
    EXPECT_EQ(at(shot, panel.hwnd, view.hwnd, 100, 70), theme_color(2)) << "background brush 2 around it";
    EXPECT_EQ(at(shot, panel.hwnd, centred.hwnd, 40, 5), theme_color(6)) << "black background";
    // Progress: 6 of 10 of the inner 198 pixels in the accent brush.
    EXPECT_EQ(at(shot, panel.hwnd, progress.hwnd, 1 + 117, 7), theme_color(13));
    EXPECT_EQ(at(shot, panel.hwnd, progress.hwnd, 1 + 120, 7), theme_color(1));
    // The alert label's background.
    EXPECT_EQ(at(shot, panel.hwnd, alert.hwnd, 125, 9), theme_color(14));
    // Right wins over centred: the text ends at the right edge, the left half is bare.
    bool text_near_right = false;
    // The right label is 110 wide: some pixel in columns 90 to 107 must differ from brush 1, while
    // columns 4 to 49 must all be bare.
    for (int32_t x = 90; x < 108; ++x) {
        for (int32_t y = 3; y < 15; ++y) text_near_right |= at(shot, panel.hwnd, right.hwnd, x, y) != theme_color(1);
    }
    EXPECT_TRUE(text_near_right);
    for (int32_t x = 4; x < 50; ++x) {
        for (int32_t y = 3; y < 15; ++y) ASSERT_EQ(at(shot, panel.hwnd, right.hwnd, x, y), theme_color(1)) << x;
    }
    // Joined icon buttons: a divider in theme colour 7 at the left edge of the joined ones.
    EXPECT_EQ(at(shot, panel.hwnd, second.hwnd, 0, 18), theme_color(7));
    EXPECT_EQ(at(shot, panel.hwnd, third.hwnd, 0, 18), theme_color(7));
}

}  // namespace
