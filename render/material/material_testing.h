#pragma once
// Test support: a render worker, an empty scene query and a hit to evaluate
// layers and materials at, map rows switched on with constant textures, and
// the map of a map row and the file its bitmap reads.

#include <cstdint>
#include <memory>

#include "render/engine/ray_hit.h"
#include "render/engine/thread.h"
#include "render/material/map.h"
#include "render/material/ray_query_testing.h"
#include "render/material/submap_bitmap.h"
#include "render/material/submap_testing.h"
#include "ui/pblock/pblock.h"

// Switches the map row on with a submap of the given field; returns the
// submap so tests can see what it was asked.
inline test_submap_c& set_map(pblock_c& block, int32_t value, test_submap_c::field_t field) {
    auto* map = static_cast<lvx_map_c*>(block.custom_data(value));
    auto submap = std::make_unique<test_submap_c>(std::move(field));
    test_submap_c& result = *submap;
    map->submap = std::move(submap);
    map->factor_block.set_int(MAP_ACTIVE, 1);
    return result;
}

inline test_submap_c& set_map(pblock_c& block, int32_t value, float grey) {
    return set_map(block, value, test_submap_c::constant(grey));
}

// The map of a map row, and the file a bitmap map reads.
inline lvx_map_c& map_of(pblock_c& block, int32_t value) {
    return *static_cast<lvx_map_c*>(block.custom_data(value));
}

inline const char* bitmap_path(lvx_map_c& map) { return map.submap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH); }

struct evaluation_t {
    evaluation_t() {
        hit.uv[0] = 0.25;
        hit.uv[1] = 0.75;
        hit.normal[2] = 1;
    }
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 1, nullptr};
    brute_force_query_c tree;
    ray_hit_t hit;
};
