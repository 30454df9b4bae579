#pragma once
// Where the bitmaps of maps find their pictures ("Path" and the folder it
// is read from), kept to be put back after a write that changes them (an
// archive pointing them at its own names, a save that fails): when the
// keeper goes, unless it forgets them first.

#include <vector>

#include "foundation/str.h"

class lvx_map_c;
class lvx_submap_c;
class trace_c;

class map_places_c {
public:
    map_places_c() = default;
    map_places_c(const map_places_c&) = delete;
    map_places_c& operator=(const map_places_c&) = delete;
    ~map_places_c() { restore(); }

    // Keeps where the map's submap finds its resource; that submap must
    // outlive the keeper.
    void keep(const lvx_map_c& map);
    // Keeps the map's place, then rewrites a relative path to name its
    // picture from the folder of a file being written (rebase_path); a path
    // that cannot be is a warning to trace.
    void rebase(lvx_map_c& map, const char* folder, trace_c* trace);
    // Every kept place back as it was, nothing read again; then none kept.
    void restore();
    // The changes stay.
    void forget() { places.clear(); }

private:
    struct place_t {
        lvx_submap_c* submap;
        str_c path;  // "Path" of a bitmap
        str_c last_read;  // the bitmap's path last read
        str_c folder;
    };
    std::vector<place_t> places;
};
