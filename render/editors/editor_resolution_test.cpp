/*
 * Tests the resolution lock in two layers. A table of resolution_locked cases covers edits within,
 * beyond and at the panel's limits. The fixture tests build a block with one resolution row and
 * show it. They then drive the panel through typed text, spinner steps, preset clicks and the lock
 * check box, and read the size back from res_block.
 */
#include "render/editors/editor_resolution.h"

#include <gtest/gtest.h>

#include <string>

#include "render/editors/editor_testing.h"
#include "render/scene/custom_resolution.h"

namespace {

TEST(resolution_locked, keeps_the_ratio_until_a_side_reaches_its_limit) {
    // In each case only the edited side of edited is read; the other side is recomputed from
    // ratio.
    struct case_t {
        resolution_size_t edited;
        double ratio;
        bool width_edited;
        resolution_size_t expected;
    } cases[] = {
        {{800, 480}, 4.0 / 3, true, {800, 600}},
        {{640, 240}, 4.0 / 3, false, {320, 240}},
        {{800, 300}, 4.0, false, {800, 300}},    // 1200 wide would be needed: the width stops at 800
        {{1000, 480}, 4.0 / 3, true, {800, 600}}, // typed beyond the panel's limit
        {{200, 480}, 1.0 / 3, true, {200, 600}},  // 600 high would be needed for 200: within
        {{300, 480}, 1.0 / 3, true, {300, 600}},  // 900 high: the height stops at 600, the width stays
        {{640, 100}, 4.0 / 3, false, {171, 128}},
        {{400, 300}, 16.0 / 9, true, {400, 225}},
    };
    // The failure message names the edited size and side, so a failing row of the table can be
    // found.
    for (const case_t& c : cases)
        EXPECT_EQ(resolution_locked(c.edited, c.ratio, c.width_edited), c.expected)
            << c.edited.width << "x" << c.edited.height << " " << c.width_edited;
}

class editor_resolution_test : public editor_test {
protected:
    // The row must be created before show_block so that editor<editor_resolution_c>() finds the
    // panel; value is the object the panel edits.
    void SetUp() override {
        editor_test::SetUp();
        create_custom_row(block, &custom_resolution);
        show_block();
        res = editor<editor_resolution_c>();
        ASSERT_NE(res, nullptr);
        value = data<lvx_resolution_c>();
    }
    resolution_size_t size() const {
        return {value->res_block.get_int(RESOLUTION_WIDTH), value->res_block.get_int(RESOLUTION_HEIGHT)};
    }
    // This only sets the check and sends no click to the panel; that is enough because locked()
    // reads the check box directly.
    void set_lock(bool on) { SendMessageA(res->lock.hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

    editor_resolution_c* res = nullptr;
    lvx_resolution_c* value = nullptr;
};

TEST_F(editor_resolution_test, locked_640_by_480_follows_either_side) {
    EXPECT_TRUE(res->locked()) << "every new panel starts locked";
    // Starting from 640 x 480 at 4/3, the typed 800 as width gives a height of rounded(800 /
    // 1.3333) = 600, which the height edit then shows.
    type_into(res->width_edit.hwnd, "800");
    EXPECT_EQ(size(), (resolution_size_t{800, 600}));
    EXPECT_EQ(window_text(res->height_edit.hwnd), "600");
    // 240 as height gives a width of rounded(240 * 4/3) = 320.
    type_into(res->height_edit.hwnd, "240");
    EXPECT_EQ(size(), (resolution_size_t{320, 240}));
    EXPECT_EQ(window_text(res->width_edit.hwnd), "320");
    // A spinner step goes the same way: 320 + 100 wide keeps 4:3.
    spin(res->width_spin.hwnd, -1);
    EXPECT_EQ(size(), (resolution_size_t{420, 315}));
}

TEST_F(editor_resolution_test, unlocked_edits_change_only_the_ratio_the_lock_keeps) {
    // While unlocked, each edit keeps the other side, and the ratio follows: 800 / 200 = 4.0.
    set_lock(false);
    type_into(res->width_edit.hwnd, "800");
    EXPECT_EQ(size(), (resolution_size_t{800, 480}));
    type_into(res->height_edit.hwnd, "200");
    EXPECT_EQ(size(), (resolution_size_t{800, 200}));
    EXPECT_DOUBLE_EQ(res->ratio, 4.0);
    // Locked at 4: 300 high needs 1200 wide, so the width stops at 800.
    set_lock(true);
    // At ratio 4, a height of 300 needs a width of 1200, which is clamped to 800, while the height
    // stays at 300.
    type_into(res->height_edit.hwnd, "300");
    EXPECT_EQ(size(), (resolution_size_t{800, 300}));
    EXPECT_DOUBLE_EQ(res->ratio, 4.0) << "a locked edit keeps the ratio";
}

TEST_F(editor_resolution_test, presets_fit_the_panel_and_set_the_ratio) {
    const char* captions[6] = {"320x240", "480x360", "640x480", "800x600", "1024x768", "720x480"};
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(window_text(res->presets[k].hwnd), captions[k]);
        EXPECT_EQ(GetDlgCtrlID(res->presets[k].hwnd), 8 + k);
    }
    click(res->presets[4].hwnd);  // 1024x768
    // The preset is capped to the panel's 800 x 600 limits, and the width edit shows the capped
    // value.
    EXPECT_EQ(size(), (resolution_size_t{800, 600}));
    EXPECT_EQ(window_text(res->width_edit.hwnd), "800");
    click(res->presets[5].hwnd);  // 720x480
    EXPECT_EQ(size(), (resolution_size_t{720, 480}));
    // 720 / 480 = 1.5 becomes the locked ratio, so 400 typed as the height then gives a width of
    // 600.
    EXPECT_DOUBLE_EQ(res->ratio, 1.5);
    type_into(res->height_edit.hwnd, "400");
    EXPECT_EQ(size(), (resolution_size_t{600, 400}));
}

TEST_F(editor_resolution_test, layout_and_disabling) {
    EXPECT_EQ(window_text(res->lock.hwnd), "Lock aspect ratio");
    // At least 105 wide; wider where the caption needs it.
    EXPECT_GE(int32_t(win32_client_size(res->lock.hwnd) & 0xFFFFFFFF), 105);
    EXPECT_EQ(int32_t(win32_client_size(res->size_row.hwnd) >> 32), 17);
    // The size row is the window bound to res_block.
    EXPECT_EQ(value->res_block.window, res->size_row.hwnd);
    // Disabling must reach the row and grid windows as well as every control, including both end
    // presets.
    res->enable(false);
    for (HWND control : {res->lock.hwnd, res->width_edit.hwnd, res->height_spin.hwnd, res->width_label.hwnd,
                         res->presets[0].hwnd, res->presets[5].hwnd, res->preset_grid.hwnd, res->lock_row.hwnd})
        EXPECT_FALSE(win32_is_enabled(control));
}

}  // namespace
