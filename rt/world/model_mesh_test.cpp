/*
 * Unit tests of the mesh editing calls on small hand-built meshes: welding of duplicated corners
 * and its distance tolerance, unwelding back to one vertex per corner, UV chart finding under
 * opposite UV winding, tangents from UV gradients and the widened bounding box. Each test fills
 * verts and tris directly after create.
 */
#include "rt/world/model_mesh.h"

#include <gtest/gtest.h>

#include "rt/world/entity_model.h"

namespace {

// A vertex in the z = 0 plane with normal +z, so the tests differ only in position and first UV.
mdl_v_t vertex(float x, float y, float u, float v) {
    mdl_v_t out{};
    out.p = {x, y, 0};
    out.uv = {u, v};
    out.n = {0, 0, 1};
    return out;
}

// Two triangles over the unit square sharing the edge (1, 0)-(0, 1), each
// with corners of its own. The second's far corner takes far_uv.
void two_triangles(ozm_entity_model_mesh_c& mesh, ozmsdk_vec2_c far_uv) {
    // The shared edge's corners are duplicated (indices 1 and 3, 2 and 5), which gives weld
    // something to merge.
    mesh.create(6, 2);
    mesh.verts = {vertex(0, 0, 0, 0), vertex(1, 0, 1, 0), vertex(0, 1, 0, 1),
                  vertex(1, 0, 1, 0), vertex(1, 1, far_uv.x, far_uv.y), vertex(0, 1, 0, 1)};
    mesh.tris = {{{0, 1, 2}}, {{3, 4, 5}}};
    mesh.update_bbox();
}

TEST(ModelMesh, WeldSharesTheCommonEdge) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    two_triangles(mesh, {1, 1});
    // Four distinct vertices remain of six, so the expected efficacy 66.7 is 4 / 6 as a
    // percentage.
    EXPECT_EQ(mesh.weld(true, true), 6);
    EXPECT_EQ(mesh.uvw_nv(), 4);
    EXPECT_NEAR(mesh.efficacy, 66.7f, 0.05f);
    // Every corner still names the position it had.
    const ozmsdk_vec3_c corners[2][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    int32_t matched = 0;
    // Counts triangles whose three corners, in order, match one expected triple by x and y; two
    // matches mean welding kept every corner's position and winding.
    for (const mdl_tri_t& tri : mesh.tris)
        for (const auto& expected : corners)
            if (mesh.verts[tri.v[0]].p[0] == expected[0].x && mesh.verts[tri.v[0]].p[1] == expected[0].y &&
                mesh.verts[tri.v[1]].p[0] == expected[1].x && mesh.verts[tri.v[1]].p[1] == expected[1].y &&
                mesh.verts[tri.v[2]].p[0] == expected[2].x && mesh.verts[tri.v[2]].p[1] == expected[2].y)
                ++matched;
    EXPECT_EQ(matched, 2);
}

TEST(ModelMesh, OppositeUvWindingSplitsIntoTwoCharts) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    // The far corner on the first triangle's side of the shared edge.
    two_triangles(mesh, {0.2f, 0.2f});
    std::vector<rad_component_t> charts;
    ozm_entity_model_mesh_c copy(&model);
    two_triangles(copy, {0.2f, 0.2f});
    copy.weld(false, false);
    EXPECT_EQ(copy.uvw_nv(), 4);
    // With true the reversed winding parts the triangles into two charts; with false they stay one
    // chart across the shared edge.
    copy.find_uv_charts(charts, true);
    EXPECT_EQ(charts.size(), 2u);
    charts.clear();
    copy.find_uv_charts(charts, false);
    EXPECT_EQ(charts.size(), 1u);

    // With both flags on, the same mesh is expected to keep all six vertices, hence efficacy 100.
    mesh.weld(true, true);
    EXPECT_EQ(mesh.uvw_nv(), 6);
    EXPECT_EQ(mesh.efficacy, 100.0f);
}

TEST(ModelMesh, WeldToleranceAndLooseVertices) {
    ozm_entity_model_c model;
    const struct {
        float apart;
        int32_t kept;
    } cases[] = {{0.5e-6f, 1}, {2e-6f, 2}, {1.0f, 2}};
    for (const auto& c : cases) {
        ozm_entity_model_mesh_c mesh(&model);
        mesh.create(2, 0);
        mesh.verts = {vertex(0.25f, 0, 0, 0), vertex(0.25f + c.apart, 0, 0, 0)};
        mesh.update_bbox();
        mesh.weld(true, true);
        EXPECT_EQ(mesh.uvw_nv(), c.kept) << c.apart;
        EXPECT_EQ(mesh.draw_ni(), 0);
    }
}

TEST(ModelMesh, UnweldGivesEveryCornerItsVertex) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    two_triangles(mesh, {1, 1});
    mesh.weld(false, false);
    mesh.unweld();
    ASSERT_EQ(mesh.uvw_nv(), 6);
    EXPECT_EQ(mesh.efficacy, 100.0f);
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(mesh.tris[k].v[c], 3 * k + c);
    EXPECT_EQ(mesh.verts[4].p.x, 1.0f);
    EXPECT_EQ(mesh.verts[4].p.y, 1.0f);
}

TEST(ModelMesh, TangentsFollowTheUvGradients) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    // u runs along -y and v along +x.
    mesh.create(3, 1);
    // Edge 0 to 1 is (2, 0) with UV change (0, 1), and edge 0 to 2 is (0, 3) with UV change (-1,
    // 0), so dp/dv runs along +x and dp/du along -y; legs 2 and 3 give area 3.
    mesh.verts = {vertex(0, 0, 0, 0), vertex(2, 0, 0, 1), vertex(0, 3, -1, 0)};
    mesh.tris = {{{0, 1, 2}}};
    mesh.compute_tangents();
    for (const mdl_v_t& v : mesh.verts) {
        EXPECT_NEAR(v.t.y, -1, 1e-6f);
        EXPECT_NEAR(v.b.x, 1, 1e-6f);
        EXPECT_NEAR(v.t.length(), 1, 1e-6f);
    }
    EXPECT_FLOAT_EQ(mesh.area(), 3);
}

TEST(ModelMesh, BoxIsWidened) {
    ozm_entity_model_c model;
    ozm_entity_model_mesh_c mesh(&model);
    two_triangles(mesh, {1, 1});
    // The unit square's box grows by 0.004096 on every side, even along z where the mesh is flat.
    EXPECT_FLOAT_EQ(mesh.bbox.minimum.x, -0.004096f);
    EXPECT_FLOAT_EQ(mesh.bbox.maximum.y, 1.004096f);
    EXPECT_FLOAT_EQ(mesh.bbox.maximum.z, 0.004096f);
}

}  // namespace
