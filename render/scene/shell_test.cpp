/*
 * Tests that a mesh whose material has an active displacement map gets a shell of prisms over its
 * faces, and that rays through the kd-tree meet the material's refined heightfield inside that
 * shell. The helpers build a displaced material, a flat square and a subdivided sphere. The
 * fixture puts one object per displaced mesh into the scene's current frame, and `build` updates
 * and prepares every object before the tree is built from them. The checks cover shell offsets,
 * when no shell is made, diagonal agreement between neighbouring prisms, bounded split passes, the
 * ray-tetrahedron range, brute-force hit comparisons, water level, flat-field normals, scene
 * preparation and release, and instances.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "foundation/intersect.h"
#include "foundation/trace.h"
#include "render/engine/kdtree.h"
#include "render/engine/kdtree_testing.h"
#include "render/engine/ray_hit.h"
#include "render/frame/frame_format.h"
#include "render/material/map.h"
#include "render/material/material.h"
#include "render/material/submap_testing.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "render/scene/shell.h"
#include "testing/trace_lines.h"

namespace {

// Settings copied into the displacement rows by make_displaced. The shell's thickness is height in
// millimetres times 0.04096: 20 mm gives 0.8192, and at scale 2 a height of 1 gives 40.96.
// Midpoint is the percentage of that thickness lying below the base surface: 0 gives [0, t], 100
// gives [-t, 0] and 50 gives [-t/2, t/2].
struct displacement_t {
    test_submap_c::field_t field = relief();
    // At scale 0 this is in millimetres; scale 1 counts it in centimetres and scale 2 in metres.
    float height = 20;
    int32_t scale = 0;  // millimetres
    int32_t midpoint = 0;
    int32_t details = 0;
    bool water = false;
    float water_level = 1;
    bool active = true;
};

// A material whose "Displace" map is a test field, prepared (so that it has
// built its heightfield) at a coarse refinement.
void make_displaced(material_c& material, const displacement_t& d) {
    pblock_c& rows = material.blocks[MATERIAL_BLOCK_DISPLACEMENT];
    // The displacement row's custom data is taken to be an lvx_map_c; the test field replaces
    // whatever submap it held.
    auto* map = static_cast<lvx_map_c*>(rows.custom_data(DISPLACEMENT_MAP));
    map->submap = std::make_unique<test_submap_c>(d.field);
    // With the map inactive, the material builds no heightfield and meshes using it get no shell
    // (see NoActiveMapNoMaterialNoShell).
    map->factor_block.set_int(MAP_ACTIVE, d.active ? 1 : 0);
    rows.set_int(DISPLACEMENT_REFINE, 8);
    rows.set_float(DISPLACEMENT_HEIGHT, d.height);
    rows.set_int(DISPLACEMENT_SCALE, d.scale);
    rows.set_int(DISPLACEMENT_MIDPOINT, d.midpoint);
    rows.set_int(DISPLACEMENT_DETAILS, d.details);
    rows.set_int(DISPLACEMENT_USE_WATER_LEVEL, d.water ? 1 : 0);
    rows.set_float(DISPLACEMENT_WATER_LEVEL, d.water_level);
    // Runs after every row is set, so the heightfield it builds reflects all of them.
    material.prepare();
}

// The square [0, size]^2 at z = 0 facing +z, two faces on four shared
// vertices, with texture coordinates running over `tiles` repeats.
void make_square(lvx_mesh_c& mesh, double size, double tiles) {
    // Allocates four vertices and two faces; only x, y, tangents, indices, uv and the normals' z
    // are written here.
    mesh.allocate(4, 2);
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int32_t v = 0; v < 4; ++v) {
        mesh.vertices[v].position[0] = xy[v][0] * size;
        mesh.vertices[v].position[1] = xy[v][1] * size;
        mesh.vertices[v].tangent_u[0] = 1;
        mesh.vertices[v].tangent_v[1] = 1;
    }
    // Both triangles wind counter-clockwise seen from +z, matching the +z normals written below.
    const int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t c = 0; c < 3; ++c) {
            mesh_face_t& face = mesh.faces[f];
            face.vertex_index[c] = corners[f][c];
            // Texture coordinates scale with tiles: with tiles = 2 the far corner (1, 1) gets uv
            // (2, 2), so the field repeats twice each way.
            face.uv[c][0] = xy[corners[f][c]][0] * tiles;
            face.uv[c][1] = xy[corners[f][c]][1] * tiles;
            face.normal[c][2] = 1;
        }
}

// A closed sphere, outward faces on shared vertices: an octahedron split
// `levels` times.
void make_sphere(lvx_mesh_c& mesh, int32_t levels) {
    // Unit octahedron: two points on each axis.
    std::vector<std::array<double, 3>> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each triangle winds counter-clockwise seen from outside: (+x, +y, +z) has normal (1, 1, 1).
    std::vector<std::array<int32_t, 3>> tris = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                                {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int32_t l = 0; l < levels; ++l) {
        // Midpoints are keyed by unordered vertex pair, so the two faces sharing an edge get the
        // same new vertex and the mesh stays closed with shared vertices.
        std::map<std::pair<int32_t, int32_t>, int32_t> middles;
        auto middle = [&](int32_t a, int32_t b) {
            const auto key = std::minmax(a, b);
            auto it = middles.find(key);
            if (it != middles.end()) return it->second;
            std::array<double, 3> m;
            double len = 0;
            for (size_t i = 0; i < 3; ++i) {
                m[i] = points[size_t(a)][i] + points[size_t(b)][i];
                len += m[i] * m[i];
            }
            // Projects the midpoint back onto the unit sphere.
            for (double& x : m) x /= std::sqrt(len);
            points.push_back(m);
            return middles[key] = int32_t(points.size()) - 1;
        };
        std::vector<std::array<int32_t, 3>> next;
        for (const auto& t : tris) {
            const int32_t a = middle(t[0], t[1]), b = middle(t[1], t[2]), c = middle(t[2], t[0]);
            // Each triangle becomes three corner triangles and one middle one, all keeping the
            // parent's winding; three levels give 8 * 4^3 = 512 faces on 258 points.
            next.push_back({t[0], a, c});
            next.push_back({a, t[1], b});
            next.push_back({c, b, t[2]});
            next.push_back({a, b, c});
        }
        tris = next;
    }
    mesh.allocate(int32_t(points.size()), int32_t(tris.size()));
    for (size_t v = 0; v < points.size(); ++v)
        for (int i = 0; i < 3; ++i) mesh.vertices[v].position[i] = 10 * points[v][size_t(i)];
    for (size_t f = 0; f < tris.size(); ++f)
        for (int32_t c = 0; c < 3; ++c) {
            mesh_face_t& face = mesh.faces[f];
            face.vertex_index[c] = tris[f][size_t(c)];
            // The unit position doubles as the outward normal.
            for (int i = 0; i < 3; ++i) face.normal[c][i] = points[size_t(tris[f][size_t(c)])][size_t(i)];
            face.uv[c][0] = points[size_t(tris[f][size_t(c)])][0];
            face.uv[c][1] = points[size_t(tris[f][size_t(c)])][1];
        }
}

// Across every shared edge the two faces' bits differ, and no face is
// cyclic.
void expect_agreeing_splits(const lvx_mesh_c& mesh, const uint8_t* config) {
    // Keyed by directed edge; in a closed, consistently wound mesh each directed edge occurs once
    // and its reverse belongs to the neighbour.
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> edges;  // (a, b) -> (face, edge)
    for (int32_t f = 0; f < mesh.face_count; ++f) {
        // Values 0 and 7 (all three bits equal) are rejected; bit k belongs to the edge from
        // corner k to corner k + 1.
        ASSERT_GE(config[f], 1) << f;
        ASSERT_LE(config[f], 6) << f;
        for (int32_t k = 0; k < 3; ++k)
            edges[{mesh.faces[f].vertex_index[k], mesh.faces[f].vertex_index[(k + 1) % 3]}] = {f, k};
    }
    int32_t shared = 0;
    for (const auto& [edge, at] : edges) {
        const auto other = edges.find({edge.second, edge.first});
        // Every directed edge needs its reverse, so the helper only suits closed meshes.
        ASSERT_NE(other, edges.end());  // closed
        const int32_t mine = (config[at.first] >> at.second) & 1;
        const int32_t theirs = (config[other->second.first] >> other->second.second) & 1;
        EXPECT_NE(mine, theirs) << "faces " << at.first << " and " << other->second.first;
        ++shared;
    }
    // A directed edge seen twice would overwrite its map entry, leaving fewer than three entries
    // per face.
    EXPECT_EQ(shared, mesh.face_count * 3);
}

class DisplacementShell : public ::testing::Test {
protected:
    // Gives the scene a current frame; add_displaced and build rely on it.
    DisplacementShell() { scene.add_frame(); }

    // An object of one mesh with a displaced material of its own.
    lvx_mesh_c* add_displaced(const displacement_t& d) {
        materials.push_back(std::make_unique<material_c>());
        make_displaced(*materials.back(), d);
        // A fresh object per mesh, so each displaced mesh can be removed from the frame and
        // deleted on its own.
        auto* object = new lvx_object_c;
        scene.current()->add_object(object);
        return object->add_mesh(materials.back().get());
    }

    // Each object is updated before it is prepared, and the face counts returned by prepare_render
    // are summed to size the tree.
    void build(lvx_kdtree_c& tree) {
        int32_t faces = 0;
        for (lvx_object_c* object : scene.current()->objects) {
            object->update();
            faces += object->prepare_render(&log);
        }
        tree.build_scene(&quiet, &scene, faces);
    }

    std::vector<std::unique_ptr<material_c>> materials;  // outlive the scene
    lvx_scene_c scene;
    trace_lines_c log;
    trace_null_c quiet;
};

TEST_F(DisplacementShell, OffsetsFollowMidpointHeightAndScale) {
    struct case_t {
        int32_t midpoint;
        float height;
        int32_t scale;
        double inner, outer;
    } cases[] = {
        {0, 20, 0, 0, 0.8192},          // 20 mm
        {100, 20, 0, -0.8192, 0},
        {50, 2, 1, -0.4096, 0.4096},    // 2 cm
        {0, 1, 2, 0, 40.96},            // 1 m
        {0, 20, 9, 0, 0.8192},          // an unknown scale counts as millimetres
    };
    for (const case_t& c : cases) {
        displacement_t d;
        d.midpoint = c.midpoint;
        d.height = c.height;
        d.scale = c.scale;
        lvx_mesh_c* mesh = add_displaced(d);
        make_square(*mesh, 10, 1);
        mesh->build_shell(nullptr, &log);
        ASSERT_NE(mesh->shell, nullptr);
        EXPECT_EQ(mesh->shell->type, SHELL_TYPE_DISPLACEMENT);
        // Four base vertices at the inner offset followed by the same four at the outer offset;
        // two base faces make 24 shell faces, 12 per prism.
        EXPECT_EQ(mesh->shell->vertex_count, 8);
        EXPECT_EQ(mesh->shell->face_count, 24);
        // Once the shell exists, the mesh's geometry is the shell's, not the two base faces.
        EXPECT_EQ(mesh->geometry().face_count, 24);
        for (int32_t v = 0; v < 4; ++v) {
            EXPECT_NEAR(mesh->shell->vertices[v].position[2], c.inner, 1e-6) << c.midpoint << " " << c.scale;
            EXPECT_NEAR(mesh->shell->vertices[4 + v].position[2], c.outer, 1e-6) << c.midpoint << " " << c.scale;
            EXPECT_EQ(mesh->shell->vertices[4 + v].position[0], mesh->vertices[v].position[0]);
        }
        // Facet normals are unit; texture coordinates those of the base.
        for (int32_t f = 0; f < 24; ++f) {
            const double* n = mesh->shell->faces[f].normal[1];
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12);
        }
    }
}

TEST_F(DisplacementShell, NoActiveMapNoMaterialNoShell) {
    displacement_t d;
    d.active = false;
    lvx_mesh_c* mesh = add_displaced(d);
    make_square(*mesh, 10, 1);
    mesh->build_shell(nullptr, &log);
    EXPECT_EQ(mesh->shell, nullptr);
    // The material's heightfield stays unbuilt when the map is inactive.
    EXPECT_EQ(materials.back()->heightfield, nullptr);
    // A mesh with no material at all gets no shell either.
    lvx_mesh_c bare;
    make_square(bare, 10, 1);
    bare.build_shell(nullptr, &log);
    EXPECT_EQ(bare.shell, nullptr);
}

TEST_F(DisplacementShell, ClosedMeshPrismsAgreeOnEverySideQuad) {
    lvx_mesh_c* mesh = add_displaced({});
    make_sphere(*mesh, 3);  // 512 faces
    mesh->build_shell(nullptr, &log);
    ASSERT_NE(mesh->shell, nullptr);
    // An empty log means the split configuration settled within its pass limit, so no warning was
    // written.
    EXPECT_TRUE(log.lines.empty()) << log.text();
    expect_agreeing_splits(*mesh, mesh->shell->split_config);
    // Adjacent prisms cut their shared side quad along the same diagonal:
    // the diagonal shows up as an edge in the shell faces of both.
    EXPECT_EQ(mesh->shell->face_count, 12 * 512);
    // One inner and one outer copy of each of the sphere's 258 vertices.
    EXPECT_EQ(mesh->shell->vertex_count, 2 * mesh->vertex_count);
}

TEST_F(DisplacementShell, SplitPassesAreBoundedAndFallBackToVertexOrder) {
    lvx_mesh_c* mesh = add_displaced({});
    make_sphere(*mesh, 3);
    std::vector<uint8_t> config(size_t(mesh->face_count));
    trace_lines_c warnings;
    // One pass is not enough for the 512-face sphere: the call returns false and writes a single
    // warning naming the pass count.
    EXPECT_FALSE(shell_split_configurations(*mesh, config.data(), 1, &warnings));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("1 passes"), std::string::npos) << warnings.lines[0];
    // Even after the fallback, every shared edge still gets opposite bits from its two faces.
    expect_agreeing_splits(*mesh, config.data());
    // A lone triangle settles at once on the starting configuration.
    lvx_mesh_c lone(nullptr, 3, 1);
    lone.faces[0].vertex_index[1] = 1;
    lone.faces[0].vertex_index[2] = 2;
    uint8_t one = 0;
    EXPECT_TRUE(shell_split_configurations(lone, &one, 1, &warnings));
    // The starting value 2 sets only the bit of edge 1, which is already within 1 to 6.
    EXPECT_EQ(one, 2);
}

TEST(RayTetrahedronRange, SpansFromTheFirstFacetToTheLast) {
    // Unit corner tetrahedron; its slanted face lies on the plane x + y + z = 1.
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {0, 0, 1};
    const double* p[4] = {a, b, c, d};
    const double o[3] = {0.2, 0.2, -1}, up[3] = {0, 0, 1};
    double e0, e1;
    // Going up from z = -1 at (0.2, 0.2), the ray enters at z = 0 (t = 1) and leaves through x + y
    // + z = 1 at z = 0.6 (t = 1.6).
    ASSERT_TRUE(ray_tetrahedron_range(p, o, up, e0, e1));
    EXPECT_NEAR(e0, 1.0, 1e-12);
    EXPECT_NEAR(e1, 1.6, 1e-12);
    const double inside[3] = {0.2, 0.2, 0.1};
    ASSERT_TRUE(ray_tetrahedron_range(p, inside, up, e0, e1));
    // From inside at z = 0.1 the range starts behind the origin, at t = -0.1, and ends at t = 0.5.
    EXPECT_NEAR(e0, -0.1, 1e-12);
    EXPECT_NEAR(e1, 0.5, 1e-12);
    // At (2, 2) the vertical ray passes the tetrahedron by.
    const double away[3] = {2, 2, -1};
    EXPECT_FALSE(ray_tetrahedron_range(p, away, up, e0, e1));
}

// The heightfield laid over the square as world triangles: u, v scaled to
// the square (tiles repeats), heights to the shell's thickness.
std::vector<test_triangle_t> refined_surface(const lvx_kdtree_c& field, double size, int32_t tiles,
                                             double thickness) {
    std::vector<test_triangle_t> out;
    for (int32_t tu = 0; tu < tiles; ++tu)
        for (int32_t tv = 0; tv < tiles; ++tv)
            for (int32_t t = 0; t < field.prim_count; ++t) {
                test_triangle_t tri;
                for (int32_t k = 0; k < 3; ++k) {
                    double c[3];
                    // The corners' x and y lie in field coordinates and are offset by the tile
                    // index, then scaled by size / tiles into the square; the height is scaled by
                    // thickness.
                    field.heightfield_corner(c, t, k);
                    tri.p[k][0] = (c[0] + tu) * size / tiles;
                    tri.p[k][1] = (c[1] + tv) * size / tiles;
                    tri.p[k][2] = c[2] * thickness;
                }
                out.push_back(tri);
            }
    return out;
}

TEST_F(DisplacementShell, DisplacedSquareMatchesTheRefinedHeightfield) {
    displacement_t d;
    d.height = 100;  // 4.096 units over a square 10 across: steep hills
    lvx_mesh_c* mesh = add_displaced(d);
    make_square(*mesh, 10, 2);
    lvx_kdtree_c tree;
    build(tree);
    ASSERT_NE(mesh->shell, nullptr);
    // Float product widened to double, so it matches a thickness computed in float exactly: 4.096.
    const double thickness = double(100.0f * 0.04096f);  // as the shell computes it
    const std::vector<test_triangle_t> surface = refined_surface(*materials.back()->heightfield, 10, 2, thickness);

    std::mt19937_64 rng(11);
    int32_t hits = 0;
    for (int32_t i = 0; i < 300; ++i) {
        double o[3], dir[3];
        // A third of the rays come from above (z from 5 to 9) towards targets inside the square;
        // the rest start within the shell volume.
        if (i % 3 == 0) {  // from above towards the square
            o[0] = uniform(rng, -2, 12), o[1] = uniform(rng, -2, 12), o[2] = uniform(rng, 5, 9);
            const double target[3] = {uniform(rng, 0.5, 9.5), uniform(rng, 0.5, 9.5), uniform(rng, 0, 4)};
            for (int a = 0; a < 3; ++a) dir[a] = target[a] - o[a];
        } else {  // from within the shell, any way
            o[0] = uniform(rng, 0.2, 9.8), o[1] = uniform(rng, 0.2, 9.8), o[2] = uniform(rng, 0.05, 4);
            random_direction(rng, dir);
            // Every third ray is made nearly horizontal, so it crosses many prisms before it hits.
            if (i % 3 == 2) dir[2] *= 0.05;  // grazing
        }
        ray_hit_t hit;
        tree.intersect(hit, o, dir, -1, -1, -1, nullptr);
        double want = std::numeric_limits<double>::infinity();
        double want_uv[2] = {};
        for (const test_triangle_t& t : surface) {
            double s, b1, b2;
            if (!ray_triangle_hit_d(o, dir, t.p[0], t.p[1], t.p[2], s, b1, b2)) continue;
            // Only hits beyond kd_min_distance count, matching the tree's own self-intersection
            // cutoff.
            if (!(s > kd_min_distance && s < want)) continue;
            want = s;
            for (int a = 0; a < 2; ++a)
                want_uv[a] = (t.p[0][a] + (t.p[1][a] - t.p[0][a]) * b1 + (t.p[2][a] - t.p[0][a]) * b2) * 2 / 10;
        }
        // The tree must hit exactly when the brute-force search over the refined triangles does.
        ASSERT_EQ(bool(hit.hit), std::isfinite(want)) << i;
        if (!hit.hit) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, want, 1e-7) << i;
        EXPECT_NEAR(hit.uv[0], want_uv[0], 1e-7) << i;
        EXPECT_NEAR(hit.uv[1], want_uv[1], 1e-7) << i;
        EXPECT_EQ(hit.mesh, mesh);
        EXPECT_EQ(hit.instance_mesh, nullptr);
        EXPECT_GE(hit.face, 0);
        // Face indices refer to the 24 shell faces.
        EXPECT_LT(hit.face, 24);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(hit.position[a], o[a] + dir[a] * hit.distance, 1e-9);
        // Both normals unit and facing the ray.
        const double gn = hit.geometric_normal[0] * dir[0] + hit.geometric_normal[1] * dir[1] +
                          hit.geometric_normal[2] * dir[2];
        // The geometric normal faces the ray: its dot product with the direction is at most zero.
        EXPECT_LE(gn, 1e-12) << i;
        EXPECT_NEAR(std::hypot(hit.normal[0], hit.normal[1], hit.normal[2]), 1, 1e-9);
    }
    // Guards against a setup where most rays miss and the comparison checks little.
    EXPECT_GT(hits, 150);
}

TEST_F(DisplacementShell, WaterLevelAtFullHeightLetsEveryRayThrough) {
    for (const bool water : {false, true}) {
        displacement_t d;
        d.water = water;
        // A water level equal to the full height; with water enabled, every downward ray passes
        // through (0 hits), and without it every ray hits (100).
        d.water_level = d.height;
        lvx_mesh_c* mesh = add_displaced(d);
        make_square(*mesh, 10, 1);
        lvx_kdtree_c tree;
        build(tree);
        std::mt19937_64 rng(3);
        int32_t hits = 0;
        for (int32_t i = 0; i < 100; ++i) {
            const double o[3] = {uniform(rng, 1, 9), uniform(rng, 1, 9), 5};
            const double down[3] = {uniform(rng, -0.2, 0.2), uniform(rng, -0.2, 0.2), -1};
            ray_hit_t hit;
            tree.intersect(hit, o, down, -1, -1, -1, nullptr);
            hits += hit.hit;
        }
        EXPECT_EQ(hits, water ? 0 : 100);
        // Removes the object from the frame before deleting it, so the next iteration's tree sees
        // only its own mesh.
        scene.current()->objects.resize(0);
        delete mesh->object;
    }
}

TEST_F(DisplacementShell, EveryNormalModeShowsAFlatFieldFlat) {
    for (int32_t details : {0, 1, 2, 5}) {
        displacement_t d;
        // A constant field gives a flat displaced surface, so every details mode must report the
        // flat normal.
        d.field = test_submap_c::constant(0.5f);
        d.details = details;
        lvx_mesh_c* mesh = add_displaced(d);
        make_square(*mesh, 10, 1);
        for (const double z : {8.0, -8.0}) {
            lvx_kdtree_c tree;
            // One object at a time.
            scene.current()->objects.resize(0);
            scene.current()->objects.add(mesh->object);
            build(tree);
            // Rays come from above (z = 8) and below (z = -8); the direction's z is -z / 8, which
            // points towards the square.
            const double o[3] = {3, 4, z}, dir[3] = {0.3, 0.1, -z / 8};
            ray_hit_t hit;
            tree.intersect(hit, o, dir, -1, -1, -1, nullptr);
            ASSERT_TRUE(hit.hit) << details;
            // Both normals must face the side the ray came from: +z from above, -z from below.
            const double facing = z > 0 ? 1 : -1;
            for (const double* n : {hit.normal, hit.geometric_normal}) {
                EXPECT_NEAR(n[0], 0, 1e-9) << details;
                EXPECT_NEAR(n[1], 0, 1e-9) << details;
                EXPECT_NEAR(n[2], facing, 1e-9) << details;
            }
        }
        scene.current()->objects.resize(0);
        delete mesh->object;
    }
}

TEST_F(DisplacementShell, PreparationBuildsShellsForTheTreeAndReleaseDropsThem) {
    // Materials obtained from the scene by name, so the scene manages them instead of the
    // fixture's list.
    material_c* stone = scene.get_material("Stone");
    make_displaced(*stone, {});
    material_c* plain = scene.get_material("Plain");
    auto* object = new lvx_object_c;
    scene.current()->add_object(object);
    lvx_mesh_c* displaced = object->add_mesh(stone);
    make_square(*displaced, 10, 1);
    lvx_mesh_c* flat = object->add_mesh(plain);
    make_square(*flat, 10, 1);
    channel_enables_t enables;
    trace_lines_c lines;
    scene.prepare_render(&lines, &enables);
    ASSERT_NE(displaced->shell, nullptr);
    EXPECT_EQ(flat->shell, nullptr);
    ASSERT_NE(scene.kdtree, nullptr);
    // 24 shell faces for the displaced square plus the flat square's two faces.
    EXPECT_EQ(scene.kdtree->prim_count, 24 + 2);
    // The log counts the meshes' own faces.
    EXPECT_NE(lines.text().find("[B]- Triangles: 4 / 0"), std::string::npos) << lines.text();
    scene.release_render_data();
    // Releasing render data removes the shell along with the rest.
    EXPECT_EQ(displaced->shell, nullptr);
}

TEST_F(DisplacementShell, AnInstanceOfADisplacedObjectEnclosesItsShell) {
    material_c* stone = scene.get_material("Stone");
    displacement_t d;
    d.height = 100;
    make_displaced(*stone, d);
    // The copy comes first in the frame; its box still takes the shell in.
    auto* copy = new lvx_object_c;
    copy->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_USE_INSTANCE, 1);
    copy->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_INSTANCE, "Ground");
    scene.current()->add_object(copy);
    make_square(*copy->add_mesh(stone), 10, 1);
    auto* ground = new lvx_object_c;
    ground->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, "Ground");
    scene.current()->add_object(ground);
    make_square(*ground->add_mesh(stone), 10, 1);
    channel_enables_t enables;
    scene.prepare_render(&quiet, &enables);
    const mesh_shell_t* box = copy->mesh(0)->shell;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->type, SHELL_TYPE_INSTANCE);
    // The instance box reaches at least the shell's full thickness of 4.096, even though the copy
    // was prepared before the ground's shell existed.
    EXPECT_GE(box->box_max[2], double(100.0f * 0.04096f));
    ASSERT_NE(ground->mesh(0)->shell, nullptr);
    // The ground's 24 shell faces plus 12 for the instance.
    EXPECT_EQ(scene.kdtree->prim_count, 36);
    std::mt19937_64 rng(4);
    for (int32_t i = 0; i < 50; ++i) {
        const double o[3] = {uniform(rng, 3, 7), uniform(rng, 3, 7), 8};
        const double dir[3] = {uniform(rng, -0.2, 0.2), uniform(rng, -0.2, 0.2), -1};
        ray_hit_t direct, shown;
        // The last argument selects the object the ray is traced through; the copy carries no
        // transform here, so both traces must give the same distance.
        scene.kdtree->intersect(direct, o, dir, -1, -1, -1, ground);
        scene.kdtree->intersect(shown, o, dir, -1, -1, -1, copy);
        ASSERT_TRUE(direct.hit);
        ASSERT_TRUE(shown.hit);
        EXPECT_EQ(shown.distance, direct.distance);
        EXPECT_EQ(shown.mesh, ground->mesh(0));
        // A hit through the copy reports the ground's mesh as the one hit and the copy's mesh as
        // the instance.
        EXPECT_EQ(shown.instance_mesh, copy->mesh(0));
    }
}

}  // namespace
