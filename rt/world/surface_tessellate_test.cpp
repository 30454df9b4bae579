#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "rt/world/model_mesh.h"
#include "rt/world/surface_patch.h"

namespace {

void bilinear(ozm_entity_surface_nurbs_c& patch, const ozmsdk_vec3_c (&corners)[4], int32_t ntrims = 0,
              bool reversed = false) {
    ASSERT_TRUE(patch.create(1, 1, 3, 3, ntrims, reversed));
    patch.u_knots()->K = {0, 0, 1, 1};
    patch.v_knots()->K = {0, 0, 1, 1};
    for (int32_t k = 0; k < 4; ++k) {
        const ozmsdk_vec3_c& c = corners[k];
        patch.vertex(k % 2, k / 2) = {c.x, c.y, c.z, 1};
    }
}

// The flat patch P(u, v) = (u, v, 0) over the unit square.
void unit_square(ozm_entity_surface_nurbs_c& patch, int32_t ntrims = 0) {
    bilinear(patch, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, ntrims);
}

// A closed polyline trim (degree 1) through the points, back to the first.
void polyline_trim(ozm_entity_surface_nurbs_trim_c& trim, const std::vector<ozmsdk_vec2_c>& points, bool closed) {
    const int32_t n = static_cast<int32_t>(points.size()) - (closed ? 0 : 1);
    ASSERT_TRUE(trim.create(n, n + 2));
    std::vector<float>& K = trim.knots()->K;
    K.front() = 0;
    for (int32_t i = 1; i <= n; ++i) K[i] = static_cast<float>(i - 1) / static_cast<float>(n);
    K[n + 1] = K[n + 2] = 1;
    for (int32_t i = 0; i <= n; ++i) {
        const ozmsdk_vec2_c& q = points[static_cast<size_t>(i) % points.size()];
        trim.points[i] = {q.x, q.y, 1};
    }
}

std::vector<ozmsdk_vec2_c> square(float x0, float y0, float x1, float y1, bool counter_clockwise) {
    if (counter_clockwise) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

float mesh_area(const ozm_entity_model_mesh_c& mesh) {
    float sum = 0;
    for (const mdl_tri_t& t : mesh.tris) {
        const ozmsdk_vec3_c &a = mesh.verts[t.v[0]].p, &b = mesh.verts[t.v[1]].p, &c = mesh.verts[t.v[2]].p;
        sum += ((b - a) ^ (c - a)).length() / 2;
    }
    return sum;
}

// A quarter cylinder of radius 10 and height 5 around z: u runs round, v up.
void quarter_cylinder(ozm_entity_surface_nurbs_c& patch, int32_t ntrims) {
    ASSERT_TRUE(patch.create(2, 1, 5, 3, ntrims, false));
    patch.u_knots()->K = {0, 0, 0, 1, 1, 1};
    patch.v_knots()->K = {0, 0, 1, 1};
    const float w = std::sqrt(0.5f);
    for (int32_t j = 0; j <= 1; ++j) {
        const float z = 5.0f * j;
        patch.vertex(0, j) = {10, 0, z, 1};
        patch.vertex(1, j) = {10, 10, z, w};
        patch.vertex(2, j) = {0, 10, z, 1};
    }
}

TEST(SurfaceTessellate, PatchesWithStraightSidesGiveFourSamplesAndTwoTriangles) {
    const ozmsdk_vec3_c flat[4] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0}};
    const ozmsdk_vec3_c twisted[4] = {{0, 0, 0}, {2, 0, 1}, {0, 3, 1}, {2, 3, -2}};
    for (const auto* corners : {&flat, &twisted}) {
        ozm_entity_surface_nurbs_c patch;
        bilinear(patch, *corners);
        std::vector<nurbs_sample_t> samples;
        std::vector<nurbs_edge_t> edges;
        patch.sample_boundary(samples, edges, nurbs_cos_limit);
        EXPECT_EQ(samples.size(), 4u);
        EXPECT_EQ(edges.size(), 4u);
    }
    // The rectangle runs clockwise in (u, v), so every clip is forced: a fan
    // around the last corner, (1, 0).
    ozm_entity_surface_nurbs_c patch;
    bilinear(patch, flat);
    ozm_entity_model_mesh_c mesh(nullptr);
    ASSERT_TRUE(patch.tessellate(mesh));
    ASSERT_EQ(mesh.uvw_nv(), 6);
    ASSERT_EQ(mesh.uvw_nt(), 2);
    const float expected_uv[6][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
    for (int32_t i = 0; i < 6; ++i) {
        const mdl_v_t& v = mesh.verts[i];
        EXPECT_EQ(v.uv.x, expected_uv[i][0]) << i;
        EXPECT_EQ(v.uv.y, expected_uv[i][1]) << i;
        EXPECT_NEAR(v.p.x, 2 * v.uv.x, 1e-6f);
        EXPECT_NEAR(v.p.y, 3 * v.uv.y, 1e-6f);
        EXPECT_NEAR(v.n.z, 1.0f, 1e-6f);
        EXPECT_NEAR(v.t * v.n, 0.0f, 1e-6f);
        EXPECT_NEAR(v.b * v.n, 0.0f, 1e-6f);
        EXPECT_NEAR(v.t.length(), 1.0f, 1e-6f);
        EXPECT_EQ(v.uv2.x, 0.0f);
    }
    EXPECT_EQ(mesh.tris[1].v[0], 3);
    EXPECT_EQ(mesh.tris[1].v[1], 4);
    EXPECT_EQ(mesh.tris[1].v[2], 5);
    EXPECT_NEAR(mesh_area(mesh), 6.0f, 1e-5f);
}

TEST(SurfaceTessellate, ReversedPatchFlipsNormalsAndWinding) {
    const ozmsdk_vec3_c corners[4] = {{0, 0, 0}, {2, 0, 1}, {0, 3, 1}, {2, 3, 0}};
    ozm_entity_surface_nurbs_c plain, reversed;
    bilinear(plain, corners);
    bilinear(reversed, corners, 0, true);
    EXPECT_TRUE(reversed.is_reversed());
    ozm_entity_model_mesh_c a(nullptr), b(nullptr);
    ASSERT_TRUE(plain.tessellate(a));
    ASSERT_TRUE(reversed.tessellate(b));
    ASSERT_EQ(a.uvw_nv(), b.uvw_nv());
    ASSERT_EQ(a.uvw_nt(), b.uvw_nt());
    for (int32_t i = 0; i < a.uvw_nv(); ++i) {
        EXPECT_EQ(a.verts[i].p.x, b.verts[i].p.x);
        EXPECT_EQ(a.verts[i].p.z, b.verts[i].p.z);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b.verts[i].n[k], -a.verts[i].n[k]);
        EXPECT_NEAR(b.verts[i].t * b.verts[i].n, 0.0f, 1e-6f);
    }
    for (int32_t k = 0; k < a.uvw_nt(); ++k) {
        EXPECT_EQ(a.tris[k].v[0], 3 * k);
        EXPECT_EQ(a.tris[k].v[1], 3 * k + 1);
        EXPECT_EQ(a.tris[k].v[2], 3 * k + 2);
        EXPECT_EQ(b.tris[k].v[0], 3 * k);
        EXPECT_EQ(b.tris[k].v[1], 3 * k + 2);
        EXPECT_EQ(b.tris[k].v[2], 3 * k + 1);
    }
}

TEST(SurfaceTessellate, CurvedSidesSplitWithinTheDepthLimit) {
    ozm_entity_surface_nurbs_c patch;
    quarter_cylinder(patch, 0);
    std::vector<nurbs_sample_t> samples;
    std::vector<nurbs_edge_t> edges;
    patch.sample_boundary(samples, edges, nurbs_cos_limit);
    // Each arc of 90 degrees bends at most 2.5 degrees between halves: 32
    // edges; the straight sides one each.
    EXPECT_EQ(edges.size(), 2u * 32u + 2u);
    EXPECT_EQ(samples.size(), edges.size());
    for (const nurbs_sample_t& s : samples) EXPECT_NEAR(std::hypot(s.P.x, s.P.y), 10.0f, 1e-4f);
    // Edges run in curve order, each starting where the one before ended.
    for (size_t e = 1; e < edges.size(); ++e) EXPECT_EQ(edges[e].a, edges[e - 1].b);
    // A limit of 0 degrees splits every side, and stops at 128 edges each.
    samples.clear();
    edges.clear();
    patch.sample_boundary(samples, edges, 1.0f);
    EXPECT_EQ(edges.size(), 4u * 128u);  // straight sides too: d1 . d2 = |d1| |d2|
}

TEST(SurfaceTessellate, TrimLoopsWithTwoHolesGiveTwoMoreTrianglesThanVertices) {
    ozm_entity_surface_nurbs_c patch;
    unit_square(patch, 4);
    // The outer boundary as two open trims meeting end to start, two holes
    // placed so that the bridges from the outer loop's first corner to
    // their first corners cross nothing.
    polyline_trim(*patch.trims[0], {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, false);
    polyline_trim(*patch.trims[1], {{0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}}, false);
    polyline_trim(*patch.trims[2], square(0.2f, 0.2f, 0.4f, 0.4f, false), true);
    polyline_trim(*patch.trims[3], square(0.6f, 0.15f, 0.8f, 0.35f, false), true);
    ozm_entity_model_mesh_c mesh(nullptr);
    ASSERT_TRUE(patch.tessellate(mesh));
    // Loop entries: 4 corners of the outer loop, 4 of each hole.
    const int32_t vertices = 12;
    ASSERT_EQ(mesh.uvw_nt(), vertices + 2);
    EXPECT_NEAR(mesh_area(mesh), 0.64f - 0.04f - 0.04f, 1e-5f);
    for (const mdl_tri_t& t : mesh.tris) {
        const ozmsdk_vec3_c &a = mesh.verts[t.v[0]].p, &b = mesh.verts[t.v[1]].p, &c = mesh.verts[t.v[2]].p;
        EXPECT_GE(((b - a) ^ (c - a)).z, -1e-7f);  // counter-clockwise or degenerate bridges
        const ozmsdk_vec3_c centroid = (a + b + c) / 3;
        EXPECT_FALSE(centroid.x > 0.2f && centroid.x < 0.4f && centroid.y > 0.2f && centroid.y < 0.4f);
        EXPECT_FALSE(centroid.x > 0.6f && centroid.x < 0.8f && centroid.y > 0.15f && centroid.y < 0.35f);
    }
}

TEST(SurfaceTessellate, BoundaryOfFewerThanThreeEntriesGivesNoTriangles) {
    ozm_entity_surface_nurbs_c patch;
    unit_square(patch, 1);
    // A trim whose points all coincide: its samples coincide too.
    polyline_trim(*patch.trims[0], {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, true);
    ozm_entity_model_mesh_c mesh(nullptr);
    mesh.create(3, 1);
    ASSERT_TRUE(patch.tessellate(mesh));
    EXPECT_EQ(mesh.uvw_nv(), 0);
    EXPECT_EQ(mesh.uvw_nt(), 0);
}

TEST(SurfaceTessellate, TrimsThatCannotBeEvaluatedLeaveTheRectangle) {
    ozm_entity_surface_nurbs_c patch;
    unit_square(patch, 2);
    polyline_trim(*patch.trims[0], square(0.2f, 0.2f, 0.4f, 0.4f, true), true);
    std::vector<nurbs_sample_t> samples;
    std::vector<nurbs_edge_t> edges;
    patch.sample_boundary(samples, edges, nurbs_cos_limit);
    ASSERT_EQ(samples.size(), 4u);  // trim 1 was never sized
    EXPECT_EQ(samples[2].uv.x, 1.0f);
    // A patch that cannot be evaluated leaves its mesh as it was.
    ozm_entity_surface_nurbs_c empty;
    ozm_entity_model_mesh_c mesh(nullptr);
    mesh.create(3, 1);
    EXPECT_FALSE(empty.tessellate(mesh));
    EXPECT_EQ(mesh.uvw_nt(), 1);
}

TEST(SurfaceTessellateProperty, CylinderAreaConvergesAsTheBendLimitShrinks) {
    ozm_entity_surface_nurbs_c patch;
    quarter_cylinder(patch, 1);
    // A counter-clockwise trim around the whole parameter square, so the
    // ears are clipped in strips between the two arcs.
    polyline_trim(*patch.trims[0], square(0, 0, 1, 1, true), true);
    const double analytic = 10 * std::numbers::pi / 2 * 5;
    double previous = analytic;
    for (double degrees : {20.0, 10.0, 5.0, 2.5}) {
        ozm_entity_model_mesh_c mesh(nullptr);
        ASSERT_TRUE(patch.tessellate(mesh, static_cast<float>(std::cos(degrees * std::numbers::pi / 180))));
        const double error = analytic - mesh_area(mesh);
        EXPECT_GT(error, 0) << degrees;  // chords cut inside the arcs
        EXPECT_LT(error, previous / 3) << degrees;
        previous = error;
    }
    EXPECT_LT(previous / analytic, 2e-4);
}

}  // namespace
