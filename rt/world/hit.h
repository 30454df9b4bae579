#pragma once
// The records that the hit tests fill: a ray hit on an entity and a hit on a
// tracker handle. Both are exported as they stand, so their layouts are
// fixed to the byte. A cleared record (all bytes zero) is a miss.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "rt/math/vec.h"

struct ozmsdk_hit_t {
    bool hit;
    ozmsdk_vec3_c point;      // world space after the scene's hit test
    ozmsdk_vec3_c tangent;    // left in the entity's local space
    ozmsdk_vec3_c bitangent;  // likewise
    ozmsdk_vec3_c normal;     // world space after the scene's hit test
    float dist;               // along the ray
    int32_t kind;             // OZMSDK_ENTITY of the entity hit
    int32_t index;            // in its kind's list
    int32_t mesh;             // within a model
    int32_t tri;              // within the mesh
    float u, v;               // barycentric coordinates in the triangle

    void clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

// Handle bits of a tracker hit: one axis, two axes (a plane handle) or all
// three (the scale centre).
enum TRACKER_BITS : int32_t {
    TRACKER_BITS_X = 1,
    TRACKER_BITS_Y = 2,
    TRACKER_BITS_Z = 4,
    TRACKER_BITS_XY = 3,
    TRACKER_BITS_XZ = 5,
    TRACKER_BITS_YZ = 6,
    TRACKER_BITS_ALL = 255,
};

struct ozmsdk_sel_hit_t {
    bool hit;
    int32_t bits;  // TRACKER_BITS
    float dist;    // along the ray
    int32_t item;  // index of the selected object whose tracker was hit

    void clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(ozmsdk_hit_t) == 80 && std::is_trivially_copyable_v<ozmsdk_hit_t>);
static_assert(offsetof(ozmsdk_hit_t, point) == 4 && offsetof(ozmsdk_hit_t, normal) == 40 &&
              offsetof(ozmsdk_hit_t, dist) == 52 && offsetof(ozmsdk_hit_t, kind) == 56 &&
              offsetof(ozmsdk_hit_t, u) == 72);
static_assert(sizeof(ozmsdk_sel_hit_t) == 16 && offsetof(ozmsdk_sel_hit_t, bits) == 4 &&
              offsetof(ozmsdk_sel_hit_t, dist) == 8 && offsetof(ozmsdk_sel_hit_t, item) == 12);
