/*
 * Tests instance boxes by casting random rays at a soup of triangles and comparing hits through an
 * instancing object with hits on its source, or, for a moved and turned copy, with a brute-force
 * reference. Further tests check nested instances, cycles, the depth limit and the ray mode. Each
 * test adds objects to one frame of the scene, marks the instancing ones with show, and lets
 * prepare_render build the tree. query restricts the tree to a single object, the way an instance
 * box's inner query does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/engine/kdtree.h"
#include "render/engine/kdtree_testing.h"
#include "render/engine/ray_hit.h"
#include "render/frame/frame_format.h"
#include "render/material/material.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/shell.h"
#include "testing/trace_lines.h"

namespace {

// From o towards a random point of a random triangle, most of the time.
void aim(std::mt19937_64& rng, const std::vector<test_triangle_t>& tris, const double o[3], double d[3]) {
    // On average one ray in eight takes a random direction, so misses are tried as well.
    if (rng() % 8 == 0) return random_direction(rng, d);
    const test_triangle_t& t = tris[size_t(rng() % tris.size())];
    // b2 is drawn below 1 - b1, so b1 + b2 stays at most 1 and the aimed point lies inside the
    // triangle; d is not made unit.
    const double b1 = uniform(rng, 0, 1), b2 = uniform(rng, 0, 1 - b1);
    for (int a = 0; a < 3; ++a) d[a] = t.p[0][a] + (t.p[1][a] - t.p[0][a]) * b1 + (t.p[2][a] - t.p[0][a]) * b2 - o[a];
}

class ObjectInstances : public ::testing::Test {
protected:
    ObjectInstances() : soup(make_soup()) {}

    static std::vector<test_triangle_t> make_soup() {
        // A fixed seed gives the same 150-triangle soup each run, as the tree count of 150 + 12
        // later relies on.
        std::mt19937_64 rng(5);
        return random_soup(rng, 150, 20, 2);
    }

    // An object of one mesh holding the triangles, placed by its pivot.
    lvx_object_c* add(const char* alias, const std::vector<test_triangle_t>& tris) {
        auto* object = new lvx_object_c;
        object->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, alias);
        lvx_mesh_c* mesh = object->add_mesh(grey);
        const auto n = int32_t(tris.size());
        // Every face gets its own three vertices, so the vertex of corner c of face f is 3f + c.
        mesh->allocate(3 * n, n);
        for (int32_t f = 0; f < n; ++f)
            for (int32_t c = 0; c < 3; ++c) {
                for (int i = 0; i < 3; ++i) mesh->vertices[3 * f + c].position[i] = tris[size_t(f)].p[c][i];
                mesh->faces[f].vertex_index[c] = 3 * f + c;
                // Each corner normal is +z, and corner 1 gets uv (1,0) and corner 2 gets (0,1).
                mesh->faces[f].normal[c][2] = 1;
                mesh->faces[f].uv[c][0] = c == 1;
                mesh->faces[f].uv[c][1] = c == 2;
            }
        frame->add_object(object);
        return object;
    }

    static void show(lvx_object_c* object, const char* source) {
        object->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_USE_INSTANCE, 1);
        object->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_INSTANCE, source);
    }

    void prepare() { scene.prepare_render(&lines, &enables); }

    ray_hit_t query(const double o[3], const double d[3], const lvx_object_c* only, int32_t mode = -1) const {
        ray_hit_t hit;
        scene.kdtree->intersect(hit, o, d, mode, -1, -1, only);
        return hit;
    }

    const std::vector<test_triangle_t> soup;
    lvx_scene_c scene;
    // Members are built in declared order, so the scene exists before the frame and the material
    // are taken from it.
    lvx_frame_c* frame = scene.add_frame();
    material_c* grey = scene.get_material("Grey");
    trace_lines_c lines;
    channel_enables_t enables;
};

TEST_F(ObjectInstances, EqualPivotsOverlayTheSourceExactly) {
    lvx_object_c* source = add("Rock", soup);
    lvx_object_c* copy = add("Copy", soup);
    show(copy, "rock");  // names compare without case
    prepare();
    const lvx_mesh_c* box = copy->mesh(0);
    ASSERT_NE(box->shell, nullptr);
    EXPECT_EQ(box->shell->type, SHELL_TYPE_INSTANCE);
    EXPECT_EQ(box->shell->instance, source);
    // The tree holds the rock's 150 triangles and the copy's 12 box faces; the copy's own
    // triangles are replaced by its box.
    EXPECT_EQ(scene.kdtree->prim_count, 150 + 12);

    std::mt19937_64 rng(9);
    int32_t hits = 0;
    for (int32_t i = 0; i < 400; ++i) {
        double o[3], d[3];
        for (double& x : o) x = uniform(rng, -5, 25);
        aim(rng, soup, o, d);
        const ray_hit_t direct = query(o, d, source);
        // The copy has its source's pivot and axes, so a ray restricted to the copy must hit
        // exactly where the direct ray does.
        const ray_hit_t shown = query(o, d, copy);
        ASSERT_EQ(shown.hit, direct.hit) << i;
        if (!direct.hit) continue;
        ++hits;
        EXPECT_EQ(shown.distance, direct.distance);
        EXPECT_EQ(shown.mesh, source->mesh(0));
        EXPECT_EQ(shown.face, direct.face);
        // The hit reports the source's mesh and face but names the box as instance_mesh and the
        // copy as owner.
        EXPECT_EQ(shown.instance_mesh, box);
        EXPECT_EQ(shown.owner, copy);
        EXPECT_EQ(direct.instance_mesh, nullptr);
        for (int a = 0; a < 3; ++a) {
            // The position is recomputed from the outer ray and distance, so it is compared within
            // a tolerance.
            EXPECT_NEAR(shown.position[a], direct.position[a], 1e-9);
            EXPECT_NEAR(shown.normal[a], direct.normal[a], 1e-12);
            EXPECT_NEAR(shown.geometric_normal[a], direct.geometric_normal[a], 1e-12);
        }
        EXPECT_EQ(shown.uv[0], direct.uv[0]);
    }
    // Over 300 hits of 400 rays shows that aiming works and the comparisons were not all skipped.
    EXPECT_GT(hits, 300);
    // Unrestricted, the copy and its source coincide.
    scene.release_render_data();
    // Releasing the render data frees the box's shell.
    EXPECT_EQ(copy->mesh(0)->shell, nullptr);
}

TEST_F(ObjectInstances, AMovedAndTurnedInstanceShowsTheSourceThere) {
    lvx_object_c* source = add("Rock", soup);
    // The rock's pivot moves to (5,5,5); the copy's lies at (100,0,0) with X along +y and Y along
    // -x, a quarter turn about z.
    source->O[0] = source->O[1] = source->O[2] = 5;
    lvx_object_c* copy = add("Copy", soup);
    show(copy, "Rock");
    const double O[3] = {100, 0, 0}, X[3] = {0, 1, 0}, Y[3] = {-1, 0, 0}, Z[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) copy->O[i] = O[i], copy->X[i] = X[i], copy->Y[i] = Y[i];
    prepare();

    // The source's triangles moved by hand: p -> O + (p - Os) in the copy's axes.
    std::vector<test_triangle_t> placed = soup;
    for (test_triangle_t& t : placed)
        for (auto& p : t.p) {
            // Each point is taken relative to the rock's pivot, then laid out along the copy's
            // axes from the copy's pivot.
            const double v[3] = {p[0] - 5, p[1] - 5, p[2] - 5};
            for (int i = 0; i < 3; ++i) p[i] = O[i] + v[0] * X[i] + v[1] * Y[i] + v[2] * Z[i];
        }
    kd_test_scene_c reference;
    reference.add_object(placed);

    std::mt19937_64 rng(2);
    int32_t hits = 0;
    for (int32_t i = 0; i < 400; ++i) {
        double o[3], d[3];
        // Origins are drawn around the copy at x = 100, where the placed triangles lie.
        o[0] = uniform(rng, 75, 110), o[1] = uniform(rng, -5, 25), o[2] = uniform(rng, -10, 20);
        aim(rng, placed, o, d);
        const ray_hit_t shown = query(o, d, copy);
        const reference_hit_t want = brute_force(reference.scene, o, d, -1, -1);
        ASSERT_EQ(bool(shown.hit), want.found) << i;
        if (!want.found) continue;
        ++hits;
        // The tolerance grows with the distance, since the inner ray passes through two matrix
        // maps.
        EXPECT_NEAR(shown.distance, want.distance, 1e-9 * std::max(1.0, want.distance)) << i;
        // When two faces tie at the same distance either may be reported, so the face is compared
        // only otherwise.
        if (!want.tie) {
            EXPECT_EQ(shown.face, want.face) << i;
        }
        EXPECT_EQ(shown.mesh, source->mesh(0));
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(shown.position[a], o[a] + d[a] * shown.distance, 1e-9);
        // The corner normals (+z at the source) turn with the copy: still +z.
        EXPECT_NEAR(std::fabs(shown.normal[2]), 1, 1e-12);
    }
    EXPECT_GT(hits, 300);
}

TEST_F(ObjectInstances, InstancesOfInstancesAreFollowedButNeverRoundACycle) {
    lvx_object_c* source = add("Rock", soup);
    lvx_object_c* inner = add("Inner", soup);
    show(inner, "Rock");
    lvx_object_c* outer = add("Outer", soup);
    show(outer, "Inner");
    // A shows B and B shows A.
    lvx_object_c* a = add("A", soup);
    show(a, "B");
    lvx_object_c* b = add("B", soup);
    show(b, "A");
    // A chain longer than one ray may follow: C0 shows C1 ... C19 shows the rock.
    std::vector<lvx_object_c*> chain;
    for (int32_t k = 0; k < 20; ++k) {
        chain.push_back(add(("C" + std::to_string(k)).c_str(), soup));
        show(chain.back(), k == 19 ? "Rock" : ("C" + std::to_string(k + 1)).c_str());
    }
    prepare();

    // A ray running almost along +z from below the soup.
    const double o[3] = {10, 10, -30}, d[3] = {0.01, 0.02, 1};
    const ray_hit_t direct = query(o, d, source);
    ASSERT_TRUE(direct.hit);
    const ray_hit_t nested = query(o, d, outer);
    ASSERT_TRUE(nested.hit);
    // Two boxes deep, the outer object still gives the rock's exact distance and reports the
    // outermost box and object.
    EXPECT_EQ(nested.distance, direct.distance);
    EXPECT_EQ(nested.mesh, source->mesh(0));
    EXPECT_EQ(nested.instance_mesh, outer->mesh(0));
    EXPECT_EQ(nested.owner, outer);

    // A and B show each other, so the cycle check stops each before any hit.
    EXPECT_FALSE(query(o, d, a).hit);
    EXPECT_FALSE(query(o, d, b).hit);
    EXPECT_FALSE(query(o, d, chain[0]).hit);                         // 20 boxes deep
    EXPECT_TRUE(query(o, d, chain[20 - instance_depth_limit]).hit);  // exactly the limit
    // Unrestricted rays meet the rock itself.
    EXPECT_EQ(query(o, d, nullptr).distance, direct.distance);
}

TEST_F(ObjectInstances, TheInnerQueryKeepsTheRayClass) {
    lvx_object_c* source = add("Rock", soup);
    // Through the copy, modes -1 and 3 reach the rock but mode 0 does not, so the inner query
    // carries the outer ray's mode.
    source->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_EXCLUDE, EXCLUDE_CAMERA);
    lvx_object_c* copy = add("Copy", soup);
    show(copy, "Rock");
    lvx_object_c* self = add("Self", soup);
    show(self, "Self");  // ignored: renders its own faces
    prepare();
    // An object naming itself gets no shell, so its own triangles stay in the tree and a mode 0
    // ray still hits them.
    EXPECT_EQ(self->mesh(0)->shell, nullptr);
    const double o[3] = {10, 10, -30}, d[3] = {0.01, 0.02, 1};
    EXPECT_TRUE(query(o, d, copy, -1).hit);
    EXPECT_TRUE(query(o, d, copy, 3).hit);
    EXPECT_FALSE(query(o, d, copy, 0).hit);
    EXPECT_TRUE(query(o, d, self, 0).hit);
}

}  // namespace
