/*
 * Runs real dialogs through the strip. One dialog presses a button from its initialisation, and
 * the test checks the modal result. The other lays out a strip with only Cancel and checks the
 * button's id, width, place and visibility.
 */
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// Presses OK or Cancel of its strip as soon as it runs.
class pressing_dialog_c : public win32_common_c {
public:
    explicit pressing_dialog_c(int32_t button_id) : id(button_id) {}
    int32_t wm_initdialog() override {
        EXPECT_TRUE(strip.create(instance, hwnd, "", OZMSDK_WND_CHILD));
        strip.create_buttons(instance, "OK", "Cancel", 10);
        win32_button_c* button = id == 1 ? strip.ok : strip.cancel;
        // Posted rather than sent, so the clicks arrive once wm_initdialog has returned and the
        // modal loop is pumping messages.
        PostMessageA(button->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        button->mouse_inside = 1;
        PostMessageA(button->hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    }
    int32_t id;
};

TEST(dialog, the_strip_ends_the_dialog_with_1_for_ok_and_2_for_cancel) {
    for (int32_t id : {1, 2}) {
        pressing_dialog_c dialog(id);
        // The press travels from the button to the strip's wm_command, then to the dialog's, which
        // ends the dialog with the id.
        EXPECT_EQ(dialog.modal(test_instance(), nullptr, "strip", 200, 80, OZMSDK_DLG_STYLE_FIXED), id);
        EXPECT_EQ(dialog.instance, test_instance());
    }
}

TEST(dialog, a_strip_with_only_cancel_centres_one_80_pixel_button_with_id_2) {
    win32_common_c dialog;
    ASSERT_NE(make_test_popup(dialog), nullptr);
    ASSERT_TRUE(dialog.strip.create(test_instance(), dialog.hwnd, "", OZMSDK_WND_CHILD));
    win32_move(dialog.strip.hwnd, 0, 0, 300, 30);
    dialog.strip.create_buttons(test_instance(), nullptr, "Cancel", 10);
    EXPECT_EQ(dialog.strip.ok, nullptr);
    ASSERT_NE(dialog.strip.cancel, nullptr);
    EXPECT_EQ(win32_get_ctrl_id(dialog.strip.cancel->hwnd), 2);
    RECT strip = win32_window_rect(dialog.strip.hwnd);
    RECT button = win32_window_rect(dialog.strip.cancel->hwnd);
    EXPECT_EQ(button.right - button.left, 80);
    // The strip is 300 pixels wide, so the centred 80-pixel button starts (300 - 80) / 2 = 110
    // pixels in.
    EXPECT_EQ(button.left - strip.left, 110);
    EXPECT_TRUE(GetWindowLongA(dialog.strip.cancel->hwnd, GWL_STYLE) & WS_VISIBLE);
}

}  // namespace
