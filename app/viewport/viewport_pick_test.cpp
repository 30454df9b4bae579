#include "app/viewport/viewport_pick.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "render/scene/object.h"

namespace {

// A horizontal square of half-size 1 around (cx, cy) at height z: two
// triangles, written into the arrays of mesh (already allocated, 4 vertices
// and 2 faces).
void fill_square(mesh_vertex_t* vertices, mesh_face_t* faces, double cx, double cy, double z) {
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; ++c) {
        vertices[c].position[0] = cx + corners[c][0];
        vertices[c].position[1] = cy + corners[c][1];
        vertices[c].position[2] = z;
    }
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c) faces[f].vertex_index[c] = tris[f][c];
}

struct square_t {
    double z;
    int32_t viewport_mode;  // 0 Hide, 1 Wireframe, 2 Solid
    double cx = 0;
};

void add_square_object(lvx_frame_c& frame, const square_t& square) {
    auto* object = new lvx_object_c;
    object->blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_VIEWPORT, square.viewport_mode);
    lvx_mesh_c* mesh = object->add_mesh(nullptr);
    mesh->allocate(4, 2);
    fill_square(mesh->vertices, mesh->faces, square.cx, 0, square.z);
    frame.add_object(object);
}

}  // namespace

// A ray straight down from (x, 0, 100) meets a square at height z after
// 100 - z: the nearest square in front wins.
TEST(viewport_pick, the_nearest_visible_object_in_front_of_the_ray_is_picked) {
    const struct {
        const char* what;
        std::vector<square_t> squares;
        double ray_x;
        int32_t expected;
    } cases[] = {
        {"empty frame", {}, 0, -1},
        {"one square", {{0, 2}}, 0.5, 0},
        {"the nearer of two overlapping", {{0, 2}, {10, 2}}, 0, 1},
        {"the nearer listed first", {{10, 1}, {0, 2}}, 0, 0},
        {"a hidden nearer square is skipped", {{0, 2}, {10, 0}}, 0, 0},
        {"only hidden squares", {{0, 0}}, 0, -1},
        // Stored values outside the list, as a file may hold them: drawn as
        // the nearest entry, picked the same way.
        {"a mode below the list is Hide", {{0, -5}}, 0, -1},
        {"a mode past the list is Solid", {{0, 7}}, 0, 0},
        {"a tie keeps the earlier", {{5, 2}, {5, 2}}, 0.25, 0},
        {"a square behind the origin", {{200, 2}}, 0, -1},
        {"behind the origin, one in front", {{200, 2}, {-3, 2}}, 0, 1},
        {"the ray passes beside", {{0, 2}}, 1.5, -1},
        {"a square off to the side is hit there", {{0, 2}, {20, 2, 4}}, 4.5, 1},
    };
    for (const auto& c : cases) {
        lvx_frame_c frame;
        for (const square_t& square : c.squares) add_square_object(frame, square);
        const double origin[3] = {c.ray_x, 0, 100};
        const double direction[3] = {0, 0, -1};
        EXPECT_EQ(viewport_pick(frame, origin, direction), c.expected) << c.what;
    }
}

// The combo's three entries, and values outside them at the nearest one.
TEST(viewport_pick, the_viewport_mode_is_read_within_the_rows_list) {
    const struct {
        int32_t stored, mode;
    } cases[] = {{-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto& c : cases) {
        lvx_object_c object;
        object.blocks[OBJECT_BLOCK_OBJECT].set_int(OBJECT_VIEWPORT, c.stored);
        EXPECT_EQ(viewport_mode(object), c.mode) << c.stored;
    }
}

// The pick tests what the viewport draws: a mesh's own arrays. The
// displacement shell, which a render builds and frees on its own thread,
// is left alone.
TEST(viewport_pick, a_mesh_is_picked_on_its_own_arrays_not_its_displacement_shell) {
    lvx_frame_c frame;
    add_square_object(frame, {0, 2});   // base at z 0 ...
    add_square_object(frame, {10, 2});  // ... under this one at z 10
    lvx_mesh_c* mesh = frame.objects[0]->mesh(0);
    mesh->shell = new mesh_shell_t{};
    mesh->shell->vertices = new mesh_vertex_t[4]{};
    mesh->shell->faces = new mesh_face_t[2]{};
    mesh->shell->vertex_count = 4;
    mesh->shell->face_count = 2;
    fill_square(mesh->shell->vertices, mesh->shell->faces, 0, 0, 20);  // displaced above both

    const double origin[3] = {0, 0, 100};
    const double down[3] = {0, 0, -1};
    EXPECT_EQ(viewport_pick(frame, origin, down), 1);
    // Over the displaced square alone nothing is hit.
    fill_square(mesh->shell->vertices, mesh->shell->faces, 50, 0, 20);
    const double beside[3] = {50, 0, 100};
    EXPECT_EQ(viewport_pick(frame, beside, down), -1);
}

// A slanted ray of any length: the hit distance is measured along the
// ray, so the square the ray meets first wins even when another lies
// nearer to the origin in height.
TEST(viewport_pick, a_slanted_ray_picks_by_distance_along_it) {
    lvx_frame_c frame;
    add_square_object(frame, {0, 2, 0});     // met at (0, 0, 0)
    add_square_object(frame, {50, 2, 100});  // straight below the origin, higher
    // From (-100, 0, 100) towards (0, 0, 0), scaled: it reaches the first
    // square and never passes over the second.
    const double origin[3] = {-100, 0, 100};
    const double direction[3] = {3, 0, -3};
    EXPECT_EQ(viewport_pick(frame, origin, direction), 0);
    // Straight down from above the second square it is the nearer one.
    const double above[3] = {100, 0, 100};
    const double down[3] = {0, 0, -2};
    EXPECT_EQ(viewport_pick(frame, above, down), 1);
}
