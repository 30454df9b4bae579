#pragma once
// Test support: meshes with known geometry.

#include <cstdint>

#include "render/scene/mesh.h"

// A mesh of n faces over the triangle (0,0,0), (a,0,0), (0,a,0) with uvs
// (0,0), (1,0), (0,1) and normals +z, every face the same, plus `unused`
// vertices that no face uses, far away.
inline lvx_mesh_c* make_triangle_mesh(int32_t n, double a = 40.96, int32_t unused = 0) {
    auto* mesh = new lvx_mesh_c(nullptr, 3 + unused, n);
    const double corners[3][3] = {{0, 0, 0}, {a, 0, 0}, {0, a, 0}};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i) mesh->vertices[c].position[i] = corners[c][i];
    for (int32_t v = 3; v < 3 + unused; ++v) mesh->vertices[v].position[0] = 1000.0 * v;
    for (int32_t f = 0; f < n; ++f) {
        mesh_face_t& face = mesh->faces[f];
        for (int c = 0; c < 3; ++c) {
            face.vertex_index[c] = c;
            face.normal[c][2] = 1;
        }
        face.uv[1][0] = 1;
        face.uv[2][1] = 1;
    }
    return mesh;
}
