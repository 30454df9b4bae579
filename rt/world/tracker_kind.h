#pragma once
// The tracker kinds of a selection. They cross the engine library's
// boundary, so this header holds the ids alone.

#include <cstdint>

enum OZMSDK_TRACKER : int32_t {
    OZMSDK_TRACKER_MOVE = 2,
    OZMSDK_TRACKER_ROTATE = 3,
    OZMSDK_TRACKER_SCALE = 4,
    // every other value: the pivot tracker, which moves like MOVE
};
