/*
 * Tests the sky row. Its value keeps the scene pointer given at creation, copy_values copies that
 * pointer into a separate record, and pack returns the value itself. The row writes no text, and
 * reading a file leaves the scene as it was. A fake address stands for the scene; it is never
 * dereferenced.
 */
#include "render/scene/custom_sky.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock.h"

namespace {

// Only its address matters here.
lvx_scene_c* const some_scene = reinterpret_cast<lvx_scene_c*>(intptr_t(0x1000));

// The scene pointer travels to new_value as the row's creation argument.
void create_sky_block(pblock_c& block, lvx_scene_c* scene) {
    block.create("sky", "Sky", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Dome", "Physical sky dome", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &custom_sky, reinterpret_cast<intptr_t>(scene), PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

lvx_scene_c* scene_of(const pblock_c& block) { return static_cast<sky_value_t*>(block.custom_data(0))->scene; }

TEST(custom_sky, the_row_names_its_scene_or_none) {
    pblock_c with, without;
    create_sky_block(with, some_scene);
    create_sky_block(without, nullptr);
    EXPECT_EQ(scene_of(with), some_scene);
    EXPECT_EQ(scene_of(without), nullptr);

    pblock_c copied;
    create_sky_block(copied, nullptr);
    // The copy gets the same scene pointer but in its own record.
    copied.copy_values(with);
    EXPECT_EQ(scene_of(copied), some_scene);
    EXPECT_NE(copied.custom_data(0), with.custom_data(0));

    // The packed form is just the pointer, so its size is that of one pointer.
    EXPECT_EQ(custom_sky.packed_size(), int32_t(sizeof(lvx_scene_c*)));
    EXPECT_EQ(custom_sky.pack(with.custom_data(0)), with.custom_data(0));
    // Unpacking copies the pointer from one row into another.
    custom_sky.unpack(without.custom_data(0), custom_sky.pack(with.custom_data(0)));
    EXPECT_EQ(scene_of(without), some_scene);

    EXPECT_EQ(custom_sky.editor_height(nullptr), 235);
    EXPECT_EQ(custom_sky.create_editor(&with, with.value(0)), nullptr);  // no toolkit
    custom_sky.delete_value(nullptr);
}

TEST(custom_sky, text_is_one_empty_line_and_reading_changes_nothing) {
    pblock_c block;
    create_sky_block(block, some_scene);
    const std::string text = captured_file_output([&](std::FILE* f) { block.save_inic(f, "", false); });
    // The sky row writes nothing, which leaves one empty line between the block's braces.
    EXPECT_EQ(text, "skyDef\n{\n\n}\n");
    // Even a Dome group with a scene key is ignored on reading.
    parsed_text_c parsed("skyDef\n{\nDome\n{\nscene 0\n}\n}\n");
    ASSERT_TRUE(block.load_inic(&parsed.root));
    EXPECT_EQ(scene_of(block), some_scene);
}

}  // namespace
