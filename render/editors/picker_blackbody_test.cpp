/*
 * Tests the blackbody picker's two temperature functions against worked numbers, then opens real
 * picker dialogs to check that a stored temperature is normalised on opening, that pressing,
 * dragging and releasing on the strip view set the tool's temperature and hold and free the mouse
 * capture, and that the drawn marker, D65 line, strip colours and margins land where the strip
 * arithmetic puts them. The dialog tests drive the view with window messages, so each assertion
 * follows synchronously from the tool's handlers.
 */
#include "render/editors/picker_blackbody.h"

#include <gtest/gtest.h>

#include "render/editors/editor_testing.h"
#include "ui/window_capture.h"

namespace {

// Each case runs through flooring to 50 and the pull to 6500: 6399 floors to 6350, which is
// exactly 150 away and stays, so the pull is measured after flooring and only below 150; 6400 is
// 100 away and becomes 6500.
TEST(blackbody_temperature, steps_of_50_snapping_to_6500) {
    struct case_t {
        int32_t kelvin, shown;
    } cases[] = {
        {6420, 6500}, {6340, 6300}, {12000, 10000}, {0, 1000}, {-5, 1000}, {6350, 6350}, {6399, 6350},
        {6400, 6500}, {6649, 6500}, {6650, 6650}, {1049, 1000}, {10000, 10000},
    };
    for (const case_t& c : cases) EXPECT_EQ(blackbody_normalised(c.kelvin), c.shown) << c.kelvin;
}

TEST(blackbody_temperature, from_the_strip_position) {
    // The strip spans image x 12 to 463, so 451 = w - 29 pixels cover the 9000 K range; points
    // outside it clamp to the ends.
    const int32_t w = 480;  // T = (x - 12) * 9000 / 451 + 1000
    EXPECT_EQ(blackbody_temperature_at(0, w), 1000) << "left of the strip";
    EXPECT_EQ(blackbody_temperature_at(12, w), 1000);
    // 467 * 9000 / 451 + 1000 is about 10319, clamped to 10000.
    EXPECT_EQ(blackbody_temperature_at(479, w), 10000) << "right of the strip";
    // 5490 floors to 5450, which is 1050 from 6500 and so not pulled.
    EXPECT_EQ(blackbody_temperature_at(12 + 451 / 2, w), 5450);  // 225 * 9000 / 451 + 1000 = 5490
    EXPECT_EQ(blackbody_temperature_at(12 + 280, w), 6500);      // 6587
    // 6727 floors to 6700, 200 away, so it is not pulled to 6500.
    EXPECT_EQ(blackbody_temperature_at(12 + 287, w), 6700);      // 6727
}

class picker_blackbody_test : public ::testing::Test {
protected:
    // The temperature is set before create_dialog, so the value read afterwards is whatever the
    // dialog's initialisation made of it.
    void open(picker_blackbody_c& picker, int32_t kelvin) {
        picker.tool.temperature = kelvin;
        picker.instance = test_instance();
        ASSERT_TRUE(picker.create_dialog(test_instance(), nullptr, PICKER_BLACKBODY_TITLE, PICKER_BLACKBODY_WIDTH,
                                         PICKER_BLACKBODY_HEIGHT, OZMSDK_DLG_STYLE_FIXED));
    }
    // A view point at image x, in the strip's middle row.
    static LPARAM at_image(const picker_blackbody_c& picker, int32_t x) {
        // Width sits in the low 32 bits and height in the high 32 bits.
        const uint64_t size = win32_client_size(picker.view.hwnd);
        // The display image is centred across the view, so image x becomes client x by adding this
        // offset.
        const int32_t left = (int32_t(size & 0xFFFFFFFF) - picker.display.w()) / 2;
        return MAKELPARAM(left + x, int32_t(size >> 32) / 2);
    }
};

// A fresh picker per case, since each open creates a new dialog.
TEST_F(picker_blackbody_test, a_stored_temperature_is_shown_normalised) {
    for (const auto& [stored, shown] : {std::pair{6420, 6500}, {6340, 6300}, {12000, 10000}, {0, 1000}}) {
        picker_blackbody_c picker;
        open(picker, stored);
        EXPECT_EQ(picker.tool.temperature, shown) << stored;
    }
}

TEST_F(picker_blackbody_test, dragging_along_the_strip_sets_the_temperature) {
    picker_blackbody_c picker;
    open(picker, 6500);
    const int32_t w = picker.display.w();
    ASSERT_GT(w, 100);
    // Without a press the tool does nothing.
    SendMessageA(picker.view.hwnd, WM_MOUSEMOVE, 0, at_image(picker, 12));
    SendMessageA(picker.view.hwnd, WM_LBUTTONUP, 0, at_image(picker, 12));
    EXPECT_EQ(picker.tool.temperature, 6500);

    // The press itself sets the temperature, at image x 12, the strip's left end, which gives
    // 1000.
    SendMessageA(picker.view.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at_image(picker, 12));
    EXPECT_EQ(picker.tool.temperature, 1000);
    EXPECT_EQ(GetCapture(), picker.view.hwnd);
    SendMessageA(picker.view.hwnd, WM_MOUSEMOVE, MK_LBUTTON, at_image(picker, w / 2));
    EXPECT_EQ(picker.tool.temperature, blackbody_temperature_at(w / 2, w));
    // The release also sets the temperature: 40 pixels past the image clamps to 10000.
    SendMessageA(picker.view.hwnd, WM_LBUTTONUP, 0, at_image(picker, w + 40));
    EXPECT_EQ(picker.tool.temperature, 10000);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(picker.tool.dragging);
}

// The picker at 3000 K, saved into the build folder (picker_blackbody.png).
TEST_F(picker_blackbody_test, picture_of_the_blackbody_picker) {
    picker_blackbody_c picker;
    open(picker, 3000);
    // Topmost and shown without activation so the capture sees the dialog; pumping messages lets
    // it paint first.
    SetWindowPos(picker.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(300);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(picker.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(picker.hwnd, "picker_blackbody.png"));
    const img_c& d = picker.display;
    const int32_t w = d.w(), h = d.h();
    // Both follow the strip arithmetic: o is (w - 29) * (3000 - 1000) / 9000, the 3000 K offset,
    // and p is (w - 29) * (6500 - 1000) / 9000 written out, since 29 * 5500 = 159500; adding 12
    // gives strip x.
    const int32_t o = (w - 29) * 2000 / 9000, p = (w * 5500 - 159500) / 9000;
    // The marker: black, white, black; the strip beside it coloured.
    EXPECT_EQ(d.pixel_at(o + 13, 20)[0], 0);
    EXPECT_EQ(d.pixel_at(o + 14, 20)[0], 255);
    EXPECT_EQ(d.pixel_at(o + 14, 20)[2], 255);
    EXPECT_EQ(d.pixel_at(o + 15, 20)[1], 0);
    EXPECT_EQ(d.pixel_at(o + 17, 20)[0], 255) << "warm: red at full";
    EXPECT_LT(d.pixel_at(o + 17, 20)[2], 200);
    // The D65 line: pairs of pixels on and off from row 13.
    EXPECT_EQ(d.pixel_at(p + 13, 13 + 3)[1], 0);
    EXPECT_NE(d.pixel_at(p + 13, 13 + 5)[1], 0);
    // The strip from the kept ramp: deep orange at its left end, pale
    // blue at its right.
    const uint8_t* left = d.pixel_at(14, 20);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[1], 60);
    EXPECT_LT(left[2], 10);
    const uint8_t* right = d.pixel_at(w - 15, 20);
    EXPECT_GT(right[2], 240);
    EXPECT_LT(right[0], 215);
    // The margins are black; the screen shows the display image.
    EXPECT_EQ(d.pixel_at(5, 5)[0], 0);
    EXPECT_EQ(d.pixel_at(w - 5, h / 2)[0], 0);
    const uint64_t size = win32_client_size(picker.view.hwnd);
    for (POINT q : {POINT{o + 17, 20}, POINT{w - 20, 20}, POINT{o + 13, h / 2}}) {
        // The view centres the image both ways; the point is then moved from view client to dialog
        // client space, where the capture is indexed.
        POINT on{(int32_t(size & 0xFFFFFFFF) - w) / 2 + q.x, (int32_t(size >> 32) - h) / 2 + q.y};
        MapWindowPoints(picker.view.hwnd, picker.hwnd, &on, 1);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(shot.pixel_at(on.x, on.y)[c], d.pixel_at(q.x, q.y)[c]) << q.x;
    }
}

}  // namespace
