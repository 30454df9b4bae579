#pragma once
// An axis-aligned box of the real-time engine and of the exported API: the
// minimum corner, then the maximum corner, six floats filled and read by its
// users. The default constructor leaves them unset.

#include <type_traits>

#include "rt/math/vec.h"

class ozmsdk_box3_c {
public:
    ozmsdk_vec3_c minimum, maximum;
};

static_assert(sizeof(ozmsdk_box3_c) == 6 * sizeof(float) && std::is_standard_layout_v<ozmsdk_box3_c> &&
              std::is_trivially_copyable_v<ozmsdk_box3_c>);
