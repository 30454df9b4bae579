/*
 * Builds one model mesh through the scene API in the fixture, then checks the uvwable wrapper the
 * scene makes for it. The checks cover triangle centres and normals (including a degenerate
 * triangle), the unweld and adjacency graphs, reading back a UV, and drawing the layout in theme
 * colours.
 */
#include "ozmsdk_uvwable.h"

#include <gtest/gtest.h>

#include <memory>

#include "ozmsdk_img.h"
#include "ozmsdk_scene.h"
#include "ui/theme.h"

namespace {

// A model of one mesh: the square (0, 0) .. (3, 3) split along its diagonal
// from corner 0 to corner 2 into (0, 1, 2) and (0, 2, 3), and a third
// triangle of three collinear points.
class SdkUvwable : public ::testing::Test {
protected:
    void SetUp() override {
        ozmsdk_vec3_c origin(0), up(0, 0, 1);
        scene.add_entity(OZMSDK_ENTITY_MODEL, "m", &origin);
        auto* model = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
        model->create(1);
        // Mesh 0 gets the 7 points and 3 triangles filled in below.
        model->create_mesh(0, 7, 3, 0);
        ozmsdk_vec3_c p[7] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
        for (int i = 0; i < 7; ++i) model->set_mesh_v(0, i, &p[i], &up);
        model->set_mesh_t(0, 0, 0, 1, 2);
        model->set_mesh_t(0, 1, 0, 2, 3);
        model->set_mesh_t(0, 2, 4, 5, 6);
        // The model wrapper is only needed for filling the mesh. The uvwable wrapper is asked from
        // the scene separately and owned by the fixture.
        ozmsdk_scene_c::destroy_entity_wrapper(model);
        mesh.reset(scene.create_uvwable_wrapper(OZMSDK_ENTITY_MODEL, 0, 0));
        ASSERT_NE(mesh, nullptr);
    }

    ozmsdk_scene_c scene;
    std::unique_ptr<ozmsdk_uvwable_c> mesh;
};

TEST_F(SdkUvwable, TriangleCentresAndNormals) {
    ozmsdk_vec3_c v;
    mesh->uvw_tc(0, &v);
    // The centre of (0,0), (3,0), (3,3) is (6/3, 3/3) = (2, 1).
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.y, 1);
    // The triangle (0, 0, 0), (3, 0, 0), (0, 3, 0).
    mesh->uvw_tc(1, &v);
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_TRUE(mesh->uvw_tN(1, &v));
    EXPECT_FLOAT_EQ(v.z, 1);
    v = ozmsdk_vec3_c(9);
    // Triangle 2 is (5,0,0), (6,0,0), (7,0,0): collinear, so the cross product is zero. Presetting
    // v to 9 shows that the call overwrites it with (0,0,1).
    EXPECT_FALSE(mesh->uvw_tN(2, &v));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 1);
}

TEST_F(SdkUvwable, UnweldGivesEveryCornerItsOwnVertex) {
    ASSERT_TRUE(mesh->create_uvwmapper_structs(OZMSDK_UVW_GRAPH_UNWELD));
    EXPECT_EQ(mesh->uvw_nt(), 3);
    // Three triangles with three vertices of their own each give 9.
    EXPECT_EQ(mesh->uvw_nv(), 3 * mesh->uvw_nt());
    ozmsdk_t_t t;
    mesh->uvw_t(1, &t);
    ozmsdk_v_t corner;
    // Triangle 1 is (0, 2, 3), so corner c comes from point 3 at (0, 3).
    mesh->uvw_v(t.c, &corner);
    EXPECT_EQ(corner.p.x, 0);
    EXPECT_EQ(corner.p.y, 3);
    // The unweld graph builds no adjacency, so every edge query gives -1.
    EXPECT_EQ(mesh->uvw_ta(0, 0), -1);  // no adjacency asked for
}

TEST_F(SdkUvwable, AdjacencyFindsTheSharedDiagonal) {
    ASSERT_TRUE(mesh->create_uvwmapper_structs(OZMSDK_UVW_GRAPH_ADJACENCY));
    // This graph also gives each triangle corner its own vertex: 3 × 3 = 9.
    EXPECT_EQ(mesh->uvw_nv(), 9);
    // Edge 2 of (0, 1, 2) runs 2 -> 0, edge 0 of (0, 2, 3) runs 0 -> 2.
    EXPECT_EQ(mesh->uvw_ta(0, 2), 1);
    EXPECT_EQ(mesh->uvw_ta(1, 0), 0);
    // These edges lie on the square's border. The collinear triangle's edges are not checked.
    for (auto [t, k] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 2}}) EXPECT_EQ(mesh->uvw_ta(t, k), -1) << t << k;
    mesh->destroy_uvwmapper_structs();
    // Destroying the structures drops the adjacency again.
    EXPECT_EQ(mesh->uvw_ta(0, 2), -1);

    ozmsdk_vec2_c uv(0.5f, 0.25f);
    // Vertex 4 is written after the structures are gone and is expected to read back unchanged.
    mesh->uvw_set_uv(4, &uv);
    ozmsdk_v_t v;
    mesh->uvw_v(4, &v);
    EXPECT_EQ(v.uv.x, 0.5f);
    EXPECT_EQ(v.uv.y, 0.25f);
}

TEST_F(SdkUvwable, TheLayoutIsDrawnInTheInterfacesColours) {
    // The square's UVs span the unit square.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        ozmsdk_vec2_c at(uv[i][0], uv[i][1]);
        mesh->uvw_set_uv(i, &at);
    }
    ozmsdk_img_c image(64, 64, OZMSDK_IMG_FORMAT_RGB8);
    // Set 1, outlines only (no fill).
    mesh->display_uvw(&image, 1, false);
    auto is = [&](int x, int y, int theme) {
        // RGB8 pixels are 3 bytes each, with rows of 64 pixels read back to back.
        const unsigned char* p = image.buf() + 3 * (y * 64 + x);
        return p[0] == theme_color_r(theme) && p[1] == theme_color_g(theme) && p[2] == theme_color_b(theme);
    };
    // The corner is expected in theme colour 11, the background.
    EXPECT_TRUE(is(0, 0, 11));
    int wire = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) wire += is(x, y, 12);
    // More than 64 wire pixels, which is more than one full row or column.
    EXPECT_GT(wire, 64);
}

}  // namespace
