#include "render/editors/picker_rgb.h"

#include <gtest/gtest.h>

#include "render/editors/editor_testing.h"
#include "ui/window_capture.h"

namespace {

class picker_rgb_test : public ::testing::Test {
protected:
    void SetUp() override { win32_pblock_binding_install(); }
    // A modeless run of the picker on a colour.
    void open(picker_rgb_c& picker) {
        picker.instance = test_instance();
        ASSERT_TRUE(picker.create_dialog(test_instance(), nullptr, PICKER_RGB_TITLE, PICKER_RGB_WIDTH,
                                         PICKER_RGB_HEIGHT, OZMSDK_DLG_STYLE_FIXED));
    }
    static hsv_t hsv_rows(const picker_rgb_c& picker) {
        return {picker.hsv.get_int(0), picker.hsv.get_int(1), picker.hsv.get_int(2)};
    }
    static void press(win32_wnd_c& window, int32_t x, int32_t y) {
        SendMessageA(window.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }
    static void release(win32_wnd_c& window, int32_t x, int32_t y) {
        SendMessageA(window.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

TEST_F(picker_rgb_test, shows_the_colour_it_is_given_in_every_form) {
    picker_rgb_c picker({0, 0, 255});
    open(picker);
    EXPECT_EQ(hsv_rows(picker), (hsv_t{170, 255, 255}));
    EXPECT_EQ(picker.color(), (rgb_t{0, 0, 255}));
    EXPECT_EQ(picker.swatch.blue, 255);
    EXPECT_EQ(picker.swatch.red, 0);
    EXPECT_EQ(window_text(picker.strip.ok->hwnd), "&Accept");
    EXPECT_EQ(window_text(picker.strip.cancel->hwnd), "&Cancel");
    EXPECT_EQ(int32_t(win32_client_size(picker.wheel.hwnd) & 0xFFFFFFFF), 354);
}

TEST_F(picker_rgb_test, rows_keep_each_other_in_step) {
    picker_rgb_c picker({0, 0, 255});
    open(picker);
    // The user sets a grey through the RGB rows: hue 0, saturation 0.
    for (int32_t i = 0; i < 3; ++i) picker.rgb.set_int(i, 100);
    picker.rgb.notify_changed(2);
    EXPECT_EQ(hsv_rows(picker), (hsv_t{0, 0, 100}));
    EXPECT_EQ(picker.swatch.green, 100);
    // And pure red through the HSV rows.
    picker.hsv.set_int(1, 255);
    picker.hsv.set_int(2, 255);
    picker.hsv.notify_changed(1);
    EXPECT_EQ(picker.color(), (rgb_t{255, 0, 0}));
}

TEST_F(picker_rgb_test, palette_and_wheel_clicks) {
    picker_rgb_c picker({10, 20, 30});
    open(picker);
    press(picker.palette, 30, 3);  // the top margin: row 0 of column 1
    EXPECT_EQ(picker.color(), (rgb_t{128, 8, 8}));

    // In the square: saturation and value from the point; the drag holds
    // the mouse until the release.
    press(picker.wheel, 49 + 200, 304 - 100);
    EXPECT_EQ(picker.hsv.get_int(1), 200);
    EXPECT_EQ(picker.hsv.get_int(2), 100);
    EXPECT_EQ(GetCapture(), picker.wheel.hwnd);
    SendMessageA(picker.wheel.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 400));
    EXPECT_EQ(picker.hsv.get_int(1), 255) << "pinned at the square's edge";
    EXPECT_EQ(picker.hsv.get_int(2), 0);
    release(picker.wheel, 500, 400);
    EXPECT_EQ(GetCapture(), nullptr);

    // In the frame just left of straight up: hue 64.
    press(picker.wheel, 176, 5);
    EXPECT_EQ(picker.hsv.get_int(0), 64);
    release(picker.wheel, 176, 5);

    // Between the frame and the square nothing happens.
    const rgb_t before = picker.color();
    press(picker.wheel, 41, 41);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(picker.wheel.drag, 0);
    EXPECT_EQ(picker.color(), before);
}

TEST_F(picker_rgb_test, picture_of_the_rgb_picker) {
    picker_rgb_c picker({0, 0, 255});
    open(picker);
    SetWindowPos(picker.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(300);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(picker.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(picker.hwnd, "picker_rgb.png"));
    auto at = [&](win32_wnd_c& window, int32_t x, int32_t y) {
        POINT point{x, y};
        MapWindowPoints(window.hwnd, picker.hwnd, &point, 1);
        const uint8_t* pixel = shot.pixel_at(point.x, point.y);
        return rgb_t{pixel[0], pixel[1], pixel[2]};
    };
    // The frame's right side is hue 0, its top hue 64; the square's top
    // right corner is the full colour of the hue shown (170).
    EXPECT_EQ(at(picker.wheel, 1 + 340, 1 + 175), hue_ramp(0));
    EXPECT_EQ(at(picker.wheel, 1 + 175, 1 + 10), hue_ramp(64));
    EXPECT_EQ(at(picker.wheel, 1 + 303, 1 + 48), (rgb_t{0, 1, 255}));
    EXPECT_EQ(at(picker.wheel, 1 + 48, 1 + 303), (rgb_t{0, 0, 0})) << "value 0";
    EXPECT_EQ(at(picker.wheel, 1 + 48, 1 + 48), (rgb_t{255, 255, 255})) << "saturation 0, value 255";
    // The palette's first cell, inside its bevel; the swatch inside its frame.
    EXPECT_EQ(at(picker.palette, 1 + 10, 1 + 17), (rgb_t{240, 16, 16}));
    EXPECT_EQ(at(picker.swatch, 20, 20), (rgb_t{0, 0, 255}));
}

}  // namespace
