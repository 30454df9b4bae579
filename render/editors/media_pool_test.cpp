#include "render/editors/media_pool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "render/editors/editor_map.h"
#include "render/editors/editor_testing.h"
#include "render/editors/rgb_swatch.h"
#include "render/material/material.h"
#include "testing/temp_folder.h"

namespace {

class media_pool_test : public temp_folder_test {};

TEST_F(media_pool_test, library_thumbnails_of_material_files_only) {
    material_c material;
    const rgb8_t green{20, 180, 40};
    material.preview.fill(&green);
    ASSERT_EQ(material.save(at("Upper.LXM").c_str()), 1);
    const std::string text = write("notes.txt", "not a material");
    const std::string bare = write("bare.lxm", "materialDef\n{\n}\n");

    img_c thumbnail;
    EXPECT_FALSE(material_library_thumbnail(text.c_str(), thumbnail));
    ASSERT_TRUE(material_library_thumbnail(at("Upper.LXM").c_str(), thumbnail));
    ASSERT_EQ(thumbnail.w(), 48);
    ASSERT_EQ(thumbnail.h(), 48);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(thumbnail.pixel_at(24, 24)[c], (&green.r)[c]) << "the file's own thumbnail, reduced";
        for (auto [x, y] : {std::pair{0, 0}, {47, 10}, {10, 47}, {0, 30}})
            EXPECT_EQ(thumbnail.pixel_at(x, y)[c], 0) << "black edge at " << x << "," << y;
    }
    // No thumbnail group: 12-pixel squares in greys 32 and 128.
    ASSERT_TRUE(material_library_thumbnail(bare.c_str(), thumbnail));
    const int32_t first = thumbnail.pixel_at(5, 5)[0];
    EXPECT_TRUE(first == 32 || first == 128) << first;
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(thumbnail.pixel_at(5, 5)[c], first);
        EXPECT_EQ(thumbnail.pixel_at(11, 11)[c], first);
        EXPECT_EQ(thumbnail.pixel_at(17, 5)[c], 160 - first);
        EXPECT_EQ(thumbnail.pixel_at(5, 13)[c], 160 - first);
        EXPECT_EQ(thumbnail.pixel_at(17, 17)[c], first);
        EXPECT_EQ(thumbnail.pixel_at(47, 47)[c], 0);
    }
}

TEST_F(media_pool_test, the_pool_keeps_independent_copies) {
    lvx_media_pool_c pool;
    spectrum_value_t colour{};
    colour.rgb = 0x0000FF;  // red
    pool.add_color(colour, colour.rgb);
    pool.add_color(colour, colour.rgb);
    colour.rgb = 0x00FF00;
    ASSERT_EQ(pool.colors.size(), 2u);
    EXPECT_NE(pool.colors[0].get(), pool.colors[1].get());
    EXPECT_EQ(pool.colors[0]->rgb, 0x0000FFu);
    ASSERT_EQ(pool.items.size(), 2u);
    EXPECT_EQ(pool.items[0]->text, "s");
    EXPECT_EQ(pool.items[0]->kind, COLOR_DRAG_VALUE);
    EXPECT_EQ(pool.items[0]->user_data, int64_t(intptr_t(pool.colors[0].get())));
    EXPECT_EQ(pool.items[0]->thumbnail.pixel_at(5, 5)[2], 255) << "red, drawn blue first";

    lvx_map_c off(MAP_KIND_COLOR);
    off.factor_block.set_int(MAP_ACTIVE, 0);
    off.factor_block.set_float(MAP_FACTOR, 40.0f);
    pool.add_map(off);
    ASSERT_EQ(pool.maps.size(), 1u);
    EXPECT_TRUE(pool.maps[0]->active()) << "the copy is switched on";
    EXPECT_FLOAT_EQ(pool.maps[0]->factor(), 40.0f);
    EXPECT_FALSE(off.active());
    EXPECT_EQ(pool.items[2]->text, "m");
    EXPECT_EQ(pool.items[2]->kind, MAP_DRAG_VALUE);
}

TEST_F(media_pool_test, a_double_click_opens_the_file_below_the_base_folder) {
    materials_browser_c browser;
    browser.block.set_text(BROWSE_VALUE_FOLDER, "c:\\lib\\");
    std::string opened;
    browser.open = [&](const char* path) { opened = path; };
    browse_record_t record{BROWSE_ENTRY_FILE, "wood\\oak.lxm"};
    thumblist_item_t item{"oak.lxm", int64_t(intptr_t(&record)), {}, {}, 0, true};
    browser.on_open_file(&item);
    EXPECT_EQ(opened, "c:\\lib\\wood\\oak.lxm");
}

}  // namespace
