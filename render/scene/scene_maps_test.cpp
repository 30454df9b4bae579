// A scene's map paths as written: every kind of map read from the scene's
// folder whatever the current directory, saved as it was written, found
// again after the folder moves, and still reaching its picture from the
// folder of a Save As; a material saved into a library elsewhere reaches
// them from there and leaves the scene's paths alone.

#include "render/scene/scene_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/material/layer.h"
#include "render/material/material.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps_testing.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"
#include "ui/pblock/pchange.h"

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

// Every map of a material as its bitmap names it: the path as written and
// the folder it is read from.
std::vector<std::string> map_places(const material_c& material) {
    std::vector<std::string> places;
    material.for_each_map([&](lvx_map_c& map) {
        places.push_back(std::string(map.submap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH)) + " from " +
                         map.submap->folder.c_str());
    });
    return places;
}

// Saved into a library folder outside the scene's, a material with a
// picture in every kind of map it has, named in every way a path is
// written, leaves a file from whose folder each is found; the scene's
// material keeps its paths byte for byte, nothing is reported as an edit,
// and the scene's next save writes what it wrote before.
TEST_F(SceneMapPaths, a_material_saved_to_a_library_elsewhere_leaves_the_scenes_paths_as_written) {
    lvx_scene_c scene;
    expect_whole(scene, "proj/scene/scene.lvx");
    material_c& wall = *scene.get_material("Wall");
    wall.add_layer(LAYER_BASIC);
    wall.add_layer(LAYER_EMITTER);
    std::vector<rgb8_t> colours;
    wall.for_each_map([&](lvx_map_c& map) {
        const int32_t i = int32_t(colours.size());
        const std::string name = "mat_" + std::to_string(i) + ".tga";
        // Each way a path is written, and the folder it comes to.
        const struct {
            std::string path;
            std::filesystem::path folder;
        } ways[] = {
            {"maps\\" + name, root / "proj/scene/maps"},      {"maps/" + name, root / "proj/scene/maps"},
            {"../shared/" + name, root / "proj/shared"},      {"..\\shared\\" + name, root / "proj/shared"},
            {"maps/../maps/" + name, root / "proj/scene/maps"}, {at("elsewhere/" + name), root / "elsewhere"},
        };
        const auto& way = ways[size_t(i) % std::size(ways)];
        img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        colours.push_back({uint8_t(40 + 9 * i), uint8_t(200 - 11 * i), 99});
        image.fill(&colours.back());
        std::filesystem::create_directories(way.folder);
        ASSERT_TRUE(image.save((way.folder / name).string().c_str(), 0));
        map.factor_block.set_int(MAP_ACTIVE, 1);
        ASSERT_TRUE(map.submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, way.path.c_str()));
    });
    ASSERT_EQ(colours.size(), 18u) << "the material's four own maps and its layers' weights and slots";
    const std::string scene_path = at("proj/scene/scene.lvx");
    ASSERT_TRUE(scene.save(scene_path.c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    const std::string saved_text = read("proj/scene/scene.lvx");
    const std::vector<std::string> before = map_places(wall);

    int32_t reports = 0;
    const pchange_hook_t hook = pchange_set_hook([&] { ++reports; });
    std::filesystem::create_directories(root / "library/wood");
    const std::string library_file = at("library/wood/wall.lxm");
    str_c why;
    EXPECT_EQ(wall.save(library_file.c_str(), &why), 1) << why.c_str();
    pchange_set_hook(hook);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(map_places(wall), before);
    ASSERT_TRUE(scene.save(scene_path.c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
    const std::string resaved_text = read("proj/scene/scene.lvx");
    EXPECT_EQ(scene_file_paths(resaved_text), scene_file_paths(saved_text));
    EXPECT_TRUE(resaved_text == saved_text) << "the scene's text byte for byte";

    // The library's file, read from another working folder: each map finds
    // its own picture.
    std::filesystem::create_directories(root / "cwd2");
    std::filesystem::current_path(root / "cwd2");
    material_c loaded;
    ASSERT_EQ(loaded.load(library_file.c_str()), 1);
    std::vector<const lvx_submap_bitmap_c*> found;
    loaded.for_each_map([&](lvx_map_c& map) {
        found.push_back(dynamic_cast<const lvx_submap_bitmap_c*>(map.submap.get()));
    });
    ASSERT_EQ(found.size(), colours.size());
    for (size_t i = 0; i < found.size(); ++i) {
        ASSERT_NE(found[i], nullptr);
        const str_c file = found[i]->file_path();
        img_c picture;
        ASSERT_TRUE(picture.load(file.c_str())) << i << ": " << file.c_str();
        EXPECT_EQ(std::memcmp(picture.pixel_at(1, 1), &colours[i], 3), 0) << i << ": " << file.c_str();
    }
}

}  // namespace
