#pragma once
// Test support: a scene naming a picture of its own in every kind of map it
// has (a material's opacity and toon maps, the environment, background and
// reflection maps, the blending set's diaphragm maps, two keyframes'
// transition maps), each picture 2 x 2 pixels of a colour of its own, and
// the paths a scene file names.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "render/frame/tonemap_keyframe.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/scene.h"

struct scene_map_kind_t {
    const char* name;
    std::function<lvx_map_c*(lvx_scene_c&)> map;
};

inline lvx_map_c* map_row(pblock_c& block, int32_t value) { return static_cast<lvx_map_c*>(block.custom_data(value)); }

inline const std::vector<scene_map_kind_t>& scene_map_kinds() {
    static const std::vector<scene_map_kind_t> kinds = {
        {"material opacity",
         [](lvx_scene_c& s) { return map_row(s.get_material("Wall")->blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY); }},
        {"material toon map",
         [](lvx_scene_c& s) { return map_row(s.get_material("Wall")->blocks[MATERIAL_BLOCK_TOON], TOON_MAP1); }},
        {"environment", [](lvx_scene_c& s) { return map_row(s.environment_block, MAPPING_MAP); }},
        {"background", [](lvx_scene_c& s) { return map_row(s.background_block, MAPPING_MAP); }},
        {"reflection", [](lvx_scene_c& s) { return map_row(s.reflection_block, MAPPING_MAP); }},
        {"diaphragm aperture",
         [](lvx_scene_c& s) { return map_row(s.tonemap.lens[TONEMAP_SET_BLENDING], TONEMAP_LENS_APERTURE); }},
        {"diaphragm obstacle",
         [](lvx_scene_c& s) { return map_row(s.tonemap.lens[TONEMAP_SET_BLENDING], TONEMAP_LENS_OBSTACLE); }},
        {"first keyframe's transition",
         [](lvx_scene_c& s) {
             return map_row(s.tonemap.find_or_create_keyframe(0)->layer(TONEMAP_SET_BLENDING, 2), LAYER_MAP);
         }},
        {"later keyframe's transition",
         [](lvx_scene_c& s) {
             return map_row(s.tonemap.find_or_create_keyframe(10)->layer(TONEMAP_SET_BLENDING, 0), LAYER_MAP);
         }},
    };
    return kinds;
}

inline rgb8_t scene_map_colour(size_t kind) {
    return {uint8_t(20 + 25 * kind), uint8_t(230 - 20 * kind), uint8_t(7 * kind)};
}

// The picture of the kind, written into folder (made on the way) under
// name, which may hold any character of the code page of the system's
// paths.
inline void write_scene_map_picture(size_t kind, const std::filesystem::path& folder, const std::string& name) {
    img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    const rgb8_t colour = scene_map_colour(kind);
    image.fill(&colour);
    std::filesystem::create_directories(folder);
    const std::string path = folder.string() + "/" + name;
    EXPECT_TRUE(image.save(path.c_str(), 0)) << path;
}

// The kind's map on, its bitmap naming path as written.
inline void name_scene_map_picture(lvx_scene_c& scene, size_t kind, const char* path) {
    lvx_map_c* map = scene_map_kinds()[kind].map(scene);
    ASSERT_NE(map, nullptr) << scene_map_kinds()[kind].name;
    map->factor_block.set_int(MAP_ACTIVE, 1);
    ASSERT_TRUE(map->submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path));
}

inline const char* scene_map_path(lvx_scene_c& scene, size_t kind) {
    return scene_map_kinds()[kind].map(scene)->submap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH);
}

// The kind's bitmap shows its own picture.
inline void expect_scene_map_picture(lvx_scene_c& scene, size_t kind) {
    SCOPED_TRACE(scene_map_kinds()[kind].name);
    const lvx_map_c* map = scene_map_kinds()[kind].map(scene);
    ASSERT_NE(map, nullptr);
    const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(map->submap.get());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(bitmap->loaded) << bitmap->file_path().c_str();
    ASSERT_EQ(bitmap->image().w(), 2);
    const rgb8_t colour = scene_map_colour(kind);
    EXPECT_EQ(std::memcmp(bitmap->image().pixel_at(1, 1), &colour, 3), 0);
}

// Every non-empty quoted "path" a scene file's text names, in order.
inline std::vector<std::string> scene_file_paths(const std::string& text) {
    std::vector<std::string> paths;
    const std::string key = "path \"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t begin = at + key.size(), end = text.find('"', begin);
        if (end != std::string::npos && end > begin) paths.push_back(text.substr(begin, end - begin));
    }
    return paths;
}
