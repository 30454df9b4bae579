/*
 * Tests for the NURBS surface entity: creating it through the scene, compile tessellating only the
 * patches that were sized, create replacing patches and meshes together, and a surface read back
 * from a record keeping its stored mesh through compile. flat_patch builds the one bilinear patch
 * these tests use.
 */
#include "rt/world/entity_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/trace.h"
#include "foundation/vfile.h"
#include "rt/world/scene.h"
#include "testing/temp_folder.h"

namespace {

// Patch i becomes the flat square (u, v, z) over knots 0 .. 1.
void flat_patch(ozm_entity_surface_nurbs_c& patch, float z) {
    ASSERT_TRUE(patch.create(1, 1, 3, 3, 0, false));
    patch.u_knots()->K = {0, 0, 1, 1};
    patch.v_knots()->K = {0, 0, 1, 1};
    // k from 0 to 3 places control points at (k % 2, k / 2): the unit square's four corners at
    // height z, each with weight 1.
    for (int32_t k = 0; k < 4; ++k) patch.vertex(k % 2, k / 2) = {float(k % 2), float(k / 2), z, 1};
}

TEST(EntitySurface, SceneCompileTessellatesTheSizedPatchesOnly) {
    ozm_scene_c scene;
    ASSERT_EQ(scene.add_entity(OZMSDK_ENTITY_SURFACE, "Hull", ozmsdk_vec3_c(0)), 0);
    auto* surface = dynamic_cast<ozm_entity_surface_c*>(scene.entity(OZMSDK_ENTITY_SURFACE, 0));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->type_id(), 6);
    surface->create(2);
    ASSERT_EQ(surface->patches.size(), 2u);
    ASSERT_EQ(surface->meshes.size(), 2u);
    EXPECT_EQ(surface->meshes[0]->uvw_nv(), 0);  // nothing before compile
    flat_patch(*surface->patches[0], 2);
    trace_null_c trace;
    // The scene's compile reaches the surface's compile override.
    scene.compile(&trace);
    // Two triangles welded to the four corners; the never-sized patch leaves
    // its mesh empty.
    EXPECT_EQ(surface->meshes[0]->uvw_nt(), 2);
    EXPECT_EQ(surface->meshes[0]->uvw_nv(), 4);
    // Patch 1 was never sized, so mesh 1 stays empty.
    EXPECT_EQ(surface->meshes[1]->uvw_nt(), 0);
    EXPECT_NEAR(surface->meshes[0]->area(), 1.0f, 1e-6f);
    for (const mdl_v_t& v : surface->meshes[0]->verts) EXPECT_EQ(v.p.z, 2.0f);
    // A second create replaces patches and meshes alike.
    surface->create(1);
    EXPECT_EQ(surface->patches.size(), 1u);
    EXPECT_EQ(surface->meshes.size(), 1u);
}

TEST(EntitySurface, SurfaceReadFromARecordKeepsItsStoredMesh) {
    // A surface's record is the model's: meshes only, no patches.
    ozm_entity_surface_c written;
    written.create(1);
    flat_patch(*written.patches[0], 0);
    trace_null_c trace;
    written.compile(&trace);
    const std::string bytes = captured_file_output([&](std::FILE* f) { EXPECT_TRUE(written.write_bin(f, false)); });

    ozm_entity_surface_c read;
    vfile_c file;
    auto* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    file.create("surfaces_000.bin", static_cast<int32_t>(bytes.size()), copy, 0644);
    // The read surface has meshes but no patches, so its compile leaves the read mesh as it is.
    ASSERT_TRUE(read.read_bin(file));
    EXPECT_TRUE(read.patches.empty());
    ASSERT_EQ(read.meshes.size(), 1u);
    read.compile(&trace);
    const ozm_entity_model_mesh_c &before = *written.meshes[0], &after = *read.meshes[0];
    ASSERT_EQ(after.uvw_nt(), before.uvw_nt());
    ASSERT_EQ(after.uvw_nv(), before.uvw_nv());
    for (int32_t i = 0; i < after.uvw_nv(); ++i) {
        EXPECT_EQ(after.verts[i].p.x, before.verts[i].p.x);
        EXPECT_EQ(after.verts[i].p.y, before.verts[i].p.y);
    }
}

}  // namespace
