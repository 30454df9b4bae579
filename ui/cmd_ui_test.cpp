/*
 * Tests cmd_ui_c's defaults, create, its button list and repainting, then img_c's cutting of icons
 * from atlases. One atlas is a TGA of known cells written to a temp folder; the others are the
 * toolkit's embedded atlases, compared row by row with the icons create_icon makes.
 */
#include "ui/cmd_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/image/img.h"
#include "foundation/vfile.h"
#include "testing/temp_folder.h"
#include "ui/assets.h"
#include "ui/wnd_testing.h"

namespace {

TEST(cmd_ui, a_new_command_is_empty) {
    cmd_ui_c command;
    EXPECT_STREQ(command.caption.c_str(), "");
    EXPECT_STREQ(command.tooltip.c_str(), "");
    EXPECT_EQ(command.icon, nullptr);
    EXPECT_EQ(command.application, nullptr);
    EXPECT_EQ(command.registrations, 0);
    EXPECT_TRUE(command.is_enabled());
    EXPECT_FALSE(command.is_checked());
}

TEST(cmd_ui, create_copies_the_texts_and_the_caption_stands_in_for_a_missing_tooltip) {
    cmd_ui_c command;
    // Id 160 gives a 32-wide icon and id 3 a 16-wide one, matching the rule below that ids from
    // 159 use the large atlas.
    command.create(160, "Render", nullptr);
    EXPECT_STREQ(command.caption.c_str(), "Render");
    EXPECT_STREQ(command.tooltip.c_str(), "Render");
    ASSERT_NE(command.icon, nullptr);
    EXPECT_EQ(command.icon->w(), 32);
    command.create(3, "Stop", "Stop the render");
    EXPECT_STREQ(command.tooltip.c_str(), "Stop the render");
    EXPECT_EQ(command.icon->w(), 16) << "the icon is replaced";
}

TEST(cmd_ui, remove_button_removes_every_entry_and_update_repaints_the_rest) {
    win32_wnd_c parent, first, second;
    ASSERT_NE(make_test_popup(parent), nullptr);
    ASSERT_TRUE(first.create(test_instance(), parent.hwnd, "", OZMSDK_WND_CHILD));
    ASSERT_TRUE(second.create(test_instance(), parent.hwnd, "", OZMSDK_WND_CHILD));
    ShowWindow(parent.hwnd, SW_SHOWNOACTIVATE);
    ShowWindow(second.hwnd, SW_SHOWNOACTIVATE);
    // Lets the new windows handle their pending messages before the checks.
    pump_messages(50);

    cmd_ui_c command;
    command.add_button(&first);
    command.add_button(&second);
    // first is added twice, so remove_button must drop both entries to leave one.
    command.add_button(&first);
    command.remove_button(&first);
    ASSERT_EQ(command.buttons.count, 1);
    EXPECT_EQ(*static_cast<win32_wnd_c**>(command.buttons.first->data), &second);

    // Clearing the pending update means GetUpdateRect can only be true if update_buttons
    // invalidated the window.
    ValidateRect(second.hwnd, nullptr);
    command.update_buttons();
    EXPECT_TRUE(GetUpdateRect(second.hwnd, nullptr, FALSE));
    DestroyWindow(parent.hwnd);
}

// An atlas of 2 x 3 cells of 16 x 16 pixels; every pixel of cell k is
// (k, 10 * k, 255 - k, 200).
class strip_test : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        img_c atlas;
        ASSERT_TRUE(atlas.create(32, 48, OZMSDK_IMG_FORMAT_RGBA8));
        for (int32_t y = 0; y < 48; y++) {
            for (int32_t x = 0; x < 32; x++) {
                // Cells run two to a row, so pixel (20, 40) is in row 40 / 16 = 2, column 20 / 16
                // = 1, cell 2 * 2 + 1 = 5.
                uint8_t cell = uint8_t(y / 16 * 2 + x / 16);
                uint8_t* pixel = atlas.buf() + (size_t(y) * 32 + x) * 4;
                pixel[0] = cell;
                pixel[1] = uint8_t(10 * cell);
                pixel[2] = uint8_t(255 - cell);
                pixel[3] = 200;
            }
        }
        ASSERT_TRUE(atlas.save(at("atlas.tga").c_str(), 100));
        tga = read("atlas.tga");
    }

    std::string tga;
};

TEST_F(strip_test, cells_are_cut_row_by_row_keeping_the_pixel_format) {
    const auto* data = reinterpret_cast<const uint8_t*>(tga.data());
    // Cells 0, 3 and 5 are the first, one from the middle row and the last of the six.
    for (int32_t cell : {0, 3, 5}) {
        img_c icon;
        ASSERT_TRUE(icon.create_from_strip(cell, 16, 16, int32_t(tga.size()), data)) << cell;
        ASSERT_EQ(icon.w(), 16);
        ASSERT_EQ(icon.h(), 16);
        ASSERT_EQ(icon.format, OZMSDK_IMG_FORMAT_RGBA8);
        for (int32_t i = 0; i < 16 * 16; i++) {
            const uint8_t* pixel = icon.buf() + i * 4;
            ASSERT_EQ(pixel[0], cell) << "cell " << cell << " pixel " << i;
            ASSERT_EQ(pixel[1], 10 * cell);
            ASSERT_EQ(pixel[3], 200);
        }
    }
}

TEST_F(strip_test, cells_past_the_atlas_and_broken_data_are_refused) {
    const auto* data = reinterpret_cast<const uint8_t*>(tga.data());
    img_c icon;
    // Cell 6 is one past the six cells. The following calls give a negative cell, a cell wider
    // than the 32-pixel atlas, and a 10-byte buffer; none leaves pixels behind.
    EXPECT_FALSE(icon.create_from_strip(6, 16, 16, int32_t(tga.size()), data));
    EXPECT_FALSE(icon.create_from_strip(-1, 16, 16, int32_t(tga.size()), data));
    EXPECT_FALSE(icon.create_from_strip(0, 64, 16, int32_t(tga.size()), data)) << "wider than the atlas";
    EXPECT_FALSE(icon.create_from_strip(0, 16, 16, 10, data));
    EXPECT_EQ(icon.buf(), nullptr);
}

// The toolkit's own atlases: ids below 159 are 16 x 16 cells of the small
// one, ids from 159 the 32 x 32 cells of the large one.
TEST(icons, ids_choose_the_atlas_and_the_cell) {
    struct case_t {
        int32_t id;
        const embedded_file_t& atlas;
        int32_t size, x, y;
    };
    // The cases place id 158 at row 9, column 14 of 16-pixel cells, so x 224 and y 144. Id 176 is
    // large cell 17, row 1, column 1, at (32, 32).
    for (case_t c : {case_t{158, embedded_icons_small, 16, 14 * 16, 9 * 16}, case_t{0, embedded_icons_small, 16, 0, 0},
                     case_t{159, embedded_icons_large, 32, 0, 0},
                     case_t{159 + 17, embedded_icons_large, 32, 32, 32}}) {
        vfile_c file;
        file.create("icons.tga", c.atlas.size, const_cast<uint8_t*>(c.atlas.data), 0);
        file.owns_buffer = false;
        img_c atlas;
        ASSERT_TRUE(atlas.load_memory(file, 0, -1));
        img_c icon;
        ASSERT_TRUE(icon.create_icon(c.id)) << c.id;
        ASSERT_EQ(icon.w(), c.size);
        ASSERT_EQ(icon.h(), c.size);
        ASSERT_EQ(icon.format, atlas.format);
        int32_t pixel = icon.bytes_per_pixel();
        for (int32_t r = 0; r < c.size; r++)
            ASSERT_EQ(std::memcmp(icon.buf() + size_t(r) * c.size * pixel,
                                  atlas.buf() + (size_t(c.y + r) * atlas.w() + c.x) * pixel, size_t(c.size) * pixel),
                      0)
                << "id " << c.id << " row " << r;
    }
}

}  // namespace
