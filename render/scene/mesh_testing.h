#pragma once
// Test support: meshes with known geometry.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "render/scene/mesh.h"
#include "render/scene/object.h"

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

// A mesh of `faces` faces over vertices that depend on seed, so that every
// number stored is one of its own, added to the object.
inline lvx_mesh_c* add_seeded_mesh(lvx_object_c& object, material_c* material, int32_t vertices, int32_t faces,
                                   double seed) {
    lvx_mesh_c* mesh = object.add_mesh(material);
    mesh->allocate(vertices, faces);
    for (int32_t v = 0; v < vertices; ++v)
        for (int32_t c = 0; c < 3; ++c) mesh->vertices[v].position[c] = seed + v * 1.25 + c * 0.0625;
    for (int32_t f = 0; f < faces; ++f) {
        mesh_face_t& face = mesh->faces[f];
        for (int32_t c = 0; c < 3; ++c) {
            face.vertex_index[c] = (f + c) % vertices;
            face.uv[c][0] = seed * 0.5 + f + c;
            face.uv[c][1] = -0.125 * c;
            face.normal[c][0] = 0.25 * c;
            face.normal[c][1] = seed;
            face.normal[c][2] = 1.0 / (c + 1);
        }
    }
    return mesh;
}

// Every stored number of b's meshes is a's.
inline void expect_same_geometry(const lvx_object_c& a, const lvx_object_c& b) {
    ASSERT_EQ(a.meshes.count, b.meshes.count);
    for (int32_t m = 0; m < a.meshes.count; ++m) {
        const lvx_mesh_c* x = a.mesh(m);
        const lvx_mesh_c* y = b.mesh(m);
        ASSERT_EQ(x->vertex_count, y->vertex_count);
        ASSERT_EQ(x->face_count, y->face_count);
        ASSERT_NE(y->vertices, nullptr);
        for (int32_t v = 0; v < x->vertex_count; ++v)
            EXPECT_EQ(std::memcmp(x->vertices[v].position, y->vertices[v].position, 24), 0) << "vertex " << v;
        for (int32_t f = 0; f < x->face_count; ++f) {
            EXPECT_EQ(std::memcmp(x->faces[f].vertex_index, y->faces[f].vertex_index, 12), 0) << "face " << f;
            EXPECT_EQ(std::memcmp(x->faces[f].uv, y->faces[f].uv, 48), 0) << "face " << f;
            EXPECT_EQ(std::memcmp(x->faces[f].normal, y->faces[f].normal, 72), 0) << "face " << f;
        }
    }
}
