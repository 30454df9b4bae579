/*
 * Tests the media pool and the library browser. It covers the thumbnails made for material files,
 * the pool's copies being independent of their sources, and the colours that actually reach the
 * screen for browsed materials and dropped colour rows. The last test covers the path built when a
 * file is opened.
 */
#include "render/editors/media_pool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/editors/editor_map.h"
#include "render/editors/editor_testing.h"
#include "render/editors/editor_spectrum.h"
#include "render/editors/rgb_swatch.h"
#include "render/material/material.h"
#include "testing/temp_folder.h"
#include "ui/pblock_binding.h"
#include "ui/window_capture.h"

namespace {

class media_pool_test : public temp_folder_test {};

TEST_F(media_pool_test, library_thumbnails_of_material_files_only) {
    material_c material;
    const rgb8_t green{20, 180, 40};
    material.preview.fill(&green);
    // save returns 1 on success; the upper-case extension checks that the ".lxm" match ignores
    // case.
    ASSERT_EQ(material.save(at("Upper.LXM").c_str()), 1);
    const std::string text = write("notes.txt", "not a material");
    // A material file that holds no thumbnail, to reach the checkerboard fallback.
    const std::string bare = write("bare.lxm", "materialDef\n{\n}\n");

    img_c thumbnail;
    // Any other extension gives false.
    EXPECT_FALSE(material_library_thumbnail(text.c_str(), thumbnail));
    ASSERT_TRUE(material_library_thumbnail(at("Upper.LXM").c_str(), thumbnail));
    ASSERT_EQ(thumbnail.w(), 48);
    ASSERT_EQ(thumbnail.h(), 48);
    for (int32_t c = 0; c < 3; ++c) {
        // The centre of a uniform fill keeps its colour through the resize to 48 x 48.
        EXPECT_EQ(thumbnail.pixel_at(24, 24)[c], (&green.r)[c]) << "the file's own thumbnail, reduced";
        // Points on each of the four edges, corners included, must be black.
        for (auto [x, y] : {std::pair{0, 0}, {47, 10}, {10, 47}, {0, 30}})
            EXPECT_EQ(thumbnail.pixel_at(x, y)[c], 0) << "black edge at " << x << "," << y;
    }
    // No thumbnail group: 12-pixel squares in greys 32 and 128.
    ASSERT_TRUE(material_library_thumbnail(bare.c_str(), thumbnail));
    // Which grey the first square takes depends on the checker's phase, so either one is accepted.
    const int32_t first = thumbnail.pixel_at(5, 5)[0];
    EXPECT_TRUE(first == 32 || first == 128) << first;
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(thumbnail.pixel_at(5, 5)[c], first);
        EXPECT_EQ(thumbnail.pixel_at(11, 11)[c], first);
        // 160 - first is the other grey (32 + 128 = 160): x 17 lies in the next 12-pixel square
        // across, and (5, 13) below it lies in the next one down.
        EXPECT_EQ(thumbnail.pixel_at(17, 5)[c], 160 - first);
        EXPECT_EQ(thumbnail.pixel_at(5, 13)[c], 160 - first);
        // Diagonal neighbour square, back to the first grey.
        EXPECT_EQ(thumbnail.pixel_at(17, 17)[c], first);
        // The corner belongs to the black border, not the checker.
        EXPECT_EQ(thumbnail.pixel_at(47, 47)[c], 0);
    }
}

TEST_F(media_pool_test, the_pool_keeps_independent_copies) {
    lvx_media_pool_c pool;
    spectrum_value_t colour{};
    colour.rgb = 0x0000FF;  // red
    pool.add_color(colour, colour.rgb);
    pool.add_color(colour, colour.rgb);
    // Changing the source after adding must not reach the copies.
    colour.rgb = 0x00FF00;
    ASSERT_EQ(pool.colors.size(), 2u);
    // Two adds of the same value still give two separate copies.
    EXPECT_NE(pool.colors[0].get(), pool.colors[1].get());
    EXPECT_EQ(pool.colors[0]->rgb, 0x0000FFu);
    ASSERT_EQ(pool.items.size(), 2u);
    EXPECT_EQ(pool.items[0]->text, "s");
    EXPECT_EQ(pool.items[0]->kind, COLOR_DRAG_VALUE);
    // The item carries the copy's address as its user data.
    EXPECT_EQ(pool.items[0]->user_data, int64_t(intptr_t(pool.colors[0].get())));
    // 0x0000FF is red in 0x00BBGGRR, so 255 lands in channel 2.
    EXPECT_EQ(pool.items[0]->thumbnail.pixel_at(5, 5)[2], 255) << "red, drawn blue first";

    lvx_map_c off(MAP_KIND_COLOR);
    // An inactive source with a factor, to show that add_map switches the copy on but keeps the
    // factor.
    off.factor_block.set_int(MAP_ACTIVE, 0);
    off.factor_block.set_float(MAP_FACTOR, 40.0f);
    pool.add_map(off);
    ASSERT_EQ(pool.maps.size(), 1u);
    EXPECT_TRUE(pool.maps[0]->active()) << "the copy is switched on";
    EXPECT_FLOAT_EQ(pool.maps[0]->factor(), 40.0f);
    EXPECT_FALSE(off.active());
    // Index 2 because the two colour items come first.
    EXPECT_EQ(pool.items[2]->text, "m");
    EXPECT_EQ(pool.items[2]->kind, MAP_DRAG_VALUE);
}

// The screen's colour at a client point of a window.
std::vector<int> shown_at(HWND window, int32_t x, int32_t y) {
    img_c shot;
    // Returns empty when the capture fails or the point lies outside it.
    if (!win32_capture_window(window, shot, true) || x >= shot.width || y >= shot.height) return {};
    // Reads 3 bytes per pixel from rows of shot.width pixels.
    const uint8_t* p = shot.buffer + (size_t(y) * shot.width + x) * 3;
    return {p[0], p[1], p[2]};
}

// The middle of item k's thumbnail, in the list's client coordinates.
POINT thumbnail_middle(const win32_thumblist_c& list, int32_t k) {
    const POINT cell = list.cell_origin(k, RECT{0, 0, list.visible_width(), list.visible_height()});
    // Six pixels above the cell's centre.
    return POINT{cell.x + list.cell_width() / 2, cell.y + list.cell_height() / 2 - 6};
}

// A red material, its preview stored blue first as the preview render
// leaves it, shows red in the library browser.
TEST_F(media_pool_test, a_library_material_shows_in_its_own_colours) {
    material_c material;
    // The material's preview bytes are stored in the order 30, 20, 200; the capture is expected to
    // read 200, 20, 30.
    const rgb8_t red_blue_first{30, 20, 200};
    material.preview.fill(&red_blue_first);
    ASSERT_EQ(material.save(at("red.lxm").c_str()), 1);
    // Installed before any pblock-bound window, here the browser, is created.
    win32_pblock_binding_install();
    win32_wnd_c host;
    ASSERT_NE(host.create_window(test_instance(), nullptr, "library", 300, 300, OZMSDK_WND_POPUP_PLAIN), nullptr);
    materials_browser_c browser;
    // The browser scans the temp folder, where red.lxm is the only file.
    ASSERT_TRUE(browser.create(test_instance(), host.hwnd, at("").c_str()));
    MoveWindow(browser.hwnd, 0, 0, 300, 300, TRUE);
    win32_show(browser.hwnd, 1);
    win32_show(host.hwnd, 1);
    // The scan has already added the one material by the time create returns.
    ASSERT_EQ(browser.pool.items.size(), 1u);
    // Lets the windows paint before the screen is captured.
    pump_messages(50);
    const POINT middle = thumbnail_middle(browser.pool, 0);
    EXPECT_EQ(shown_at(browser.pool.hwnd, middle.x, middle.y), (std::vector<int>{200, 20, 30}));
}

// A colour row dropped on the pool shows as its swatch shows it, whatever
// the row's kind: a blackbody's record keeps an RGB that is not its colour.
class media_pool_drop_test : public editor_test {};

TEST_F(media_pool_drop_test, a_dropped_colour_shows_as_its_rows_swatch) {
    // Four spectrum rows: grey, dark plain, and two rows of kind 99 that the checks below call
    // blackbody and spectrum.
    block.create("colours", "Colours", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Grey", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_spectrum, int32_t(SPECTRUM_KIND_GREY), PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  1, "Dark", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_spectrum, int32_t(SPECTRUM_KIND_DARK_PLAIN), PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  2, "Glow", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_spectrum, 99, PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  3, "Samples", "", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_spectrum, 99, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
    // A blackbody and a sampled spectrum whose records keep an RGB unlike
    // the colour they show.
    data<spectrum_value_t>(2)->rgb = 0x0000FF;
    spectrum_value_t& sampled = *data<spectrum_value_t>(3);
    sampled.mode = SPECTRUM_MODE_SPECTRUM;
    // First 8 bands 0.1, the rest 0.8, against a record RGB of 0xFF0000.
    for (int32_t b = 0; b < spectrum_bands; ++b) sampled.samples[b] = b < 8 ? 0.1 : 0.8;
    sampled.rgb = 0xFF0000;
    sampled.update_spectrum();
    show_block();
    win32_show(panel.hwnd, 1);
    // Moves the rows' window to the screen origin so it can be captured.
    SetWindowPos(window.hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);

    win32_wnd_c shelf;
    ASSERT_NE(shelf.create_window(test_instance(), nullptr, "pool", 200, 100, OZMSDK_WND_POPUP_PLAIN), nullptr);
    lvx_media_pool_c pool;
    ASSERT_TRUE(pool.create(test_instance(), shelf.hwnd, 0));
    MoveWindow(pool.hwnd, 0, 0, 200, 100, TRUE);
    win32_show(pool.hwnd, 1);
    // Beside the rows, so that neither window hides the other on the screen.
    SetWindowPos(shelf.hwnd, nullptr, 400, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    const char* names[] = {"grey", "dark plain", "blackbody", "spectrum"};
    for (int32_t k = 0; k < 4; ++k) {
        editor_spectrum_c* row = editor<editor_spectrum_c>(k);
        ASSERT_NE(row, nullptr) << names[k];
        // The drop data is the address of a pointer to the row, sized as a pointer, as
        // dropped_address reads it.
        const void* address = row;
        pool.on_drop(row->swatch.hwnd, COLOR_DRAG_ROW, &address, int32_t(sizeof address), POINT{});
    }
    ASSERT_EQ(pool.items.size(), 4u);
    // Gives the swatches and the pool time to paint before capture.
    pump_messages(300);
    for (int32_t k = 0; k < 4; ++k) {
        const HWND swatch = editor<editor_spectrum_c>(k)->swatch.hwnd;
        RECT area{};
        GetClientRect(swatch, &area);
        POINT inside{area.right / 2, area.bottom / 2};
        // Swatch centre in the rows' window's client coordinates, which shown_at reads.
        MapWindowPoints(swatch, window.hwnd, &inside, 1);
        const std::vector<int> swatch_shows = shown_at(window.hwnd, inside.x, inside.y);
        const POINT middle = thumbnail_middle(pool, k);
        // Samples 6 pixels left of and above the thumbnail point, to match the swatch's centre
        // colour.
        EXPECT_EQ(shown_at(pool.hwnd, middle.x - 6, middle.y - 6), swatch_shows) << names[k];
    }
    // The pool thumbnail must not be the pure red that row 2's record RGB would give.
    EXPECT_NE(shown_at(pool.hwnd, thumbnail_middle(pool, 2).x - 6, thumbnail_middle(pool, 2).y - 6),
              (std::vector<int>{255, 0, 0}))
        << "the blackbody's record";
}

TEST_F(media_pool_test, a_double_click_opens_the_file_below_the_base_folder) {
    materials_browser_c browser;
    // A folder ending in a backslash, as the browse folder is joined as given.
    browser.block.set_text(BROWSE_VALUE_FOLDER, "c:\\lib\\");
    std::string opened;
    browser.open = [&](const char* path) { opened = path; };
    // The record's name carries its sub-folder below the base folder.
    browse_record_t record{BROWSE_ENTRY_FILE, "wood\\oak.lxm"};
    // The item's user data is the record's address, which record_of reads back.
    thumblist_item_t item{"oak.lxm", int64_t(intptr_t(&record)), {}, {}, 0, true};
    browser.on_open_file(&item);
    EXPECT_EQ(opened, "c:\\lib\\wood\\oak.lxm");
}

}  // namespace
