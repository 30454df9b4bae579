/*
 * Rebuilds each test room, saves it, and compares the files with the kept copies under the test
 * data folder, ignoring line endings and per-save stamps. Setting LVX_WRITE_TEST_ROOMS makes the
 * same test write the kept copies instead. Two further tests load the kept rooms. One checks that
 * only objects aliased "Preview" wear the first material; the other checks that each material's
 * alias equals its name and is unique.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "render/material/material.h"
#include "render/scene/companion_files_testing.h"
#include "render/scene/frame.h"
#include "render/scene/scene.h"
#include "render/scene/test_rooms_testing.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

const std::filesystem::path kept_rooms = std::filesystem::path(lvx_test_data_dir) / "testrooms";

// Room 0 gives "testroom01". Only one zero is prefixed, so room 9 would give "testroom010".
std::string room_folder(int32_t room) { return "testroom0" + std::to_string(room + 1); }

class test_rooms_test : public temp_folder_test {};

// Run with LVX_WRITE_TEST_ROOMS=1 to write the kept rooms anew.
TEST_F(test_rooms_test, kept_rooms_equal_freshly_built_ones) {
    // Any value of the variable, even an empty one, selects rewriting.
    const bool rewrite = std::getenv("LVX_WRITE_TEST_ROOMS") != nullptr;
    for (int32_t room = 0; room < test_room_count; ++room) {
        // When rewriting, the kept folder is removed first so no stale frame files survive.
        // Otherwise the rooms go into the temporary root.
        const std::filesystem::path folder = (rewrite ? kept_rooms : root) / room_folder(room);
        if (rewrite) std::filesystem::remove_all(folder);
        lvx_scene_c scene;
        build_test_room(scene, room);
        trace_lines_c trace;
        ASSERT_TRUE(scene.save((folder / "scene.lvx").string().c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
        const std::filesystem::path kept = kept_rooms / room_folder(room);
        // Every save ties its files together with a stamp of its own.
        EXPECT_EQ(without_text_stamp(without_cr(read_file_bytes(folder / "scene.lvx"))),
                  without_text_stamp(without_cr(read_file_bytes(kept / "scene.lvx"))))
            << room;
        // Each file of the fresh frames folder is compared with the file of the same name in the
        // kept room.
        for (const auto& entry : std::filesystem::directory_iterator(folder / "frames"))
            EXPECT_EQ(without_companion_stamp(read_file_bytes(entry.path())),
                      without_companion_stamp(read_file_bytes(kept / "frames" / entry.path().filename())))
                << room;
    }
}

// The editor puts the edited material in place of the first one: the
// objects named "Preview" wear it, and nothing else does.
TEST(test_rooms, the_first_material_is_the_one_the_preview_objects_wear) {
    for (int32_t room = 0; room < test_room_count; ++room) {
        lvx_scene_c scene;
        trace_lines_c trace;
        const std::filesystem::path path = kept_rooms / room_folder(room) / "scene.lvx";
        ASSERT_TRUE(scene.load(path.string().c_str(), &trace)) << room << "\n" << trace.text();
        // Any error or warning while loading fails the room.
        EXPECT_EQ(trace.error_count + trace.warning_count, 0) << trace.text();
        ASSERT_GT(scene.materials.cnt(), 0);
        const material_c* first = scene.materials[0];
        int32_t worn = 0;
        for (const lvx_object_c* object : scene.frames[0]->objects) {
            const bool preview = std::string(object->blocks[OBJECT_BLOCK_OBJECT].text(OBJECT_ALIAS)) == "Preview";
            for (int32_t m = 0; m < object->meshes.count; ++m) {
                EXPECT_EQ(object->mesh(m)->material == first, preview) << room;
                // worn counts the meshes of Preview objects, so a room without one fails below.
                worn += preview;
            }
        }
        EXPECT_GT(worn, 0) << room;
    }
}

// A material saved from the editor into a library is filed under its alias:
// each room material has one of its own, its name.
TEST(test_rooms, each_material_has_an_alias_of_its_own) {
    for (int32_t room = 0; room < test_room_count; ++room) {
        lvx_scene_c scene;
        trace_lines_c trace;
        ASSERT_TRUE(scene.load((kept_rooms / room_folder(room) / "scene.lvx").string().c_str(), &trace)) << room;
        std::set<std::string> aliases;
        for (const material_c* material : scene.materials) {
            const std::string alias = material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_ALIAS);
            EXPECT_EQ(alias, material->blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME)) << room;
            EXPECT_TRUE(aliases.insert(alias).second) << room << ": " << alias << " twice";
        }
        // No material may keep the alias "Material".
        EXPECT_EQ(aliases.count("Material"), 0u) << room;
    }
}

}  // namespace
