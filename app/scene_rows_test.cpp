/*
 * Checks the text helpers against real scene objects. It covers float, integer, text and missing
 * values; padded row labels; and the info lines of an object with two meshes, the same object with
 * a displacement shell on one mesh, and an object with no meshes. Each test builds its own scene,
 * frame, camera, materials or objects, so no state carries between them.
 */
#include "app/scene_rows.h"

#include <gtest/gtest.h>

#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"

namespace {

TEST(SceneRows, values_show_as_their_kind_asks) {
    lvx_scene_c scene;
    lvx_frame_c& frame = *scene.add_frame();
    lvx_camera_c& camera = *frame.add_camera("photographic");
    pblock_c& optics = camera.blocks[CAMERA_BLOCK_OPTICS];
    pblock_c& pos = camera.blocks[CAMERA_BLOCK_POS];
    const struct {
        float value;
        const char* text;
    } floats[] = {{3.0f, "3.0"}, {0.125f, "0.125"}, {2.5f, "2.5"}, {-0.5f, "-0.5"}, {100.0f, "100.0"}};
    for (const auto& c : floats) {
        optics.set_float(CAMERA_TARGET_DIST, c.value);
        EXPECT_EQ(lx_value_text(optics, CAMERA_TARGET_DIST), c.text) << c.value;
    }
    scene.render_block.set_int(RENDER_CPU_THREADS, 3);
    EXPECT_EQ(lx_value_text(scene.render_block, RENDER_CPU_THREADS), "3");
    pos.set_text(CAMERA_ALIAS, "Left eye");
    EXPECT_EQ(lx_value_text(pos, CAMERA_ALIAS), "Left eye");
    // A custom value has no text; a value the block lacks neither.
    EXPECT_EQ(lx_value_text(scene.sky_block, SCENE_SKY_DOME), "");
    EXPECT_EQ(lx_value_text(pos, -1), "");
    EXPECT_EQ(lx_value_text(pos, pos.value_count()), "");
}

TEST(SceneRows, row_labels_are_numbered_with_leading_zeros) {
    EXPECT_EQ(lx_row_label(0, 4), " [0000]");
    EXPECT_EQ(lx_row_label(37, 4), " [0037]");
    EXPECT_EQ(lx_row_label(12345, 4), " [12345]");
    EXPECT_EQ(lx_row_label(2, 3), " [002]");
}

TEST(SceneRows, an_object_with_two_meshes_is_described_in_five_lines) {
    lvx_scene_c scene;
    // The name given here is the text the info lines show as the material's name ("     Wood").
    material_c* wood = scene.get_material("Wood");
    material_c* steel = scene.get_material("Steel");
    wood->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Oak");
    steel->blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_ALIAS, "Brushed");
    lvx_frame_c& frame = *scene.add_frame();
    auto* table = new lvx_object_c;
    table->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, "Table");
    frame.add_object(table);
    // The expected first line traces as follows: triangles 10+4=14 and vertices 30+8=38, from
    // allocate(30, 10) and allocate(8, 4).
    table->add_mesh(wood)->allocate(30, 10);
    lvx_mesh_c* legs = table->add_mesh(steel);
    legs->allocate(8, 4);

    const std::vector<std::string> expected = {"nm: 2  nt: 14  nv: 38", "OBJ: Table", "MAT: Oak", "     Wood",
                                               "MAT: Brushed", "     Steel"};
    EXPECT_EQ(lx_object_info(*table), expected);

    // A displaced copy counts instead of the mesh it covers.
    auto* shell = new mesh_shell_t{};  // the mesh frees it
    shell->type = SHELL_TYPE_DISPLACEMENT;
    shell->face_count = 12;
    shell->vertex_count = 16;
    legs->shell = shell;
    // The legs' own 4 triangles and 8 vertices give way to the shell's 12 and 16, so nt becomes
    // 10+12=22 and nv becomes 30+16=46.
    EXPECT_EQ(lx_object_info(*table)[0], "nm: 2  nt: 22  nv: 46");
}

TEST(SceneRows, an_object_without_meshes_has_its_counts_and_name_alone) {
    lvx_object_c empty;
    // With no meshes there are no MAT lines at all. The alias shown is the one a new object starts
    // with.
    const std::vector<std::string> expected = {"nm: 0  nt: 0  nv: 0", "OBJ: Object"};
    EXPECT_EQ(lx_object_info(empty), expected);
}

}  // namespace
