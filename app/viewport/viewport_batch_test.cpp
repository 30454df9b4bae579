/*
 * Checks the batching on meshes from make_triangle_mesh and on one built by hand. The tests cover
 * the buffer sizes, how face counts split into draws, each corner's eight floats, and a mesh whose
 * arrays were freed. The batches_t helper runs the batcher on its own buffers, which start filled
 * with -1 and 0xFFFF. It records each draw's float count and checks the drawn indices inside the
 * callback.
 */
#include "app/viewport/viewport_batch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/scene/mesh_testing.h"

namespace {

struct batches_t {
    std::vector<float> vertices = std::vector<float>(viewport_batch_floats, -1.0f);
    std::vector<uint16_t> indices = std::vector<uint16_t>(viewport_batch_indices, 0xFFFF);
    std::vector<int32_t> draws;     // the float count of each draw
    bool indices_in_order = true;  // every drawn index is its own position

    int32_t run(const lvx_mesh_c& mesh) {
        return viewport_batch_mesh(mesh, vertices.data(), indices.data(), [&](int32_t floats) {
            draws.push_back(floats);
            // Checked inside the callback, because the next batch overwrites the same buffers from
            // position 0.
            for (int32_t k = 0; k < floats / viewport_floats_per_corner; ++k)
                if (indices[k] != k) indices_in_order = false;
        });
    }
};

}  // namespace

TEST(ViewportBatch, TheScratchBuffersHoldExactly16384TrianglesOf32ByteCorners) {
    EXPECT_EQ(viewport_batch_floats, 393216);
    EXPECT_EQ(viewport_batch_floats * 4, 1572864);
    EXPECT_EQ(viewport_batch_indices, 49152);
    EXPECT_EQ(viewport_batch_indices * 2, 98304);
    EXPECT_LE(viewport_batch_indices - 1, 0xFFFF);  // 16-bit indices reach every corner
}

// A full batch is drawn as soon as it is full; what remains after the last
// face is drawn once; nothing follows an exactly full batch.
TEST(ViewportBatch, MeshesAreDrawnInBatchesOf16384Triangles) {
    // Each face is 3 corners of 8 floats, so 24 floats. Thus 16,385 faces fill one batch of
    // 393,216 floats and leave 24, and 40,000 faces leave 7,232 faces, or 173,568 floats.
    const struct {
        int32_t faces;
        std::vector<int32_t> draws;
    } cases[] = {
        {0, {}},
        {1, {24}},
        {16383, {393192}},
        {16384, {393216}},
        {16385, {393216, 24}},
        {32768, {393216, 393216}},
        {40000, {393216, 393216, (40000 - 32768) * 24}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(c.faces));
        batches_t b;
        EXPECT_EQ(b.run(*mesh), int32_t(c.draws.size())) << c.faces;
        EXPECT_EQ(b.draws, c.draws) << c.faces;
        EXPECT_TRUE(b.indices_in_order) << c.faces;
    }
}

TEST(ViewportBatch, EachCornerCarriesItsPositionTextureCoordinateAndNormal) {
    // Four vertices and two faces. The faces share vertices 1 and 3, so each shared vertex must be
    // copied out again for each corner that uses it.
    lvx_mesh_c mesh(nullptr, 4, 2);
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 3; ++i) mesh.vertices[v].position[i] = 10 * v + i;
    const int32_t corners[2][3] = {{3, 1, 0}, {2, 3, 1}};
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            mesh.faces[f].vertex_index[c] = corners[f][c];
            mesh.faces[f].uv[c][0] = 0.25 * c + f;
            mesh.faces[f].uv[c][1] = -0.5 * c;
            // Each corner's normal is the unit axis of its own corner number, positive on face 0
            // and negative on face 1, so a mixed-up corner or face shows.
            mesh.faces[f].normal[c][c] = f ? -1 : 1;
        }
    }
    batches_t b;
    ASSERT_EQ(b.run(mesh), 1);
    // Six corners of 8 floats, 48 in all, in a single draw.
    ASSERT_EQ(b.draws, std::vector<int32_t>{48});
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            const float* v = b.vertices.data() + (3 * f + c) * 8;
            const int32_t n = corners[f][c];
            const float expected[8] = {float(10 * n), float(10 * n + 1), float(10 * n + 2), float(0.25 * c + f),
                                       float(-0.5 * c), c == 0 ? (f ? -1.0f : 1.0f) : 0.0f,
                                       c == 1 ? (f ? -1.0f : 1.0f) : 0.0f, c == 2 ? (f ? -1.0f : 1.0f) : 0.0f};
            for (int k = 0; k < 8; ++k) EXPECT_EQ(v[k], expected[k]) << "face " << f << " corner " << c << " float " << k;
        }
    }
}

// Outside the current frame a mesh keeps its counts but no arrays.
TEST(ViewportBatch, AMeshWithoutArraysDrawsNothing) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(10));
    // free_data drops the arrays but keeps the counts, so the batcher must go by the arrays and
    // not by face_count.
    mesh->free_data();
    ASSERT_EQ(mesh->face_count, 10);
    batches_t b;
    EXPECT_EQ(b.run(*mesh), 0);
    EXPECT_TRUE(b.draws.empty());
    EXPECT_EQ(viewport_mesh_geometry(*mesh).face_count, 0);
}
