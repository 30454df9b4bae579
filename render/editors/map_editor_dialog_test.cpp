#include "render/editors/map_editor_dialog.h"

#include <gtest/gtest.h>

#include "render/editors/editor_testing.h"
#include "render/material/submap_checker.h"
#include "ui/button.h"
#include "ui/cmd_ui.h"
#include "ui/window_capture.h"

namespace {

TEST(map_editor_lines, name_the_format_its_channels_and_their_bits) {
    struct case_t {
        int32_t format;
        const char* line;
    } cases[] = {
        {OZMSDK_IMG_FORMAT_RGB8, "  FORMAT_RGB8:  3 channels  x  8 bits/channel"},
        {OZMSDK_IMG_FORMAT_R8, "  FORMAT_R8:  1 channel   x  8 bits/channel"},
        {OZMSDK_IMG_FORMAT_RGBA16, "  FORMAT_RGBA16:  4 channels  x  16 bits/channel"},
        {OZMSDK_IMG_FORMAT_RG16F, "  FORMAT_RG16F:  2 channels  x  16 bits/channel"},
        {OZMSDK_IMG_FORMAT_RGB32F, "  FORMAT_RGB32F:  3 channels  x  32 bits/channel"},
        {OZMSDK_IMG_FORMAT_RGBE8, "  FORMAT_RGBE8:  3 channels  x  32 bits/channel"},
    };
    for (const case_t& c : cases) EXPECT_STREQ(map_editor_format_line(c.format).c_str(), c.line);
    EXPECT_STREQ(map_editor_range_line(1.0f).c_str(), "  Dynamic Range:  MaxLum = 1.0");
    EXPECT_STREQ(map_editor_range_line(12.34f).c_str(), "  Dynamic Range:  MaxLum = 12.3");
}

class map_editor_dialog_test : public ::testing::Test {
protected:
    void SetUp() override {
        win32_pblock_binding_install();
        map.create_submap(SUBMAP_CHECKER);
    }
    // A modeless run of the dialog.
    void open(map_editor_dialog_c& dialog) {
        dialog.instance = test_instance();
        ASSERT_TRUE(dialog.create_dialog(test_instance(), nullptr, MAP_EDITOR_TITLE, MAP_EDITOR_WIDTH,
                                         MAP_EDITOR_HEIGHT, OZMSDK_DLG_STYLE_FIXED));
    }
    lvx_map_c map{MAP_KIND_COLOR};
};

TEST_F(map_editor_dialog_test, shows_a_procedural_map_with_its_lines_and_panels) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    EXPECT_EQ(window_text(dialog.range_line.hwnd), "  Dynamic Range:  MaxLum = 1.0");
    EXPECT_EQ(window_text(dialog.format_line.hwnd), "  FORMAT_RGB32F:  3 channels  x  32 bits/channel");
    EXPECT_EQ(window_text(dialog.heading.hwnd), "Submap preview");
    ASSERT_NE(dialog.preview.image, nullptr);
    EXPECT_EQ(dialog.preview.image->w(), MAP_EDITOR_PREVIEW_SIZE);
    EXPECT_EQ(map.submap->editor, &dialog);
    EXPECT_NE(map.submap->panels[0], nullptr) << "uvw and rgb";
    EXPECT_NE(map.submap->panels[1], nullptr) << "the checker's own blocks";
    // Seven kinds and a separator; the strip's one button ends with 1.
    EXPECT_EQ(dialog.kinds.buttons.count, 7);
    EXPECT_EQ(window_text(dialog.strip.ok->hwnd), "&Accept");
    EXPECT_EQ(dialog.strip.cancel, nullptr);
}

TEST_F(map_editor_dialog_test, turning_into_a_kind_resets_everything_to_its_defaults) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    map.submap->blocks[2].set_float(CHECKER_WIDTH, 0.3f);
    map.submap->blocks[0].set_int(UVW_FLIP_U, 1);
    map.factor_block.set_int(MAP_ACTIVE, 1);
    cmd_ui_c* checker = toolbar_command(dialog.kinds, 1);
    ASSERT_NE(checker, nullptr);
    EXPECT_STREQ(checker->caption.c_str(), "Checker");
    EXPECT_STREQ(checker->tooltip.c_str(), "Turn into checker map");
    checker->execute();
    EXPECT_EQ(map.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_TRUE(map.submap->blocks[2].value(CHECKER_WIDTH)->is_default());
    EXPECT_EQ(map.submap->blocks[0].get_int(UVW_FLIP_U), 0);
    EXPECT_EQ(map.factor_block.get_int(MAP_ACTIVE), 1) << "the row's own values stay";
    EXPECT_EQ(map.submap->editor, &dialog);

    // Into noise and back to a bitmap: an empty bitmap, nothing remembered.
    toolbar_command(dialog.kinds, 2)->execute();
    EXPECT_EQ(map.submap->type_id(), SUBMAP_NOISE);
    EXPECT_NE(map.submap->panels[1], nullptr);
    toolbar_command(dialog.kinds, 0)->execute();
    EXPECT_EQ(map.submap->type_id(), SUBMAP_BITMAP);
    EXPECT_TRUE(map.submap->blocks[2].value(0)->is_default());

    // Reloading a procedural map changes nothing.
    toolbar_command(dialog.kinds, 1)->execute();
    const img_c before = *dialog.preview.image;
    toolbar_command(dialog.resources, 0)->execute();
    EXPECT_TRUE(same_pixels(*dialog.preview.image, before));
}

TEST_F(map_editor_dialog_test, a_closed_dialog_leaves_nothing_on_the_submap) {
    cmd_ui_c* command = nullptr;
    {
        map_editor_dialog_c first(&map);
        open(first);
        command = toolbar_command(first.kinds, 0);
    }
    EXPECT_EQ(map.submap->editor, nullptr);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->user_data, nullptr) << "the commands forget the closed editor";
    command->execute();  // acts on nobody
    EXPECT_EQ(map.submap->type_id(), SUBMAP_CHECKER);
    EXPECT_EQ(map.submap->panels[0], nullptr);
    // A second run builds its panels anew.
    map_editor_dialog_c second(&map);
    open(second);
    EXPECT_EQ(map.submap->editor, &second);
    EXPECT_NE(map.submap->panels[1], nullptr);
    // A change in a panel refreshes the preview through the submap.
    const img_c before = *second.preview.image;
    map.submap->blocks[3].set_int(CHECKER_SWAP, 1);
    map.submap->blocks[3].notify_changed(CHECKER_SWAP);
    EXPECT_FALSE(same_pixels(*second.preview.image, before));
}

}  // namespace

namespace {

// The dialog on a checker map, saved into the build folder
// (map_editor.png) for a person to look at.
TEST_F(map_editor_dialog_test, picture_of_the_map_editor) {
    map_editor_dialog_c dialog(&map);
    open(dialog);
    SetWindowPos(dialog.hwnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    pump_messages(300);
    img_c shot;
    ASSERT_TRUE(win32_capture_window(dialog.hwnd, shot, true));
    EXPECT_TRUE(win32_save_window_png(dialog.hwnd, "map_editor.png"));
    // The preview shows the submap's preview, centred in its view.
    img_c expected;
    expected.create(MAP_EDITOR_PREVIEW_SIZE, MAP_EDITOR_PREVIEW_SIZE, OZMSDK_IMG_FORMAT_RGB8);
    render_submap_preview(*map.submap, expected);
    const uint64_t size = win32_client_size(dialog.preview.hwnd);
    for (POINT p : {POINT{20, 20}, POINT{96, 96}, POINT{170, 40}}) {
        POINT at{int32_t(size & 0xFFFFFFFF) / 2 - 96 + p.x, int32_t(size >> 32) / 2 - 96 + p.y};
        MapWindowPoints(dialog.preview.hwnd, dialog.hwnd, &at, 1);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(shot.pixel_at(at.x, at.y)[c], expected.pixel_at(p.x, p.y)[c]) << p.x;
    }
    // The kind buttons sit inside their 40-pixel toolbar.
    const RECT bar = win32_window_rect(dialog.kinds.hwnd);
    for (list_node_t* node = dialog.kinds.buttons.first; node; node = node->next) {
        const RECT button = win32_window_rect((*static_cast<win32_button_c**>(node->data))->hwnd);
        EXPECT_GE(button.top, bar.top);
        EXPECT_LE(button.bottom, bar.bottom);
    }
    // The panels take the left column: 488 pixels wide.
    EXPECT_EQ(int32_t(win32_client_size(dialog.left.hwnd) & 0xFFFFFFFF), 488);
}

}  // namespace
