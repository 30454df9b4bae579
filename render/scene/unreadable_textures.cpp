#include "render/scene/unreadable_textures.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "foundation/trace.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"
#include "render/scene/scene.h"
#include "render/scene/scene_maps.h"

namespace {

class unreadable_textures_c {
public:
    explicit unreadable_textures_c(trace_c& trace) : trace(trace) {}

    void check(const lvx_map_c& map) {
        if (!map.active()) return;
        const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(map.submap.get());
        if (!bitmap || bitmap->loaded) return;
        const char* path = bitmap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH);
        if (*path) {
            if (!reported.insert(path).second) return;
            // A relative path as written says nothing of the folder it was
            // looked for in.
            const str_c file = bitmap->file_path();
            if (std::strcmp(file.c_str(), path) == 0)
                trace.warning("Texture %s could not be read: shown as a placeholder", path);
            else
                trace.warning("Texture %s could not be read from %s: shown as a placeholder", path, file.c_str());
            return;
        }
        // The map's own path line only names the map (the map editor writes
        // its bitmap's file name there); the picture is its bitmap's Path.
        const char* named = map.path();
        if (*named && std::strcmp(bitmap->get_display_name().c_str(), named) != 0 && reported.insert(named).second)
            trace.warning("Texture %s is named only by its map's path line, not by its bitmap's Path: shown as a "
                          "placeholder",
                          named);
    }

private:
    trace_c& trace;
    std::unordered_set<std::string> reported;
};

}  // namespace

void warn_unreadable_textures(const lvx_scene_c& scene, trace_c& trace) {
    unreadable_textures_c unreadable(trace);
    for_all_scene_maps(scene, [&unreadable](lvx_map_c& map) { unreadable.check(map); });
}
