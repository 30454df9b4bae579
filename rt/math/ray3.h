#pragma once
// A ray of the real-time engine and of the exported API: an origin and a
// unit direction, six floats. The default constructor leaves them unset.

#include <type_traits>

#include "rt/math/vec.h"

class ozmsdk_ray3_c {
public:
    ozmsdk_vec3_c origin, direction;

    ozmsdk_ray3_c() = default;
    // The direction is stored scaled to unit length.
    ozmsdk_ray3_c(const ozmsdk_vec3_c& o, const ozmsdk_vec3_c& d) : origin(o), direction(d.unit()) {}
};

static_assert(sizeof(ozmsdk_ray3_c) == 6 * sizeof(float) && std::is_standard_layout_v<ozmsdk_ray3_c> &&
              std::is_trivially_copyable_v<ozmsdk_ray3_c>);
