/*
 * Checks that the kept sample scenes under the test data folder still match what the builders in
 * sample_scenes make, and that the kept copies load cleanly. The first test builds each sample and
 * saves it with all its geometry. It then compares the scene text and every companion file byte
 * for byte with the kept copy, after the without_* filters have run on both. The second test loads
 * each kept copy and checks that it has one frame, one camera, objects with faces and a material
 * on every mesh.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/scene/companion_files_testing.h"
#include "render/scene/frame.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

namespace {

const std::filesystem::path kept_scenes = std::filesystem::path(lvx_test_data_dir) / "scenes";

class sample_scenes_test : public temp_folder_test {};

// Run with LVX_WRITE_SAMPLE_SCENES=1 to write the kept copies anew.
TEST_F(sample_scenes_test, kept_copies_equal_freshly_built_scenes) {
    const bool rewrite = std::getenv("LVX_WRITE_SAMPLE_SCENES") != nullptr;
    for (const sample_scene_t& sample : sample_scenes) {
        const std::string file = std::string(sample.name) + ".lvx";
        // When rewriting, the save goes into the kept folder itself, so the comparisons below read
        // each file against itself. Otherwise it goes into this test's temporary root.
        const std::filesystem::path folder = rewrite ? kept_scenes / sample.name : root / sample.name;
        // Old companion files are cleared first, so the count of files below sees only the files
        // of this save.
        if (rewrite) std::filesystem::remove_all(folder);
        lvx_scene_c scene;
        sample.build(scene);
        trace_lines_c trace;
        ASSERT_TRUE(scene.save((folder / file).string().c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

        const std::filesystem::path kept = kept_scenes / sample.name;
        // Every save ties its files together with a stamp of its own.
        EXPECT_EQ(without_text_stamp(without_cr(read_file_bytes(folder / file))),
                  without_text_stamp(without_cr(read_file_bytes(kept / file))))
            << sample.name;
        int32_t companions = 0;
        // The loop walks the fresh save's files, so any file the fresh save adds is checked
        // against the kept copy of the same name.
        for (const auto& entry : std::filesystem::directory_iterator(folder / "frames")) {
            const std::filesystem::path name = entry.path().filename();
            EXPECT_EQ(without_companion_stamp(read_file_bytes(entry.path())),
                      without_companion_stamp(read_file_bytes(kept / "frames" / name)))
                << sample.name << " " << name;
            ++companions;
        }
        // Each sample should give exactly one companion file; an extra or missing file in the save
        // fails here.
        EXPECT_EQ(companions, 1) << sample.name;
    }
}

TEST(sample_scenes, kept_copies_load_without_complaint) {
    for (const sample_scene_t& sample : sample_scenes) {
        const std::filesystem::path path = kept_scenes / sample.name / (std::string(sample.name) + ".lvx");
        lvx_scene_c scene;
        trace_lines_c trace;
        ASSERT_TRUE(scene.load(path.string().c_str(), &trace)) << sample.name << "\n" << trace.text();
        // Warnings fail the test as well, for instance resolve_material's warning for a material
        // name the scene lacks.
        EXPECT_EQ(trace.error_count + trace.warning_count, 0) << trace.text();
        ASSERT_EQ(scene.frames.cnt(), 1);
        EXPECT_EQ(scene.frames[0]->cameras.cnt(), 1);
        for (const lvx_object_c* object : scene.frames[0]->objects) {
            EXPECT_GT(object->face_count(), 0) << sample.name;
            // Every mesh must carry a material after loading.
            for (int32_t m = 0; m < object->meshes.count; ++m) EXPECT_NE(object->mesh(m)->material, nullptr);
        }
    }
}

}  // namespace
