// Material files (".lxm") and the material group that scene files and
// real-time scripts embed: the material's blocks, its layers and its
// thumbnail in one inic group.
#include <cstdio>

#include "foundation/file_save.h"
#include "foundation/image/thumbnail.h"
#include "foundation/inic/inic.h"
#include "foundation/path.h"
#include "render/material/file_banner.h"
#include "render/material/map.h"
#include "render/material/map_places.h"
#include "render/material/material.h"

namespace {

constexpr int32_t material_file_version = 256;

const inic_group_c* material_group(const inic_group_c& root) {
    for (int32_t i = 0; i < root.count("materialDef"); ++i)
        if (const inic_group_c* group = root.get_group("materialDef", i)) return group;
    return nullptr;
}

}  // namespace

int32_t material_c::write_group(std::FILE* file, const char* group_name) const {
    bool written = save_inic(file, group_name, "", false);
    for (const std::unique_ptr<layer_c>& layer : layers) {
        std::fputc('\n', file);
        written = layer->save_inic(file, "layerDef", "\t", true) && written;
    }
    thumbnail_write(file, preview);
    std::fputs("}\n\n", file);
    return written && !std::ferror(file) ? 1 : 0;
}

int32_t material_c::save(const char* path, str_c* why) {
    // The file names the pictures of relative map paths from its own
    // folder; the material keeps its paths as written, read from where they
    // were (it stays the scene's, whose next save writes them as before).
    map_places_c places;
    const str_c folder = path_get_directory(path);
    for_each_map([&](lvx_map_c& map) { places.rebase(map, folder.c_str(), nullptr); });
    file_save_c save(path, true);
    if (std::FILE* file = save.file()) {
        std::fprintf(file, "%s\nLXMVersion %d\n\n", file_banner, material_file_version);
        // A full disk must not pass for a saved material.
        if (write_group(file, "materialDef") != 0 && save.commit()) return 1;
        save.abandon();
    }
    if (why) why->set(*save.reason() ? save.reason() : "the material could not be written");
    return 0;
}

int32_t material_c::read_group(const inic_group_c* group) {
    if (!group) return 0;
    const int32_t n = group->count("layerDef");
    reset();
    load_inic(group);
    for (int32_t i = 0; i < n; ++i) {
        const inic_group_c* own = group->get_group("layerDef", i);
        // A quoted or missing type word gives null, which names a basic layer.
        const int32_t index = add_layer_by_name(own ? own->get_identifier("type", "basic") : nullptr);
        if (!layer(index)->load_inic(own)) return 0;
    }
    thumbnail_read(*group, &preview);
    return 1;
}

int32_t material_c::load(const char* path, bool* paths_changed) {
    const str_c name = blocks[MATERIAL_BLOCK_PARAMS].value(PARAMS_NAME)->value.get_text();
    inic_c text;
    if (!text.load(path)) return 0;
    const inic_group_c* group = material_group(text.root);
    if (!group || !read_group(group)) return 0;
    blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, name.c_str());
    blocks[MATERIAL_BLOCK_PARAMS].refresh_control(PARAMS_NAME);

    if (paths_changed) *paths_changed = false;
    const str_c folder = path_get_directory(path);
    for_each_map([&](lvx_map_c& map) {
        if (map.submap->expand_path(folder.c_str()) && paths_changed) *paths_changed = true;
    });
    return 1;
}

int32_t read_material_thumbnail(const char* path, img_c* image) {
    inic_c text;
    if (!image || !text.load(path)) return 0;
    const inic_group_c* group = material_group(text.root);
    if (!group || !group->get_group("ditherDef", 0)) return 0;
    image->create(material_preview_size, material_preview_size, OZMSDK_IMG_FORMAT_RGB8);
    thumbnail_read(*group, image);
    return 1;
}

bool read_material_name(const char* path, str_c& name) {
    inic_c text;
    if (!text.load(path)) return false;
    const inic_group_c* group = material_group(text.root);
    if (!group) return false;
    // The blocks alone: layers, maps and thumbnail stay unread.
    material_c held;
    held.load_inic(group);
    name = str_c("%s", held.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME));
    return true;
}
