#include "rt/world/uvwable.h"

#include <gtest/gtest.h>

#include "rt/world/entity_model.h"

namespace {

TEST(UvwAdjacency, SharedEdgesAndCrowdedEdges) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    mesh.create(6, 4);
    // 0-1-2 and 1-3-2 share the edge 1-2, 4-5-0 and 5-4-3 the edge 4-5;
    // corners in common elsewhere (0, 3) make no neighbours.
    mesh.tris = {{{0, 1, 2}}, {{1, 3, 2}}, {{4, 5, 0}}, {{5, 4, 3}}};
    std::unique_ptr<int32_t[]> a = mesh.triangle_adjacency();
    const int32_t expected[] = {-1, 1, -1, /**/ -1, -1, 0, /**/ 3, -1, -1, /**/ 2, -1, -1};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(a[i], expected[i]) << i;

    // Three triangles on the edge 0-1: no neighbour across it for any.
    mesh.tris = {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}, {{2, 1, 5}}};
    a = mesh.triangle_adjacency();
    for (int32_t t = 0; t < 3; ++t) EXPECT_EQ(a[3 * t], -1) << t;
    EXPECT_EQ(a[1], 3);  // 0-1-2's edge 1-2 is 2-1-5's edge 2-1
    EXPECT_EQ(a[9], 0);
}

TEST(UvwAdjacency, MapperStructsWeldThenUnweld) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    mesh.create(6, 2);
    const float p[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int32_t i = 0; i < 6; ++i) {
        mesh.verts[i].p = {p[i][0], p[i][1], 0};
        mesh.verts[i].uv = {5, 5};
    }
    mesh.tris = {{{0, 1, 2}}, {{3, 4, 5}}};
    mesh.update_bbox();
    mesh.create_uvwmapper_structs(OZMSDK_UVW_GRAPH_ADJACENCY);
    ASSERT_TRUE(mesh.adjacency);
    EXPECT_EQ(mesh.adjacency[1], 1);
    EXPECT_EQ(mesh.adjacency[5], 0);
    EXPECT_EQ(mesh.uvw_nv(), 6);  // unwelded again
    EXPECT_EQ(mesh.verts[0].uv.x, 0.0f);
    mesh.destroy_uvwmapper_structs();
    EXPECT_FALSE(mesh.adjacency);
}

// A mesh as loaded or made by a plug-in: never compiled, so its box is
// still empty. The weld finds the shared edge wherever the mesh lies.
TEST(UvwAdjacency, MeshNeverCompiledStillFindsSharedEdges) {
    for (const float offset : {0.0f, 100.0f, -2500.5f}) {
        SCOPED_TRACE(offset);
        ozm_entity_model_c model;
        ozm_entity_model_mesh_c mesh(&model);
        mesh.create(6, 2);
        const float p[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
        for (int32_t i = 0; i < 6; ++i) mesh.verts[i].p = {p[i][0] + offset, p[i][1], offset};
        mesh.tris = {{{0, 1, 2}}, {{3, 4, 5}}};
        mesh.create_uvwmapper_structs(OZMSDK_UVW_GRAPH_ADJACENCY);
        ASSERT_TRUE(mesh.adjacency);
        const int32_t expected[] = {-1, 1, -1, /**/ -1, -1, 0};
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(mesh.adjacency[i], expected[i]) << i;
    }
}

class UvwPicture : public ::testing::Test {
protected:
    void SetUp() override {
        mesh.create(3, 1);
        mesh.tris[0] = {{0, 1, 2}};
        mesh.verts[1].uv2 = {1, 0};
        mesh.verts[2].uv2 = {1, 1};
    }
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh{&model};
};

TEST_F(UvwPicture, ZeroModeSpansTheUnitSquare) {
    const uvw_view_t view = uvw_view(mesh, 128, 128, 0);
    EXPECT_FLOAT_EQ(view.scale, 122.88f);
    int32_t x0, y0, x1, y1;
    view.place({0, 0}, x0, y0);
    view.place({1, 1}, x1, y1);
    EXPECT_EQ(x0, 3);
    EXPECT_EQ(x1, 125);
    EXPECT_EQ(y0, 124);
    EXPECT_EQ(y1, 2);

    img_c image;
    ASSERT_TRUE(image.create(128, 128, OZMSDK_IMG_FORMAT_RGB8));
    const uvw_colors_t colors{{10, 20, 30}, {250, 0, 0}, {100, 100, 100}};
    mesh.display_uvw(image, 0, false, colors);
    const auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = image.pixel_at(x, y);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The wire along v = 0 on row 124. Grid line i sits at 64 + int((i / 10
    // - 0.5) 122.88) rounded down to a multiple of 4: i = 0 (major) at 0,
    // i = 1 (minor, half the grid colour) at 12, i = 4 at 52.
    EXPECT_EQ(at(60, 124), 0xfa0000);
    EXPECT_EQ(at(0, 50), 0);
    EXPECT_EQ(at(12, 50), 0x323232);
    EXPECT_EQ(at(40, 52), 0x323232);
    EXPECT_EQ(at(4, 50), 0x0a141e);
}

TEST_F(UvwPicture, FirstUvsAllZeroDrawAtTheCentre) {
    const uvw_view_t view = uvw_view(mesh, 200, 100, 1);
    EXPECT_FLOAT_EQ(view.scale, 48);
    int32_t x, y;
    view.place({0, 0}, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 49);
}

}  // namespace
