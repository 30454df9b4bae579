#pragma once
// What a UVW mapper asks a mesh to prepare (create_uvwmapper_structs). The
// ids cross the engine library's boundary, so this header holds them alone.

#include <cstdint>

enum OZMSDK_UVW_GRAPH : int32_t {
    OZMSDK_UVW_GRAPH_NONE = 0,
    OZMSDK_UVW_GRAPH_UNWELD = 1,
    OZMSDK_UVW_GRAPH_ADJACENCY = 2,
};
