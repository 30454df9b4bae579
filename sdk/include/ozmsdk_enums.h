#pragma once
// The enums that the engine, graphics and section families exchange, all
// 32-bit. OZMSDK_HAL and OZMSDK_PRIMITIVES come with the graphics layer's
// records, OZMSDK_IMG_FORMAT with the image ids.

#include <cstdint>

#include "foundation/image/img_format_id.h"
#include "rt/hal/hal_types.h"

// Quality level; 0 becomes 4 at start-up, and the Direct3D 9 and OpenGL
// back ends lower it to 3 at most.
enum OZMSDK_SPEC : int32_t {
    OZMSDK_SPEC_AUTODETECT = 0,
    OZMSDK_SPEC_LOW = 1,
    OZMSDK_SPEC_MEDIUM = 2,
    OZMSDK_SPEC_HIGH = 3,
    OZMSDK_SPEC_VERY_HIGH = 4,
};

enum OZMSDK_MSAA : int32_t {
    OZMSDK_MSAA_NONE = 0,
    OZMSDK_MSAA_2X = 1,
    OZMSDK_MSAA_4X = 2,
    OZMSDK_MSAA_6X = 3,
    OZMSDK_MSAA_8X = 4,
};

enum OZMSDK_DISPLAY : int32_t {
    OZMSDK_DISPLAY_VGA = 0,
    OZMSDK_DISPLAY_PASSIVE_STEREO = 1,
    OZMSDK_DISPLAY_ACTIVE_STEREO = 2,
};

// Result of ozmsdk_engine_c::ignition.
enum OZMSDK_IGNITION : int32_t {
    OZMSDK_IGNITION_OK = 0,  // the engine ran and its loop ended
    OZMSDK_IGNITION_FAILED = -1,
};

enum OZMSDK_CULL_MODE : int32_t {
    OZMSDK_CULL_NONE = 0,
    OZMSDK_CULL_FRONT = 1,  // culls clockwise faces
    OZMSDK_CULL_BACK = 2,   // culls counter-clockwise faces
};

enum OZMSDK_FILL_MODE : int32_t {
    OZMSDK_FILL_POINT = 0,
    OZMSDK_FILL_WIREFRAME = 1,
    OZMSDK_FILL_SOLID = 2,
};

enum OZMSDK_FILTER : int32_t {
    OZMSDK_FILTER_NEAREST = 0,    // point sampling, no mip levels
    OZMSDK_FILTER_LINEAR = 1,     // no mip levels
    OZMSDK_FILTER_BILINEAR = 2,   // nearest mip level
    OZMSDK_FILTER_TRILINEAR = 3,  // linear between mip levels
};

enum OZMSDK_ADDRESS_MODE : int32_t {
    OZMSDK_ADDRESS_WRAP = 0,
    OZMSDK_ADDRESS_CLAMP = 1,
};
