#pragma once
// The graphics layer's values that cross the engine library's boundary: the
// back-end and primitive kinds, the vertex element record and the 2-D
// textured vertex. Nothing here needs more than the standard integer types.

#include <cstdint>

// Back ends, as the engine's graphics setting names them.
enum OZMSDK_HAL : int32_t {
    OZMSDK_HAL_AUTODETECT = 0,
    OZMSDK_HAL_DX9C = 1,
    OZMSDK_HAL_DX10 = 2,
    OZMSDK_HAL_OPENGL = 3,
    OZMSDK_HAL_RTRT = 4,  // also every value above
};

// Primitive kinds of the draws; 3 and 6 draw nothing.
enum OZMSDK_PRIMITIVES : int32_t {
    OZMSDK_PRIM_TRIANGLE_LIST = 0,
    OZMSDK_PRIM_TRIANGLE_FAN = 1,
    OZMSDK_PRIM_TRIANGLE_STRIP = 2,
    OZMSDK_PRIM_LINE_LIST = 4,
    OZMSDK_PRIM_LINE_STRIP = 5,
    OZMSDK_PRIM_POINT_LIST = 7,
};

// One vertex element. Usage: 1 position, 2 texture coordinate, 3 normal,
// 4 tangent, 5 binormal. Type: 0 32-bit float, 1 16-bit float, 2 normalised
// unsigned byte. Offsets accumulate per stream in element order; elements
// of one usage are numbered 0, 1, 2 in array order.
struct ozmsdk_format_desc_t {
    int32_t stream;
    int32_t usage;
    int32_t type;
    int32_t count;  // components, 1 to 4
};

// Vertex of draw_textured: position in HUD units and texture coordinate.
struct ozmsdk_hal_vt_t {
    float x, y, u, v;
};
