/*
 * Checks lvx_mesh_c on meshes from make_triangle_mesh, whose corners, uvs and normals are known,
 * so each expected box, area and tangent can be worked out by hand. Area and box are taken from
 * whatever geometry() returns: the shell's faces while a shell is set, the mesh's own otherwise,
 * and none after free_data, even though the counts stay.
 */
#include "render/scene/mesh.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/scene/mesh_shell.h"
#include "render/scene/mesh_testing.h"

namespace {

TEST(mesh, construction_allocates_zeroed_arrays_only_for_counts) {
    lvx_mesh_c empty;
    EXPECT_EQ(empty.vertices, nullptr);
    EXPECT_EQ(empty.faces, nullptr);
    EXPECT_TRUE(empty.bbox.empty);

    // Only the vertex array is made, because the face count is 0, and its entries start zeroed.
    lvx_mesh_c mesh(nullptr, 2, 0);
    ASSERT_NE(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.vertices[1].position[2], 0);
    EXPECT_EQ(mesh.faces, nullptr);
    EXPECT_EQ(mesh.face_count, 0);
}

TEST(mesh, box_covers_only_the_vertices_faces_use) {
    // The seven unused vertices sit at x = 3000 up to 9000, so a box that took them in would reach
    // far past 40.96.
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(1, 40.96, 7));
    mesh->compute_area_bbox();
    EXPECT_EQ(mesh->bbox.min[0], 0);
    EXPECT_EQ(mesh->bbox.max[0], 40.96);
    EXPECT_EQ(mesh->bbox.max[1], 40.96);
    EXPECT_EQ(mesh->bbox.max[2], 0);
}

TEST(mesh, area_is_in_square_metres_and_degenerate_faces_add_nothing) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(2, 2 * 40.96));  // legs of 2 m
    mesh->faces[1].vertex_index[2] = 1;  // two equal corners
    mesh->compute_area_bbox();
    // Face 0 alone gives 2 * 2 / 2 = 2 m²; face 1, with corners 0, 1, 1, spans nothing.
    EXPECT_DOUBLE_EQ(mesh->area, 2.0);
}

TEST(mesh, tangents_follow_the_texture_directions) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(1, 3.0, 1));
    // Turn the mapping: u now grows along +y, v along -x.
    mesh->faces[0].uv[1][0] = 0;
    mesh->faces[0].uv[1][1] = -1;
    mesh->faces[0].uv[2][0] = 1;
    mesh->faces[0].uv[2][1] = 0;
    // Corner 1 at (3,0,0) now has v = -1 and corner 2 at (0,3,0) has u = 1, so each used vertex
    // should end with unit tangents (0,1,0) and (-1,0,0).
    mesh->build_tangents();
    for (int v = 0; v < 3; ++v) {
        EXPECT_NEAR(mesh->vertices[v].tangent_u[1], 1, 1e-12);
        EXPECT_NEAR(mesh->vertices[v].tangent_v[0], -1, 1e-12);
        EXPECT_NEAR(mesh->vertices[v].tangent_u[0], 0, 1e-12);
    }
    EXPECT_EQ(mesh->vertices[3].tangent_u[0], 0);  // no face: nothing gathered
}

TEST(mesh, degenerate_faces_leave_tangents_alone_and_tiny_ones_stay_unnormalised) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(2, 1e-4));
    mesh->faces[1].vertex_index[1] = 0;  // adds nothing
    mesh->build_tangents();
    // |e1 x e2| = 1e-8, so u gathers e1 * 1e-8 = 1e-12 along x.
    EXPECT_NEAR(mesh->vertices[1].tangent_u[0], 1e-12, 1e-20);
    EXPECT_EQ(mesh->vertices[1].tangent_u[1], 0);
}

TEST(mesh, shell_geometry_replaces_the_own_one_until_freed) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(1));
    std::unique_ptr<lvx_mesh_c> big(make_triangle_mesh(2, 2 * 40.96));
    // The shell starts zeroed, as one made for a render does, and it takes over these arrays;
    // free_shell releases them, so nothing here deletes them.
    mesh->shell = new mesh_shell_t{};
    mesh->shell->vertices = new mesh_vertex_t[3];
    mesh->shell->faces = new mesh_face_t[2];
    mesh->shell->vertex_count = 3;
    mesh->shell->face_count = 2;
    std::copy(big->vertices, big->vertices + 3, mesh->shell->vertices);
    std::copy(big->faces, big->faces + 2, mesh->shell->faces);

    EXPECT_EQ(mesh->geometry().face_count, 2);
    mesh->compute_area_bbox();
    // Two shell faces of 2 m² each; the mesh's own face, with legs of 40.96 units, would give only
    // 0.5 m².
    EXPECT_DOUBLE_EQ(mesh->area, 4.0);
    EXPECT_EQ(mesh->bbox.max[0], 2 * 40.96);

    mesh->free_shell();
    EXPECT_EQ(mesh->shell, nullptr);
    EXPECT_EQ(mesh->geometry().face_count, 1);
}

TEST(mesh, freed_data_keeps_counts_but_shows_no_geometry) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(4));
    mesh->free_data();
    EXPECT_EQ(mesh->face_count, 4);
    // The count outlives the arrays, so geometry() has to report no faces rather than the stored
    // count.
    EXPECT_EQ(mesh->geometry().face_count, 0);
    mesh->compute_area_bbox();  // must not touch the missing arrays
    EXPECT_EQ(mesh->area, 0);
    EXPECT_TRUE(mesh->bbox.empty);
}

}  // namespace
