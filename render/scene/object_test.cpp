/*
 * Tests lvx_object_c on block defaults, bounding and flag gathering in update, the binary record
 * round trip, and the refusal of damaged records. add_geometry gives the object a mesh with real
 * faces by swapping in the arrays of a make_triangle_mesh result and deleting the emptied source.
 * Records are captured with captured_file_output, then written to a scratch file and rewound so
 * read_binary reads them back.
 */
#include "render/scene/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render/material/material.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_testing.h"
#include "testing/temp_folder.h"

namespace {

// Moves a test mesh's arrays into a new mesh of the object.
lvx_mesh_c* add_geometry(lvx_object_c& object, lvx_mesh_c* source, material_c* material = nullptr) {
    // The new mesh starts empty, so after the swaps the source holds only empty arrays and can be
    // deleted.
    lvx_mesh_c* mesh = object.add_mesh(material);
    std::swap(mesh->vertices, source->vertices);
    std::swap(mesh->vertex_count, source->vertex_count);
    std::swap(mesh->faces, source->faces);
    std::swap(mesh->face_count, source->face_count);
    delete source;
    return mesh;
}

// Checks a sample of each block's defaults as well as the identity axes the pivot starts with.
TEST(object, blocks_start_at_their_defaults) {
    lvx_object_c object;
    EXPECT_STREQ(object.blocks[OBJECT_BLOCK_OBJECT].text(OBJECT_ALIAS), "Object");
    EXPECT_EQ(object.blocks[OBJECT_BLOCK_OBJECT].get_int(OBJECT_VIEWPORT), 2);
    EXPECT_EQ(object.blocks[OBJECT_BLOCK_OBJECT].value(OBJECT_BLENDING)->combo_count(), 10);
    EXPECT_FLOAT_EQ(object.blocks[OBJECT_BLOCK_OBJECT].get_float(OBJECT_PLENGTH), 5.0f);
    EXPECT_EQ(object.blocks[OBJECT_BLOCK_FLAGS].value_count(), 5);
    EXPECT_EQ(object.blocks[OBJECT_BLOCK_EXPORT].value(OBJECT_VISUAL_IMPORTANCE)->min->get_int(), -3);
    EXPECT_STREQ(object.type_name(object.type_id()), "mt6");
    EXPECT_EQ(object.X[0], 1);
    EXPECT_EQ(object.Y[1], 1);
}

TEST(object, update_bounds_the_meshes_and_gathers_material_flags) {
    lvx_object_c object;
    material_c emitter, plain;
    emitter.flags = MATERIAL_EMITTER;
    plain.flags = MATERIAL_GHOST;
    lvx_mesh_c* a = add_geometry(object, make_triangle_mesh(1), &emitter);
    lvx_mesh_c* b = add_geometry(object, make_triangle_mesh(1), &plain);
    // Lowering b to z = -81.92 makes the box's minimum z come from b, while its maximum z of 0
    // comes from a.
    for (int c = 0; c < 3; ++c) b->vertices[c].position[2] = -81.92;
    object.add_mesh(nullptr);  // no faces: must not pull the box to the origin
    for (int c = 0; c < 3; ++c) a->vertices[c].position[0] += 100;

    object.update();
    EXPECT_EQ(object.material_flags, MATERIAL_EMITTER | MATERIAL_GHOST);
    EXPECT_EQ(object.bbox.min[0], 0);
    EXPECT_EQ(object.bbox.max[0], 140.96);
    EXPECT_EQ(object.bbox.min[2], -81.92);
    EXPECT_EQ(object.bbox.max[2], 0);
    // A triangle of area 0.5 shows compute_area_bbox ran for each mesh during update.
    EXPECT_DOUBLE_EQ(a->area, 0.5);
    EXPECT_EQ(object.face_count(), 2);
    EXPECT_EQ(object.mesh(1), b);
    EXPECT_EQ(b->object, &object);
}

TEST(object, record_starts_with_magic_and_version_then_each_mesh) {
    lvx_object_c object;
    add_geometry(object, make_triangle_mesh(2));
    add_geometry(object, make_triangle_mesh(1));
    int32_t faces = 0;
    const std::string bytes = captured_file_output([&](std::FILE* file) { faces = object.write_binary(file); });
    EXPECT_EQ(faces, 3);
    // The leading 23 is the 19 magic bytes plus the 4-byte version; the remaining sums are the two
    // mesh records.
    ASSERT_EQ(bytes.size(), 23u + (16 + 72 + 264) + (16 + 72 + 132));
    EXPECT_EQ(bytes.substr(0, 19), "Velnor Quask Drembt");
    int32_t version = 0;
    std::memcpy(&version, &bytes[19], 4);
    EXPECT_EQ(version, 256);

    lvx_object_c copy;
    // Two empty meshes are needed first, because read_binary reads one mesh record per listed
    // mesh.
    copy.add_mesh(nullptr);
    copy.add_mesh(nullptr);
    scratch_file_c scratch;
    std::fwrite(bytes.data(), 1, bytes.size(), scratch.file);
    std::rewind(scratch.file);
    ASSERT_TRUE(copy.read_binary(scratch.file));
    EXPECT_EQ(copy.mesh(0)->face_count, 2);
    EXPECT_EQ(copy.mesh(1)->face_count, 1);
}

TEST(object, refuses_a_record_with_a_foreign_header_or_a_bad_mesh) {
    lvx_object_c object;
    add_geometry(object, make_triangle_mesh(1));
    add_geometry(object, make_triangle_mesh(1));
    const std::string good = captured_file_output([&](std::FILE* file) { object.write_binary(file); });
    std::string wrong_magic = good, wrong_version = good, bad_second = good;
    // Changing the first magic byte must fail the magic comparison.
    wrong_magic[0] = 'v';
    // Overwriting the first byte of the version field gives a number other than 256.
    wrong_version[19] = 1;
    // Dropping the last byte lets the header and the first mesh read successfully and fails only
    // the second mesh.
    bad_second.resize(good.size() - 1);

    for (const std::string& bytes : {wrong_magic, wrong_version, bad_second}) {
        lvx_object_c copy;
        copy.add_mesh(nullptr);
        copy.add_mesh(nullptr);
        scratch_file_c scratch;
        std::fwrite(bytes.data(), 1, bytes.size(), scratch.file);
        std::rewind(scratch.file);
        EXPECT_FALSE(copy.read_binary(scratch.file));
        // Both meshes must be empty afterwards, including one read successfully before the
        // failure.
        EXPECT_EQ(copy.mesh(0)->vertices, nullptr);
        EXPECT_EQ(copy.mesh(1)->vertices, nullptr);
    }
}

}  // namespace
