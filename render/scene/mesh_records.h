#pragma once
// The vertex and face records of triangle meshes, in scene units.

#include <cstdint>

struct mesh_vertex_t {
    double position[3];
    double tangent_u[3];  // unit direction of increasing u
    double tangent_v[3];  // unit direction of increasing v
};

struct mesh_face_t {
    int32_t vertex_index[3];  // corners 0, 1, 2
    double uv[3][2];          // per corner
    double normal[3][3];      // shading normal per corner
    uint64_t reserved;        // zero when made
};
