/*
 * Checks the kd-tree's ray queries, intersect and occluded, against a brute-force reference, then
 * tests one behaviour at a time: the minimum and maximum distance window, the interpolated hit
 * record, which ray modes see which excluded objects, one-sided back faces, materials swapped
 * after the build, the camera's clipping plane and ray_box_range's slab results. expect_matches is
 * the one comparison every randomized check goes through. compare_with_brute_force builds a tree
 * from a single object and fires three families of rays at it. Each test adds its objects to a
 * kd_test_scene_c before building the tree, and a material changed afterwards reaches the tree
 * through update_mesh_material.
 */
#include <gtest/gtest.h>

#include "render/engine/kdtree.h"
#include "render/engine/kdtree_testing.h"
#include "render/material/material_testing.h"
#include "render/scene/camera.h"

namespace {

// Two triangles covering x and y in [0, 1] at height z, both wound so that (p1 - p0) x (p2 - p0)
// points along +z, e.g. (1, 0, 0) x (1, 1, 0) = (0, 0, 1); the one-sided and back-face tests below
// depend on that winding.
const std::vector<test_triangle_t> unit_square_at(double z) {
    return {{{{0, 0, z}, {1, 0, z}, {1, 1, z}}}, {{{0, 0, z}, {1, 1, z}, {0, 1, z}}}};
}

struct ray_t {
    double o[3], d[3];
    // Passed straight through as the query's maximum; the -1 default leaves the ray unbounded, as
    // the distance-window test's cases with -1 show.
    double max_distance = -1;
};

// The query against the reference: same hit, distance, triangle and
// interpolated values; the shadow ray blocked exactly when a hit is due.
void expect_matches(const lvx_kdtree_c& tree, const lvx_scene_c& scene, const ray_t& r, int32_t mode = -1,
                    const lvx_object_c* only = nullptr) {
    ray_hit_t hit;
    tree.intersect(hit, r.o, r.d, mode, -1, r.max_distance, only);
    const reference_hit_t want = brute_force(scene, r.o, r.d, mode, r.max_distance, only);
    if (!only) {
        // occluded takes no single-object filter, so it is only compared when the whole scene is
        // queried.
        EXPECT_EQ(tree.occluded(r.o, r.d, mode, r.max_distance), want.found);
    }
    ASSERT_EQ(hit.hit, want.found) << "origin " << r.o[0] << " " << r.o[1] << " " << r.o[2] << " direction " << r.d[0]
                                   << " " << r.d[1] << " " << r.d[2] << " max " << r.max_distance;
    if (!want.found) return;
    // Distances must agree bit for bit, not within a tolerance.
    ASSERT_EQ(hit.distance, want.distance);
    // On a tie more than one triangle lies at that distance, so which one is reported is not
    // pinned down and its face and barycentrics go unchecked.
    if (want.tie) return;
    ASSERT_EQ(hit.mesh, want.mesh);
    ASSERT_EQ(hit.face, want.face);
    EXPECT_DOUBLE_EQ(hit.uv[0], want.b1);
    EXPECT_DOUBLE_EQ(hit.uv[1], want.b2);
    const mesh_face_t& face = want.mesh->faces[want.face];
    const double* p0 = want.mesh->vertices[face.vertex_index[0]].position;
    const double* p1 = want.mesh->vertices[face.vertex_index[1]].position;
    const double* p2 = want.mesh->vertices[face.vertex_index[2]].position;
    // The position must be p0 + b1 (p1 - p0) + b2 (p2 - p0) at the reference's barycentrics,
    // component by component.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(hit.position[i], p0[i] + (p1[i] - p0[i]) * want.b1 + (p2[i] - p0[i]) * want.b2);
    // Seen from behind when the ray runs along (p1 - p0) x (p2 - p0).
    double facing = 0;
    // Sums d_i times component i of the cross product, with j and k taken cyclically; a unit
    // square hit straight down gives (0, 0, 1) dot (0, 0, -1) = -1, so back_face must be 0.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        facing += ((p1[j] - p0[j]) * (p2[k] - p0[k]) - (p1[k] - p0[k]) * (p2[j] - p0[j])) * r.d[i];
    }
    EXPECT_EQ(hit.back_face, facing > 0 ? 1 : 0);
}

// Rays of every kind over one scene: random, from points on surfaces,
// grazing along the surfaces, axis-parallel, and shortened to random
// maximum distances (occlusion queries).
void compare_with_brute_force(const std::vector<test_triangle_t>& triangles, double size, uint64_t seed) {
    kd_test_scene_c scene;
    scene.add_object(triangles);
    lvx_kdtree_c tree;
    scene.build(tree);
    std::mt19937_64 rng(seed);
    const lvx_scene_c& s = scene.scene;
    // First family: origins in a box reaching 20% of size beyond [0, size] on each axis and random
    // directions, each ray checked unbounded and again with a random maximum in [0, size].
    for (int32_t i = 0; i < 3000; ++i) {
        ray_t r;
        for (double& x : r.o) x = uniform(rng, -0.2 * size, 1.2 * size);
        random_direction(rng, r.d);
        ASSERT_NO_FATAL_FAILURE(expect_matches(tree, s, r));
        r.max_distance = uniform(rng, 0, size);
        ASSERT_NO_FATAL_FAILURE(expect_matches(tree, s, r));
    }
    for (int32_t i = 0; i < 3000; ++i) {
        const test_triangle_t& t = triangles[size_t(rng() % triangles.size())];
        // Drawing b2 from [0, 1 - b1] keeps b1 + b2 <= 1, so the origin lies on the chosen
        // triangle.
        const double b1 = uniform(rng, 0, 1), b2 = uniform(rng, 0, 1 - b1);
        ray_t r;
        for (int a = 0; a < 3; ++a) r.o[a] = t.p[0][a] + (t.p[1][a] - t.p[0][a]) * b1 + (t.p[2][a] - t.p[0][a]) * b2;
        random_direction(rng, r.d);
        // The origin sits exactly on a surface, which the queries must skip as the distance-window
        // test shows.
        ASSERT_NO_FATAL_FAILURE(expect_matches(tree, s, r));
        // Along an edge of the triangle it starts on, slightly lifted.
        for (int a = 0; a < 3; ++a) r.d[a] = t.p[1][a] - t.p[0][a] + uniform(rng, -1e-6, 1e-6);
        ASSERT_NO_FATAL_FAILURE(expect_matches(tree, s, r));
    }
    // Third family: axis-parallel rays. i % 3 picks the axis and (i / 3) % 2 the sign: i = 0 runs
    // along -x, i = 3 along +x, i = 4 along +y. Only rays along x get rounded origins, since both
    // follow from i % 3 == 0.
    for (int32_t i = 0; i < 3000; ++i) {
        ray_t r;
        for (double& x : r.o) x = uniform(rng, -0.2 * size, 1.2 * size);
        if (i % 3 == 0)
            for (double& x : r.o) x = std::round(x);  // on grid lines and split-prone values
        for (double& x : r.d) x = 0;
        r.d[i % 3] = (i / 3) % 2 ? 1 : -1;
        ASSERT_NO_FATAL_FAILURE(expect_matches(tree, s, r));
    }
}

TEST(kdtree_traverse, closest_hits_equal_brute_force) {
    std::mt19937_64 rng(11);
    // The first 100 of these are copied below into degenerate forms and appended, giving 500
    // triangles.
    std::vector<test_triangle_t> degenerate = random_soup(rng, 400, 20, 2);
    for (int32_t i = 0; i < 100; ++i) {
        test_triangle_t t = degenerate[size_t(i)];
        // Odd copies put the third corner on the second; even copies move it to 2 p1 - p0, on the
        // line through p0 and p1 beyond p1. Both kinds have zero area.
        if (i % 2) t.p[2][0] = t.p[1][0], t.p[2][1] = t.p[1][1], t.p[2][2] = t.p[1][2];  // two corners equal
        else
            for (int a = 0; a < 3; ++a) t.p[2][a] = 2 * t.p[1][a] - t.p[0][a];  // collinear
        degenerate.push_back(t);
    }
    // Triangles over one square at random heights, crossing each other, so
    // that leaves hold dozens of them: the leaf tests taken two at once
    // and the rest one at a time.
    std::vector<test_triangle_t> crossing;
    // All 37 share one footprint with legs of 3 and differ only in their corners' random heights
    // in [0, 1].
    for (int32_t i = 0; i < 37; ++i)
        crossing.push_back({{{0, 0, uniform(rng, 0, 1)}, {3, 0, uniform(rng, 0, 1)}, {0, 3, uniform(rng, 0, 1)}}});
    // Six meshes: a random soup, a flat and a wavy 30 by 30 grid, the degenerate set, thirty
    // copies of one triangle so that every hit on it coincides, and the crossing set.
    struct mesh_case_t {
        const char* name;
        std::vector<test_triangle_t> triangles;
        // The extent over which compare_with_brute_force spreads ray origins and maximum
        // distances.
        double size;
    } cases[] = {
        {"soup", random_soup(rng, 2000, 20, 1.5), 20},
        {"flat grid", grid(30, 30, [](int32_t, int32_t) { return 5.0; }), 30},
        {"terrain", grid(30, 30, [](int32_t x, int32_t y) { return std::sin(x * 0.7) * std::cos(y * 0.4) * 3; }), 30},
        {"degenerate", degenerate, 20},
        {"coincident", std::vector<test_triangle_t>(30, {{{0, 0, 0}, {3, 0, 1}, {0, 3, 2}}}), 3},
        {"crossing", crossing, 3},
    };
    for (const mesh_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from seed 5.
        compare_with_brute_force(c.triangles, c.size, 5);
    }
}

// Squares at z = 0 and z = -1 lie under a ray pointing down from height z. A surface 3e-5 ahead is
// skipped while one 5e-5 ahead is hit. A hit exactly at max_distance is dropped, while one just
// inside it counts.
TEST(kdtree_traverse, hits_nearer_than_the_minimum_or_at_the_maximum_are_not_reported) {
    kd_test_scene_c scene;
    scene.add_object(unit_square_at(0));
    scene.add_object(unit_square_at(-1));
    lvx_kdtree_c tree;
    scene.build(tree);
    const double down[3] = {0, 0, -1};
    struct case_t {
        double z, max_distance;
        bool hit;
        double distance;
    } cases[] = {
        {3e-5, -1, true, 1 + 3e-5},  // the surface it starts on is skipped
        {5e-5, -1, true, 5e-5},
        {0.5, 0.5, false, 0},        // exactly at the maximum
        {0.5, 0.5000001, true, 0.5},
        {0.5, 1.5, true, 0.5},
        {3e-5, 1.00003, false, 0},
    };
    // The last case starts 3e-5 above the top square, which is skipped, and ends exactly at
    // 1.00003, the lower square's distance, so nothing is reported.
    for (const case_t& c : cases) {
        const double o[3] = {0.3, 0.6, c.z};
        ray_hit_t hit;
        tree.intersect(hit, o, down, -1, -1, c.max_distance, nullptr);
        ASSERT_EQ(hit.hit, c.hit) << c.z << " " << c.max_distance;
        if (c.hit) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-12);
        }
    }
}

TEST(kdtree_traverse, hit_record_interpolates_and_faces_the_ray) {
    kd_test_scene_c scene;
    scene.add_object({{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}});
    lvx_kdtree_c tree;
    scene.build(tree);
    for (double dz : {-1.0, 1.0}) {
        // dz = -1 starts at z = 1 going down, and dz = 1 starts at z = -1 going up. The direction
        // has length 2, so the plane z = 0 is met at distance 0.5: distance counts multiples of
        // the direction, not length.
        const double o[3] = {0.5, 0.25, -dz}, d[3] = {0, 0, 2 * dz};
        ray_hit_t hit;
        tree.intersect(hit, o, d, -1, -1, -1, nullptr);
        ASSERT_EQ(hit.hit, 1);
        EXPECT_DOUBLE_EQ(hit.distance, 0.5);
        // The triangle's normal is +z, so the upward ray (dz = 1) sees its back.
        EXPECT_EQ(hit.back_face, dz > 0 ? 1 : 0);
        // b1 = x / 2 = 0.25 and b2 = y / 2 = 0.125, since both legs have length 2.
        EXPECT_DOUBLE_EQ(hit.uv[0], 0.25);
        EXPECT_DOUBLE_EQ(hit.uv[1], 0.125);
        EXPECT_DOUBLE_EQ(hit.position[0], 0.5);
        EXPECT_DOUBLE_EQ(hit.position[1], 0.25);
        EXPECT_DOUBLE_EQ(hit.tangent_u[0], 1 + 0.25 + 2 * 0.125);  // corners 1, 2, 3 along x
        const double facing = dz > 0 ? -1 : 1;
        // The geometric normal is turned to face the ray: -z when the triangle is seen from
        // behind.
        EXPECT_DOUBLE_EQ(hit.geometric_normal[2], facing);
        // Corner normals x, y, z mixed 0.625 : 0.25 : 0.125, made unit.
        const double length = std::sqrt(0.625 * 0.625 + 0.25 * 0.25 + 0.125 * 0.125);
        EXPECT_DOUBLE_EQ(hit.normal[0], facing * 0.625 / length);
        EXPECT_DOUBLE_EQ(hit.normal[2], facing * 0.125 / length);
        EXPECT_EQ(hit.instance_mesh, nullptr);
        EXPECT_EQ(hit.face, 0);
    }
}

// Four squares are stacked under a downward ray: camera-excluded at -1, GI-excluded at -2, ghost
// at -3 and unflagged at -4. Mode 0 passes the camera-excluded square and stops at -2, while modes
// 1, 123 and -1 stop at -1.
TEST(kdtree_traverse, ray_classes_see_objects_by_their_exclusion) {
    kd_test_scene_c scene;
    lvx_object_c* none = scene.add_object(unit_square_at(-4));
    lvx_object_c* from_camera = scene.add_object(unit_square_at(-1), EXCLUDE_CAMERA);
    lvx_object_c* from_gi = scene.add_object(unit_square_at(-2), EXCLUDE_GI);
    lvx_object_c* ghost = scene.add_object(unit_square_at(-3));
    // Flags the last material in the scene's list as ghost, then updates the ghost object, the
    // most recently added.
    scene.materials.back()->flags = MATERIAL_GHOST;
    ghost->update();
    lvx_kdtree_c tree;
    scene.build(tree);
    const double o[3] = {0.4, 0.3, 0}, d[3] = {0, 0, -1};
    struct case_t {
        int32_t mode;
        const lvx_object_c* seen;
    } cases[] = {{0, from_gi}, {1, from_camera}, {123, from_camera}, {-1, from_camera}};
    for (const case_t& c : cases) {
        ray_hit_t hit;
        tree.intersect(hit, o, d, c.mode, -1, -1, nullptr);
        ASSERT_EQ(hit.hit, 1);
        EXPECT_EQ(hit.mesh->object, c.seen) << c.mode;
    }
    // Without the camera-excluded square, the ghost hides from secondary
    // rays only.
    ray_hit_t hit;
    tree.intersect(hit, o, d, 5, -1, -1, ghost);
    EXPECT_EQ(hit.hit, 0);
    tree.intersect(hit, o, d, -1, -1, -1, ghost);
    EXPECT_EQ(hit.hit, 1);
    // With the filter on the unflagged square, mode 5 does hit, so the miss above comes from the
    // ghost flag, not from the mode.
    tree.intersect(hit, o, d, 5, -1, -1, none);
    ASSERT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.mesh->object, none);
    // Three modes times four filtered objects, each against the reference; occluded is skipped
    // because a filter is set.
    for (int32_t mode : {-1, 0, 7})
        for (const lvx_object_c* only : {none, from_camera, from_gi, ghost}) {
            const ray_t r{{0.4, 0.3, 0}, {0, 0, -1}};
            ASSERT_NO_FATAL_FAILURE(expect_matches(tree, scene.scene, r, mode, only));
        }
}

// A one-sided square at -1 lies above a two-sided one at -2. Rays from between, above and below
// show that the one-sided square is passed only from its back.
TEST(kdtree_traverse, one_sided_back_faces_let_the_ray_through) {
    kd_test_scene_c scene;
    scene.add_object(unit_square_at(-1), EXCLUDE_NONE, true);  // normal +z
    scene.add_object(unit_square_at(-2));
    lvx_kdtree_c tree;
    scene.build(tree);
    const double below[3] = {0.5, 0.2, -1.5}, up[3] = {0, 0, 1};
    ray_hit_t hit;
    tree.intersect(hit, below, up, -1, -1, -1, nullptr);
    // Going up from -1.5, the ray meets only the one-sided square's back, and nothing lies above
    // it.
    EXPECT_EQ(hit.hit, 0);
    const double above[3] = {0.5, 0.2, 0}, down[3] = {0, 0, -1};
    tree.intersect(hit, above, down, -1, -1, -1, nullptr);
    ASSERT_EQ(hit.hit, 1);
    EXPECT_DOUBLE_EQ(hit.distance, 1);
    const double lower[3] = {0.5, 0.2, -3};
    tree.intersect(hit, lower, up, -1, -1, -1, nullptr);
    ASSERT_EQ(hit.hit, 1);
    EXPECT_DOUBLE_EQ(hit.distance, 1);
    EXPECT_EQ(hit.back_face, 1);  // the two-sided square, from behind
    tree.intersect(hit, below, down, -1, -1, -1, nullptr);  // on to the square below
    ASSERT_EQ(hit.hit, 1);
    EXPECT_DOUBLE_EQ(hit.distance, 0.5);
    // Shadow rays likewise pass the one-sided square from behind only.
    EXPECT_FALSE(tree.occluded(below, up, 1, -1));
    // Going down from 0, the one-sided front lies at 1: a reach of 1.5 is blocked and 0.9 falls
    // short.
    EXPECT_TRUE(tree.occluded(above, down, 1, 1.5));
    EXPECT_FALSE(tree.occluded(above, down, 1, 0.9));
}

// A mesh given another material after the build is seen by the new
// material's rules: its sidedness and its cut-out map.
TEST(kdtree_traverse, a_mesh_given_another_material_is_seen_by_its_rules) {
    kd_test_scene_c scene;
    // Each case below replaces this mesh's material after the tree is built.
    lvx_mesh_c* mesh = scene.add_object(unit_square_at(-1))->mesh(0);  // normal +z, two-sided
    lvx_kdtree_c tree;
    scene.build(tree);
    material_c one_sided, cut_out, plain;
    one_sided.blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, 0);
    cut_out.blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, 1);
    set_map(cut_out.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY, 0.0f);  // nothing left
    plain.blocks[MATERIAL_BLOCK_PARAMS].set_int(PARAMS_TWOSIDED, 1);
    const struct {
        material_c* material;
        bool from_above, from_below;
    } cases[] = {
        {&one_sided, true, false},
        {&cut_out, false, false},
        {&plain, true, true},
        {nullptr, true, true},  // no material: both faces, nothing cut
    };
    const double above[3] = {0.5, 0.2, 0}, down[3] = {0, 0, -1};
    const double below[3] = {0.5, 0.2, -2}, up[3] = {0, 0, 1};
    for (const auto& c : cases) {
        mesh->material = c.material;
        // This call is what carries the new material's sidedness and cut-out into the tree built
        // earlier.
        tree.update_mesh_material(mesh);
        ray_hit_t hit;
        tree.intersect(hit, above, down, -1, -1, -1, nullptr);
        EXPECT_EQ(hit.hit == 1, c.from_above) << (c.material ? "material" : "none") << " from above";
        tree.intersect(hit, below, up, -1, -1, -1, nullptr);
        EXPECT_EQ(hit.hit == 1, c.from_below) << (c.material ? "material" : "none") << " from below";
        // From -2 up with reach 2, the square 1 unit away must block exactly when the upward
        // intersect hits.
        EXPECT_EQ(tree.occluded(below, up, 1, 2), c.from_below);
    }
}

TEST(kdtree_traverse, camera_rays_start_at_the_clipping_plane) {
    kd_test_scene_c scene;
    scene.add_object(unit_square_at(-1));
    scene.add_object(unit_square_at(-3));
    lvx_camera_c* camera = scene.scene.current()->add_camera("photographic");
    ASSERT_NE(camera, nullptr);
    camera->forward[0] = 0, camera->forward[1] = 0, camera->forward[2] = -1;
    camera->blocks[CAMERA_BLOCK_OPTICS].set_int(CAMERA_USE_Z_CLIP, 1);
    camera->blocks[CAMERA_BLOCK_OPTICS].set_float(CAMERA_Z_CLIP, 2 * 20000.0f / 8192.0f);  // 2 units
    float clip = 0;
    // z_clip must report the plane as enabled before the tree is built.
    ASSERT_TRUE(camera->z_clip(clip));
    lvx_kdtree_c tree;
    scene.build(tree);
    const double o[3] = {0.5, 0.5, 0}, d[3] = {0, 0, -1};
    ray_hit_t hit;
    // Mode 0 starts at the plane 2 units out, so the square 1 unit away is skipped and the one at
    // 3 is hit.
    tree.intersect(hit, o, d, 0, -1, -1, nullptr);
    ASSERT_EQ(hit.hit, 1);
    EXPECT_DOUBLE_EQ(hit.distance, 3);
    tree.intersect(hit, o, d, -1, -1, -1, nullptr);  // other classes ignore the plane
    EXPECT_DOUBLE_EQ(hit.distance, 1);
    // Clears the mesh so the next check can show that the hit is reported without a triangle.
    hit.mesh = nullptr;
    tree.intersect(hit, o, d, 0, -1, 1.5, nullptr);  // ends before the plane: blocked
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.mesh, nullptr);
    // A mode-0 shadow ray ending before the plane counts as blocked.
    EXPECT_TRUE(tree.occluded(o, d, 0, 1.5));
    EXPECT_FALSE(tree.occluded(o, d, 0, 2.5));  // the square at 1 lies before the plane
    EXPECT_TRUE(tree.occluded(o, d, 0, 3.5));
}

// The box is [0, 1] x [0, 2] x [0, 4]. The second case's -z ray crosses z = 4 at (4 - 0.5) / -1 =
// -3.5 and z = 0 at 0.5, so entries behind the origin are returned unclamped. In the last case x
// gives [-2, -1] and y gives [-1, 1], so entry and exit meet at -1, touching the box behind the
// origin.
TEST(kdtree_traverse, slab_ranges) {
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 2, 4};
    struct case_t {
        double o[3], d[3], entry, exit;
    } cases[] = {
        {{-1, 0.5, 0.5}, {1, 0, 0}, 1, 2},
        {{0.5, 0.5, 0.5}, {0, 0, -1}, -3.5, 0.5},
        {{0.5, 5, 0.5}, {0, 0, 1}, -0.5, 3.5},  // parallel axes are not tested against the slab
        {{2, 1, 1}, {1, 1, 0}, -1, -1},
    };
    for (const case_t& c : cases) {
        double entry, exit;
        ray_box_range(c.o, c.d, lo, hi, entry, exit);
        EXPECT_DOUBLE_EQ(entry, c.entry);
        EXPECT_DOUBLE_EQ(exit, c.exit);
    }
}

}  // namespace
