#include "render/material/map_places.h"

#include "render/material/map.h"
#include "render/material/submap_bitmap.h"

void map_places_c::keep(const lvx_map_c& map) {
    lvx_submap_c* submap = map.submap.get();
    const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(submap);
    places.push_back({submap, str_c("%s", bitmap ? bitmap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH) : ""),
                      bitmap ? bitmap->last_read_path() : str_c(), submap->folder});
}

void map_places_c::rebase(lvx_map_c& map, const char* folder) {
    keep(map);
    map.submap->rebase_path(folder);
}

void map_places_c::restore() {
    for (const place_t& place : places) {
        if (auto* bitmap = dynamic_cast<lvx_submap_bitmap_c*>(place.submap))
            bitmap->set_place(place.path.c_str(), place.last_read.c_str(), place.folder.c_str());
        else
            place.submap->folder = place.folder;
    }
    places.clear();
}
