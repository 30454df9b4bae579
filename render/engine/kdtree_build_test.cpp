/*
 * Tests the kd-tree build over triangle soups, grids and edge cases. Each scene is built through
 * kd_test_scene_c, and check_layout then scans the node array in order: children must come before
 * parents, leaf item ranges must follow one another, and the flat walk words must mirror every
 * node at offsets the check works out itself. walk follows the tree down from its last node, the
 * root, to count leaves and their depths. Other tests check the split limits in may_split and
 * compare the build with the plain-weighing tree and across thread counts. They also cover the
 * empty scene, excluded objects and the capacity refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "foundation/cpu.h"
#include "foundation/vector.h"
#include "render/engine/kdtree.h"
#include "render/engine/kdtree_testing.h"

namespace {

// No bounds check; callers pass indices taken from the tree itself.
const kd_node_t& node_at(const lvx_kdtree_c& tree, int32_t i) {
    return static_cast<const kd_node_t*>(tree.nodes->buf())[i];
}

// Checks the layout every build leaves, and that the words the queries
// walk hold the same nodes and, per leaf, the triangles of its items;
// returns the distinct triangles (mesh, face) found in its leaves.
std::set<std::pair<const lvx_mesh_c*, int32_t>> check_layout(const lvx_kdtree_c& tree) {
    std::set<std::pair<const lvx_mesh_c*, int32_t>> seen;
    const int32_t n = tree.nodes->cnt();
    int32_t next_item = 0, leaves = 0;
    std::vector<int32_t> offsets;  // of each node in the walk words
    size_t word = 0;
    // Hands out the next count words and always advances word, even past the end, so the final
    // size check still fails; a null result tells the caller to stop reading.
    auto words = [&tree, &word](size_t count) {
        const bool inside = word + count <= tree.walk_words.size();
        EXPECT_TRUE(inside) << "walk words end at " << tree.walk_words.size();
        const int32_t* at = inside ? tree.walk_words.data() + word : nullptr;
        word += count;
        return at;
    };
    for (int32_t i = 0; i < n; ++i) {
        const kd_node_t& node = node_at(tree, i);
        // Post order: a child's index is below its parent's, so the root is the last node and a
        // child's offset is already in offsets when its parent is reached; -1 for a missing child
        // passes too.
        EXPECT_LT(node.left, i);
        EXPECT_LT(node.right, i);
        offsets.push_back(int32_t(word));
        if (node.left >= 0 || node.right >= 0) {
            EXPECT_GE(node.axis_or_count, 0);
            EXPECT_LE(node.axis_or_count, 2);
            // An inner node takes five words, copied into a kd_node_t; its children are stored as
            // word offsets, not node indices, which the next checks compare through offsets.
            const int32_t* w = words(5);
            if (!w) return seen;
            kd_node_t walked;
            std::memcpy(&walked, w, sizeof walked);
            const int32_t left = walked.left, right = walked.right, axis = walked.axis_or_count;
            EXPECT_EQ(left, node.left < 0 ? -1 : offsets[size_t(node.left)]) << "node " << i;
            EXPECT_EQ(right, node.right < 0 ? -1 : offsets[size_t(node.right)]) << "node " << i;
            EXPECT_EQ(axis, node.axis_or_count);
            // Bitwise, so a difference EXPECT_EQ on doubles would pass over, such as -0.0 against
            // 0.0, is still caught.
            EXPECT_EQ(std::memcmp(&walked.split, &node.split, sizeof(double)), 0) << "node " << i;
            continue;
        }
        ++leaves;
        // Leaves hold consecutive item ranges in node order: the first starts at 0 and each next
        // one where the previous ended.
        EXPECT_EQ(node.first, next_item) << "leaf " << i;
        // Three header words (-1, -1, count) then one triangle index per item, so a leaf with 4
        // items takes 7 words.
        const int32_t* w = words(3 + size_t(std::max(node.axis_or_count, 0)));
        if (!w) return seen;
        EXPECT_EQ(w[0], -1);
        EXPECT_EQ(w[1], -1);
        EXPECT_EQ(w[2], node.axis_or_count) << "leaf " << i;
        for (int32_t k = 0; k < node.axis_or_count; ++k) {
            // Packed fields are read by value.
            const kd_prim_t& prim = static_cast<const kd_prim_t*>(tree.items->buf())[node.first + k];
            const lvx_mesh_c* instance = prim.instance_mesh;
            const lvx_mesh_c* mesh = prim.mesh;
            const int32_t face = prim.face;
            // These scenes hold plain meshes only, so no item comes from an instance.
            EXPECT_EQ(instance, nullptr);
            seen.insert({mesh, face});
            const int32_t tri = w[3 + k];
            // The word indexes tree.tris, whose record must name the same face and, through
            // mesh_infos, the same mesh as the item.
            if (tri < 0 || size_t(tri) >= tree.tris.size()) {
                ADD_FAILURE() << "leaf " << i << " names triangle " << tri;
                continue;
            }
            EXPECT_EQ(tree.tris[size_t(tri)].face, face) << "leaf " << i;
            EXPECT_EQ(tree.mesh_infos[size_t(tree.tris[size_t(tri)].info)].mesh, mesh) << "leaf " << i;
        }
        next_item += node.axis_or_count;
    }
    EXPECT_EQ(next_item, tree.items->cnt());
    EXPECT_EQ(leaves, tree.leaf_count);
    // 20 bytes per node plus one record per item: 3 nodes and 4 items give 60 + 4 *
    // sizeof(kd_prim_t).
    EXPECT_EQ(tree.memory_bytes, uint32_t(n * 20 + tree.items->cnt() * int32_t(sizeof(kd_prim_t))));
    EXPECT_EQ(word, tree.walk_words.size());
    // The root's walk offset is the last node's, or -1 when there are no nodes.
    EXPECT_EQ(tree.walk_root, n ? offsets.back() : -1);
    return seen;
}

// Every node reachable from the root exactly once, and each leaf's depth.
void walk(const lvx_kdtree_c& tree, int32_t i, int32_t depth, const std::function<void(int32_t, int32_t)>& leaf) {
    // A negative index is a missing child; leaves report their item count and depth.
    if (i < 0) return;
    const kd_node_t& node = node_at(tree, i);
    if (node.left < 0 && node.right < 0) return leaf(node.axis_or_count, depth);
    walk(tree, node.left, depth + 1, leaf);
    walk(tree, node.right, depth + 1, leaf);
}

TEST(kdtree_build, limits_decide_where_nodes_may_split) {
    lvx_kdtree_c tree;
    struct case_t {
        int32_t count, depth;
        bool split;
    } cases[] = {
        {0, 0, false}, {1, 0, false}, {2, 0, true}, {2, 19, true}, {2, 20, false},
        {20, 20, false}, {21, 20, true}, {21, 23, true}, {21, 24, false}, {1000, 24, false},
    };
    // The table pins three rules: fewer than two items never split, 2 to 20 items split only below
    // depth 20, and more than 20 split only below depth 24.
    for (const case_t& c : cases) EXPECT_EQ(tree.may_split(c.count, c.depth), c.split) << c.count << " at " << c.depth;
}

TEST(kdtree_build, trees_keep_post_order_and_hold_every_triangle) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);  // lets other threads take up big subtrees
    std::mt19937_64 rng(7);
    struct mesh_case_t {
        const char* name;
        std::vector<test_triangle_t> triangles;
    } cases[] = {
        {"soup", random_soup(rng, 3000, 100, 3)},
        {"big soup", random_soup(rng, 12000, 100, 0.5)},
        {"dense cluster", random_soup(rng, 500, 1, 0.5)},
        {"grid", grid(40, 25, [](int32_t, int32_t) { return 0.0; })},
        {"one triangle", {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}},
        {"coincident", std::vector<test_triangle_t>(64, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}})},
    };
    for (const mesh_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        kd_test_scene_c scene;
        scene.add_object(c.triangles);
        lvx_kdtree_c tree;
        scene.build(tree);
        const auto seen = check_layout(tree);
        // Distinct (mesh, face) pairs equal the triangle count, so every triangle reaches some
        // leaf; the 64 coincident copies are still distinct faces.
        EXPECT_EQ(seen.size(), c.triangles.size());
        EXPECT_EQ(tree.prim_count, int32_t(c.triangles.size()));
        // The build's progress reaches 100 steps whatever the scene's size.
        EXPECT_EQ(scene.trace.steps, 100);
        int32_t leaves = 0;
        walk(tree, tree.nodes->cnt() - 1, 0, [&](int32_t count, int32_t depth) {
            ++leaves;
            // No leaf lies deeper than 24, the deepest level at which may_split still allows a
            // split.
            EXPECT_LE(depth, 24) << count;
        });
        EXPECT_EQ(leaves, tree.leaf_count);
        // The padded root box holds every corner.
        for (int32_t a = 0; a < 3; ++a) {
            double lo = 1e300, hi = -1e300;
            for (const test_triangle_t& t : c.triangles)
                for (const auto& p : t.p) lo = std::min(lo, p[a]), hi = std::max(hi, p[a]);
            // The tight bounds padded by 0.004096 on each side: the one triangle spans x 0 to 1,
            // giving -0.004096 to 1.004096.
            EXPECT_DOUBLE_EQ(tree.box_min[a], lo - 0.004096);
            EXPECT_DOUBLE_EQ(tree.box_max[a], hi + 0.004096);
        }
        // The build's working arrays are released once it is done.
        EXPECT_EQ(tree.prims, nullptr);
        EXPECT_EQ(tree.placed, nullptr);
    }
}

// The build weighs only the candidates that can be cheapest, tallies and
// classifies in its own ways and shares big nodes among threads; its tree
// must still be the one that weighing every candidate gives.
TEST(kdtree_build, equals_the_tree_built_the_plain_way) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    std::mt19937_64 rng(5);
    auto terrain = [](int32_t x, int32_t y) { return std::sin(x * 0.7) * std::cos(y * 0.4); };
    // Axis-aligned slivers on a lattice: many bounds fall on the planes of
    // coarse splits, and many triangles lie in them.
    std::vector<test_triangle_t> lattice;
    // Ten by six cells in ten layers 0.5 apart; each third triangle has its third corner on its
    // first edge, so i = 0 gives (0,0,0), (1,0,0), (0,0,0), a zero-area sliver.
    for (int32_t i = 0; i < 600; ++i) {
        const double x = double(i % 10), y = double(i / 10 % 6), z = double(i / 60) * 0.5;
        lattice.push_back({{{x, y, z}, {x + 1, y, z}, {x, y + (i % 3 == 0 ? 0 : 1), z}}});
    }
    struct case_t {
        const char* name;
        std::vector<test_triangle_t> triangles;
        int32_t spawn_limit;
    } cases[] = {
        {"soup", random_soup(rng, 3000, 100, 3), 0},
        {"slivers", random_soup(rng, 2000, 100, 0.01), 7},
        {"terrain", grid(30, 30, terrain), 7},
        {"lattice", lattice, 0},
        {"coincident", std::vector<test_triangle_t>(64, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}), 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases pass 0 or 7, the two spawn limits the threaded test sets on its one-thread and
        // many-thread trees.
        expect_the_plain_tree(c.triangles, c.spawn_limit);
    }
}

TEST(kdtree_build, a_32_by_32_field_holds_2048_triangles_in_100_steps) {
    kd_test_scene_c scene;
    // 32 by 32 cells at two triangles each give 2048 triangles, with heights on five levels from 0
    // to 1.
    scene.add_object(grid(32, 32, [](int32_t x, int32_t y) { return 0.25 * ((x * 7 + y * 3) % 5); }));
    lvx_kdtree_c tree;
    scene.build(tree);
    EXPECT_EQ(tree.prim_count, 2048);
    EXPECT_EQ(check_layout(tree).size(), 2048u);
    EXPECT_EQ(scene.trace.steps, 100);
    // More than one leaf means the root was split.
    EXPECT_GT(tree.leaf_count, 1);
}

TEST(kdtree_build, children_hold_only_triangles_reaching_their_side_of_the_split) {
    kd_test_scene_c scene;
    std::vector<test_triangle_t> triangles;
    for (int32_t i = 0; i < 30; ++i) {
        // Two clusters of 15, at x 0 to 1.45 and 101.5 to 102.95, each triangle 0.05 wide, so the
        // root has a wide gap to split in.
        const double x = i < 15 ? i * 0.1 : 100 + i * 0.1;
        triangles.push_back({{{x, 0, 0}, {x + 0.05, 0, 0}, {x, 0.05, 0.05}}});
    }
    scene.add_object(triangles);
    lvx_kdtree_c tree;
    scene.build(tree);
    const kd_node_t& root = node_at(tree, tree.nodes->cnt() - 1);
    ASSERT_TRUE(root.left >= 0 || root.right >= 0);
    // Every triangle in a leaf under the left child has a corner at or
    // below the split, every one under the right child a corner at or above.
    std::function<void(int32_t, bool)> check = [&](int32_t i, bool left) {
        if (i < 0) return;
        const kd_node_t& node = node_at(tree, i);
        if (node.left >= 0 || node.right >= 0) {
            check(node.left, left);
            check(node.right, left);
            return;
        }
        for (int32_t k = 0; k < node.axis_or_count; ++k) {
            const kd_prim_t& prim = static_cast<const kd_prim_t*>(tree.items->buf())[node.first + k];
            double lo = 1e300, hi = -1e300;
            for (int32_t c = 0; c < 3; ++c) {
                // The corner's coordinate on the root's split axis, read through the mesh's face
                // indices.
                const double v = prim.mesh->vertices[prim.mesh->faces[prim.face].vertex_index[c]].position[root.axis_or_count];
                lo = std::min(lo, v), hi = std::max(hi, v);
            }
            const double split = root.split;
            if (left) {
                // 1e-10 absorbs rounding at the split plane.
                EXPECT_LE(lo, split + 1e-10);
            } else {
                EXPECT_GE(hi, split - 1e-10);
            }
        }
    };
    check(root.left, true);
    check(root.right, false);
}

TEST(kdtree_build, an_empty_scene_gives_one_empty_leaf) {
    kd_test_scene_c scene;
    lvx_kdtree_c tree;
    scene.build(tree);
    // One node, with no children and no items.
    ASSERT_EQ(tree.nodes->cnt(), 1);
    EXPECT_EQ(node_at(tree, 0).left, -1);
    EXPECT_EQ(node_at(tree, 0).axis_or_count, 0);
    EXPECT_EQ(tree.items->cnt(), 0);
}

TEST(kdtree_build, excluded_objects_contribute_no_triangles) {
    kd_test_scene_c scene;
    const std::vector<test_triangle_t> one = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
    for (int32_t exclude : {EXCLUDE_NONE, EXCLUDE_CAMERA, EXCLUDE_GI, EXCLUDE_ALL}) scene.add_object(one, exclude);
    lvx_kdtree_c tree;
    // The third argument caps the triangle count, as the capacity test shows; a cap of 3 leaves no
    // room for more than the expected three.
    tree.build_scene(&scene.trace, &scene.scene, 3);
    EXPECT_EQ(tree.prim_count, 3);
}

TEST(kdtree_build, more_triangles_than_the_capacity_are_refused) {
    kd_test_scene_c scene;
    scene.add_object(grid(4, 4, [](int32_t, int32_t) { return 0.0; }));
    lvx_kdtree_c tree;
    // grid(4, 4) holds 32 triangles, so 31 is one short: the refusal logs one error, keeps no
    // items, and the downward ray finds nothing until a build at 32 succeeds.
    EXPECT_FALSE(tree.build_scene(&scene.trace, &scene.scene, 31));
    EXPECT_EQ(scene.trace.error_count, 1);
    EXPECT_EQ(tree.items->cnt(), 0);
    ray_hit_t hit;
    const double o[3] = {0.5, 0.5, 1}, d[3] = {0, 0, -1};
    tree.intersect(hit, o, d, -1, -1, -1, nullptr);
    EXPECT_EQ(hit.hit, 0);
    EXPECT_TRUE(tree.build_scene(&scene.trace, &scene.scene, 32));
    tree.intersect(hit, o, d, -1, -1, -1, nullptr);
    EXPECT_EQ(hit.hit, 1);
}

}  // namespace

// Threads change when nodes are built, never what: a tree big enough for
// the root's items to be counted side by side, for subtrees to be taken up
// by other threads and for the triangle records and the layout to be
// shared out equals, node for node, the one built on one thread.
TEST(kdtree_build, threads_build_the_same_tree_as_one) {
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    std::mt19937_64 rng(11);
    kd_test_scene_c scene;
    // 66000 triangles, enough for the threaded paths described above to run.
    scene.add_object(random_soup(rng, 66000, 100, 0.1));
    lvx_kdtree_c one, many;
    one.spawn_limit = 0;
    many.spawn_limit = 7;
    scene.build(one);
    scene.build(many);
    ASSERT_EQ(one.nodes->cnt(), many.nodes->cnt());
    ASSERT_EQ(one.items->cnt(), many.items->cnt());
    // Byte for byte, so the threads must give the same nodes and items in the same order.
    EXPECT_EQ(std::memcmp(one.nodes->buf(), many.nodes->buf(), size_t(one.nodes->cnt()) * sizeof(kd_node_t)), 0);
    EXPECT_EQ(std::memcmp(one.items->buf(), many.items->buf(), size_t(one.items->cnt()) * sizeof(kd_prim_t)), 0);
    // The root box and the queries' triangle records, set up on the threads too.
    for (int32_t a = 0; a < 3; ++a) {
        EXPECT_EQ(one.box_min[a], many.box_min[a]);
        EXPECT_EQ(one.box_max[a], many.box_max[a]);
    }
    EXPECT_EQ(one.leaf_count, many.leaf_count);
    // The flattened query layout and the triangle records must match too.
    EXPECT_EQ(one.walk_words, many.walk_words);
    ASSERT_EQ(one.tris.size(), many.tris.size());
    EXPECT_EQ(std::memcmp(one.tris.data(), many.tris.data(), one.tris.size() * sizeof(one.tris[0])), 0);
}
