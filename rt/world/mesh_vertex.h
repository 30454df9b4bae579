#pragma once
// The vertex and triangle of a real-time mesh. The vertex is also the
// vertex-buffer layout and the file layout, so its bytes are fixed.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "rt/math/vec.h"

struct mdl_v_t {
    ozmsdk_vec3_c p;    // position, local space
    ozmsdk_vec2_c uv;   // texture coordinates
    ozmsdk_vec3_c n;    // normal
    ozmsdk_vec3_c t;    // tangent
    ozmsdk_vec3_c b;    // bitangent
    ozmsdk_vec2_c uv2;  // radiance-map coordinates
};

// Three vertex indices in the producer's order; no winding is enforced.
struct mdl_tri_t {
    int32_t v[3];
};

static_assert(sizeof(mdl_v_t) == 64 && std::is_trivially_copyable_v<mdl_v_t>);
static_assert(offsetof(mdl_v_t, uv) == 12 && offsetof(mdl_v_t, n) == 20 && offsetof(mdl_v_t, t) == 32 &&
              offsetof(mdl_v_t, b) == 44 && offsetof(mdl_v_t, uv2) == 56);
static_assert(sizeof(mdl_tri_t) == 12);
