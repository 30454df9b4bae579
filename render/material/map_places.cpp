/*
 * Records, per map, the submap pointer with a bitmap's "Path", its last-read path and the folder.
 * Rebasing records first and then rewrites, and restore writes everything back and empties the
 * list. A submap that is not a bitmap has only its folder recorded and put back.
 */
#include "render/material/map_places.h"

#include "foundation/trace.h"
#include "render/material/map.h"
#include "render/material/submap_bitmap.h"

void map_places_c::keep(const lvx_map_c& map) {
    lvx_submap_c* submap = map.submap.get();
    const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(submap);
    // Not a bitmap: both paths are recorded empty.
    places.push_back({submap, str_c("%s", bitmap ? bitmap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH) : ""),
                      bitmap ? bitmap->last_read_path() : str_c(), submap->folder});
}

void map_places_c::rebase(lvx_map_c& map, const char* folder, trace_c* trace) {
    keep(map);
    // Recorded before the rewrite so restore can undo it. A warning is written only when the
    // rewrite fails and trace is given.
    if (map.submap->rebase_path(folder) || !trace) return;
    const auto* bitmap = dynamic_cast<const lvx_submap_bitmap_c*>(map.submap.get());
    trace->warning("The path of bitmap %s from %s is too long to be written: the file names it from %s as before",
                   bitmap ? bitmap->file_path().c_str() : "", folder, map.submap->folder.c_str());
}

void map_places_c::restore() {
    for (const place_t& place : places) {
        if (auto* bitmap = dynamic_cast<lvx_submap_bitmap_c*>(place.submap))
            bitmap->set_place(place.path.c_str(), place.last_read.c_str(), place.folder.c_str());
        else
            place.submap->folder = place.folder;
    }
    // Emptied so the destructor's own restore does nothing a second time.
    places.clear();
}
