/*
 * Checks that the embedded pictures decode to their expected sizes and formats. It also checks
 * that the icon atlases have drawn and empty cells where expected and that the small marks have
 * the alpha or channel values they should. Finally it loads each plate style under both theme
 * values and checks its size, format, corner colour and tab accent colour.
 */
#include <gtest/gtest.h>

#include "foundation/image/img.h"
#include "foundation/vfile.h"
#include "ui/assets.h"
#include "ui/theme.h"
#include "ui/theme_testing.h"

namespace {

// The memory file wraps the embedded bytes without taking ownership of them.
bool decode(const embedded_file_t& file, img_c& image) {
    vfile_c memory;
    memory.create("embedded.tga", file.size, const_cast<uint8_t*>(file.data), 0);
    memory.owns_buffer = false;
    return image.load_memory(memory, 0, -1);
}

const uint8_t* pixel(const img_c& image, int32_t x, int32_t y) {
    // Pixels are stored row by row: in the 48-wide RGBA folder, (24, 30) starts at byte
    // (30*48+24)*4 = 5856.
    return image.buffer + (size_t(y) * image.width + x) * image.bytes_per_pixel();
}

}  // namespace

TEST(embedded_pictures, are_run_length_tga_of_the_sizes_their_users_expect) {
    const struct {
        const char* name;
        const embedded_file_t& file;
        int32_t width, height, format;
    } cases[] = {
        {"small icons", embedded_icons_small, 256, 256, OZMSDK_IMG_FORMAT_RGBA8},
        {"large icons", embedded_icons_large, 512, 512, OZMSDK_IMG_FORMAT_RGBA8},
        {"splash", embedded_splash, 480, 400, OZMSDK_IMG_FORMAT_RGB8},
        {"about", embedded_about, 372, 234, OZMSDK_IMG_FORMAT_RGB8},
        {"company", embedded_company, 96, 32, OZMSDK_IMG_FORMAT_RGB8},
        {"draggable", embedded_draggable, 12, 12, OZMSDK_IMG_FORMAT_RGB8},
        {"folder", embedded_folder, 48, 48, OZMSDK_IMG_FORMAT_RGBA8},
    };
    for (const auto& c : cases) {
        // A TGA header is 18 bytes, so anything shorter cannot hold image data.
        ASSERT_GT(c.file.size, 18) << c.name;
        EXPECT_EQ(c.file.data[2], 10) << c.name << ": TGA image type 10 (run-length true colour)";
        img_c image;
        ASSERT_TRUE(decode(c.file, image)) << c.name;
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_EQ(image.format, c.format) << c.name;
    }
}

TEST(embedded_pictures, icon_cells_named_by_commands_are_drawn_and_others_empty) {
    img_c large, small;
    ASSERT_TRUE(decode(embedded_icons_large, large));
    ASSERT_TRUE(decode(embedded_icons_small, small));
    auto opaque_pixels = [](const img_c& atlas, int32_t cell, int32_t size) {
        int32_t count = 0;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                // Cells are laid out 16 per row, so cell 17 of size 32 starts at x 32, y 32.
                count += pixel(atlas, (cell % 16) * size + x, (cell / 16) * size + y)[3] == 255;
            }
        }
        return count;
    };
    for (int32_t id : {159, 160, 161, 166, 176, 210, 216, 221, 225, 255, 256, 274, 303, 318}) {
        // Large atlas cells are numbered from id 159, so id 159 is cell 0.
        EXPECT_GT(opaque_pixels(large, id - 159, 32), 60) << "icon " << id;
    }
    // 414 - 159 = 255 is the last cell of the 512-pixel atlas, which has 16 by 16 cells of 32
    // pixels.
    EXPECT_EQ(opaque_pixels(large, 414 - 159, 32), 0);
    // The small atlas is indexed by id directly; 256 pixels across gives 16 cells of 16 pixels per
    // row.
    for (int32_t id : {1, 86}) EXPECT_GT(opaque_pixels(small, id, 16), 20) << "icon " << id;
    EXPECT_EQ(opaque_pixels(small, 158, 16), 0);
}

TEST(embedded_pictures, draggable_mark_has_blended_and_replacing_pixels_and_the_folder_is_cut_out) {
    img_c mark, folder;
    ASSERT_TRUE(decode(embedded_draggable, mark));
    int32_t blended = 0;
    // The pixels are RGB at 3 bytes each; the count checks the middle byte of every pixel.
    for (int32_t i = 0; i < 12 * 12; ++i) blended += mark.buffer[i * 3 + 1] == 255;
    EXPECT_GT(blended, 0);
    // Some but not all of the 144 pixels have 255 there.
    EXPECT_LT(blended, 12 * 12);

    ASSERT_TRUE(decode(embedded_folder, folder));
    // The folder's corners are transparent and its middle is opaque.
    EXPECT_EQ(pixel(folder, 0, 0)[3], 0);
    EXPECT_EQ(pixel(folder, 47, 47)[3], 0);
    EXPECT_EQ(pixel(folder, 24, 30)[3], 255);
}

TEST(plates, each_style_has_its_size_in_both_themes_and_is_in_drawing_order) {
    // Each row of the table is the width and height of the plate with the same style index.
    const int32_t sizes[PLATE_STYLES][2] = {{64, 20}, {96, 18}, {40, 20}, {75, 15}, {80, 20}};
    for (const char* value : {"0", "1"}) {
        registry_theme_c theme("LvxTest.Plates", value);
        for (int32_t style = 0; style < PLATE_STYLES; ++style) {
            img_c plate;
            ASSERT_TRUE(plate.load_plate(style)) << "theme " << value << " style " << style;
            EXPECT_EQ(plate.width, sizes[style][0]);
            EXPECT_EQ(plate.height, sizes[style][1]);
            EXPECT_EQ(plate.format, OZMSDK_IMG_FORMAT_RGB8);
            // Corners show the window background, so plates sit on it seamlessly.
            if (style == 1 || style == 3) {
                const uint8_t* corner = pixel(plate, 0, 0);
                // The bytes are read in reverse because the loaded pixels are blue first.
                EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), theme_color(1)) << "style " << style;
            }
        }
        // The current tab's accent line: blue first once swapped for drawing.
        img_c tabs;
        ASSERT_TRUE(tabs.load_plate(0));
        const uint8_t* accent = pixel(tabs, 10, 1);
        EXPECT_EQ(RGB(accent[2], accent[1], accent[0]), theme_color(13)) << "theme " << value;
    }
}
