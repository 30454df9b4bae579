/*
 * Tests the diaphragm panel on a custom row. Changes made through the spinner, the combo box and
 * the angle edit box must each reach the value's blocks and redraw the picture, and disabling the
 * panel must leave the picture's window enabled.
 */
#include "render/editors/editor_diaphragm.h"

#include <gtest/gtest.h>

#include "render/editors/editor_testing.h"
#include "render/scene/aperture.h"
#include "render/scene/custom_diaphragm.h"

namespace {

class editor_diaphragm_test : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        // A custom row is made for the diaphragm and the block is shown, which creates the panel
        // that the tests read through panel_of and value.
        create_custom_row(block, &custom_diaphragm);
        show_block();
        panel_of = editor<editor_diaphragm_c>();
        ASSERT_NE(panel_of, nullptr);
        value = data<lvx_diaphragm_c>();
    }
    // The iris as the value draws it, as the view holds it.
    bool view_shows_the_iris() const {
        img_c expected;
        expected.create(EDITOR_IRIS_WIDTH, EDITOR_IRIS_HEIGHT, OZMSDK_IMG_FORMAT_RGB8);
        draw_iris(*value, expected, true);
        // The view's image is compared with a colour-swapped copy of a fresh drawing of the same
        // value. There is no match while the view holds no image.
        return panel_of->iris_view.image && same_pixels(*panel_of->iris_view.image, swapped(expected));
    }

    editor_diaphragm_c* panel_of = nullptr;
    lvx_diaphragm_c* value = nullptr;
};

TEST_F(editor_diaphragm_test, every_change_redraws_the_iris) {
    EXPECT_TRUE(view_shows_the_iris());
    // The first picture is copied so later changes can be checked against it.
    const img_c first = *panel_of->iris_view.image;
    // The opening is white in the middle.
    EXPECT_EQ(first.pixel_at(20, 18)[0], 255);

    spin(panel_of->fnumber_spin.hwnd, 1);  // one step down: f/7
    EXPECT_EQ(value->fnumber_block.get_float(DIAPHRAGM_FNUMBER), 7.0f);
    EXPECT_TRUE(view_shows_the_iris());
    // Passing the comparison alone could mean nothing moved, so the picture must also differ from
    // the first one.
    EXPECT_FALSE(same_pixels(*panel_of->iris_view.image, first));

    SendMessageA(panel_of->iris_combo.hwnd, CB_SETCURSEL, 0, 0);
    // Setting the selection sends no notification, so the row is sent the CBN_SELCHANGE command
    // with the combo box's id 125.
    SendMessageA(panel_of->iris_row.hwnd, WM_COMMAND, MAKEWPARAM(125, CBN_SELCHANGE), LPARAM(panel_of->iris_combo.hwnd));
    EXPECT_EQ(value->iris(), IRIS_CIRCULAR);
    EXPECT_TRUE(view_shows_the_iris());

    type_into(panel_of->angle_edit.hwnd, "36");
    EXPECT_EQ(value->angle(), 36);
    EXPECT_TRUE(view_shows_the_iris());
}

TEST_F(editor_diaphragm_test, rows_are_bound_and_disabling_leaves_the_view) {
    EXPECT_EQ(value->fnumber_block.window, panel_of->fnumber_row.hwnd);
    EXPECT_EQ(value->iris_block.window, panel_of->iris_row.hwnd);
    EXPECT_EQ(value->angle_block.window, panel_of->angle_row.hwnd);
    // The combo box lists six iris shapes. The last is "Enneagonal" and the selected one is the
    // third.
    EXPECT_EQ(panel_of->iris_combo.count(), 6);
    EXPECT_STREQ(panel_of->iris_combo.entry(5), "Enneagonal");
    EXPECT_EQ(panel_of->iris_combo.selection, 2) << "hexagonal";
    // The low 32 bits of the client size give the width and the high 32 bits the height: a
    // 42-pixel picture and a 17-pixel angle row.
    EXPECT_EQ(int32_t(win32_client_size(panel_of->iris_view.hwnd) & 0xFFFFFFFF), 42);
    EXPECT_EQ(int32_t(win32_client_size(panel_of->angle_row.hwnd) >> 32), 17);
    panel_of->enable(false);
    for (HWND control : {panel_of->fnumber_edit.hwnd, panel_of->angle_slider.hwnd, panel_of->iris_combo.hwnd,
                         panel_of->fnumber_spin.hwnd, panel_of->angle_label.hwnd, panel_of->iris_row.hwnd})
        EXPECT_FALSE(win32_is_enabled(control));
    EXPECT_TRUE(win32_is_enabled(panel_of->iris_view.hwnd));
}

}  // namespace
