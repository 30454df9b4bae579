// A scene's map paths as written: every kind of map read from the scene's
// folder whatever the current directory, saved as it was written, found
// again after the folder moves, and still reaching its picture from the
// folder of a Save As.

#include "render/scene/scene_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "render/scene/scene.h"
#include "render/scene/scene_maps_testing.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

class SceneMapPaths : public temp_folder_test {
protected:
    // proj/scene/scene.lvx naming a picture in every kind of map: most below
    // the scene's folder, one beside it through "..", one by an absolute
    // path outside the project; decoys of another colour under the relative
    // names in the current directory.
    void SetUp() override {
        temp_folder_test::SetUp();
        const std::vector<scene_map_kind_t>& kinds = scene_map_kinds();
        const auto native = [](std::string path) {
            std::replace(path.begin(), path.end(), '\\', '/');
            return std::filesystem::path(path).make_preferred().string();
        };
        for (size_t k = 0; k < kinds.size(); ++k) {
            const std::string name = "kind_" + std::to_string(k) + ".tga";
            std::string path = "maps\\" + name, from_copy = native("../../proj/scene/maps/" + name);
            std::filesystem::path file = root / "proj/scene/maps" / name;
            if (k == 1) {
                path = "maps/../maps/" + name;
            } else if (k == 4) {
                path = "..\\shared\\refl.tga";
                from_copy = native("../../proj/shared/refl.tga");
                file = root / "proj/shared/refl.tga";
            } else if (k == 6) {
                path = from_copy = at("elsewhere/obstacle.tga");
                file = path;
            }
            const std::string file_name = file.filename().string();
            write_scene_map_picture(k, file.parent_path(), file_name);
            // Decoys in a colour of no kind.
            write_scene_map_picture(kinds.size(), root / "cwd", file_name);
            write_scene_map_picture(kinds.size(), root / "cwd/maps", file_name);
            written.push_back(path);
            reached_from_copy.push_back(from_copy);
        }
        lvx_scene_c scene;
        scene.add_frame();
        for (size_t k = 0; k < kinds.size(); ++k) name_scene_map_picture(scene, k, written[k].c_str());
        ASSERT_TRUE(scene.save(at("proj/scene/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
        std::filesystem::current_path(root / "cwd");
    }

    // The scene at path, every picture its own, the text naming the paths
    // as first written.
    void expect_whole(lvx_scene_c& scene, const std::string& path) {
        trace.lines.clear();
        ASSERT_TRUE(scene.load(at(path).c_str(), &trace)) << trace.text();
        EXPECT_EQ(trace.warning_count, 0) << trace.text();
        for (size_t k = 0; k < scene_map_kinds().size(); ++k) expect_scene_map_picture(scene, k);
    }
    std::vector<std::string> sorted_paths(const std::string& path) {
        std::vector<std::string> paths = scene_file_paths(read(path));
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        return paths;
    }

    trace_lines_c trace;
    std::vector<std::string> written;            // by kind
    std::vector<std::string> reached_from_copy;  // by kind, from other/copy
};

TEST_F(SceneMapPaths, a_saved_scene_keeps_its_paths_and_opens_whole_after_its_folder_moves) {
    std::vector<std::string> expected = written;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(sorted_paths("proj/scene/scene.lvx"), expected);
    {
        lvx_scene_c scene;
        expect_whole(scene, "proj/scene/scene.lvx");
        ASSERT_TRUE(scene.save(at("proj/scene/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    }
    EXPECT_EQ(sorted_paths("proj/scene/scene.lvx"), expected);

    std::filesystem::rename(root / "proj", root / "moved");
    lvx_scene_c scene;
    expect_whole(scene, "moved/scene/scene.lvx");
    for (size_t k = 0; k < written.size(); ++k)
        EXPECT_STREQ(scene_map_path(scene, k), written[k].c_str()) << scene_map_kinds()[k].name;
    ASSERT_TRUE(scene.save(at("moved/scene/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    EXPECT_EQ(sorted_paths("moved/scene/scene.lvx"), expected);
}

// Saved into another folder, the scene reaches every picture from there by
// a relative path (the absolute one stays); a save that fails leaves the
// paths as they were.
TEST_F(SceneMapPaths, a_save_as_into_another_folder_reaches_the_pictures_from_there) {
    lvx_scene_c scene;
    expect_whole(scene, "proj/scene/scene.lvx");
    write("blocker", "a file where a folder would be");
    EXPECT_FALSE(scene.save(at("blocker/scene/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_NONE));
    for (size_t k = 0; k < written.size(); ++k)
        EXPECT_STREQ(scene_map_path(scene, k), written[k].c_str()) << scene_map_kinds()[k].name;

    ASSERT_TRUE(scene.save(at("other/copy/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    std::vector<std::string> expected = reached_from_copy;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_paths("other/copy/scene.lvx"), expected);

    std::filesystem::create_directories(root / "cwd2");
    std::filesystem::current_path(root / "cwd2");
    lvx_scene_c copy;
    expect_whole(copy, "other/copy/scene.lvx");
}

}  // namespace
