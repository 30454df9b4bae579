/*
 * Checks the companion mesh record byte for byte against one built by hand, reads written records
 * back, and feeds read_binary damaged, large, cancelled and empty records. Each refusal must name
 * its cause and leave the mesh with no arrays and both counts 0, whatever it held before.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/progress.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_testing.h"
#include "testing/give_up_after.h"
#include "testing/temp_folder.h"

namespace {

template <class T>
void append(std::string& bytes, const T& value) {
    // Copies the value's raw bytes as the host stores them.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Overwrites the four bytes at offset, so one int32 field of a good record can be damaged.
void patch_int(std::string& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// The record of make_triangle_mesh(1), built by hand from the layout.
std::string triangle_record() {
    std::string bytes;
    // Header of marker -1, 3 vertices, 1 face and 0, followed by three 24-byte positions and one
    // 132-byte face, 220 bytes in all.
    for (int32_t v : {-1, 3, 1, 0}) append(bytes, v);
    for (double v : {0.0, 0.0, 0.0, 40.96, 0.0, 0.0, 0.0, 40.96, 0.0}) append(bytes, v);
    for (int32_t v : {0, 1, 2}) append(bytes, v);
    for (double v : {0.0, 0.0, 1.0, 0.0, 0.0, 1.0}) append(bytes, v);
    for (double v : {0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0}) append(bytes, v);
    return bytes;
}

// Reads one record from a file holding the bytes.
bool read_record(lvx_mesh_c& mesh, const std::string& bytes, str_c* why = nullptr) {
    scratch_file_c scratch;
    std::fwrite(bytes.data(), 1, bytes.size(), scratch.file);
    // Rewinding puts read_binary at the header, so it can measure the bytes that follow.
    std::rewind(scratch.file);
    return mesh.read_binary(scratch.file, why);
}

TEST(mesh_binary, writes_the_companion_record_layout) {
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(1));
    const std::string bytes = captured_file_output([&](std::FILE* file) { EXPECT_TRUE(mesh->write_binary(file)); });
    EXPECT_EQ(bytes.size(), 16u + 24 * 3 + 132 * 1);
    EXPECT_EQ(bytes, triangle_record());
}

TEST(mesh_binary, reads_back_what_it_wrote_with_tangents_rebuilt) {
    std::unique_ptr<lvx_mesh_c> source(make_triangle_mesh(5, 12.5, 2));
    // Each change touches a single field, so the byte comparisons below would catch any of them
    // lost or moved on the way through the file.
    source->faces[3].uv[2][0] = 0.25;
    source->faces[4].normal[1][0] = -0.5;
    source->faces[4].vertex_index[2] = 4;
    const std::string bytes = captured_file_output([&](std::FILE* file) { source->write_binary(file); });

    lvx_mesh_c copy;
    ASSERT_TRUE(read_record(copy, bytes));
    ASSERT_EQ(copy.vertex_count, 5);
    ASSERT_EQ(copy.face_count, 5);
    for (int32_t v = 0; v < 5; ++v)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.vertices[v].position[i], source->vertices[v].position[i]);
    for (int32_t f = 0; f < 5; ++f) {
        EXPECT_EQ(std::memcmp(copy.faces[f].vertex_index, source->faces[f].vertex_index, 12), 0);
        EXPECT_EQ(std::memcmp(copy.faces[f].uv, source->faces[f].uv, 48), 0);
        EXPECT_EQ(std::memcmp(copy.faces[f].normal, source->faces[f].normal, 72), 0);
    }
    // Tangents are not in the record; a value near 1 here shows read_binary rebuilt them.
    EXPECT_NEAR(copy.vertices[0].tangent_u[0], 1, 1e-12);
}

// Each refusal says what is wrong with the record.
TEST(mesh_binary, refuses_damaged_records) {
    const std::string good = triangle_record();
    // Offset of face 0's first index: the 16-byte header plus three 24-byte positions, 88.
    const size_t first_index = 16 + 24 * 3;
    struct damage_t {
        const char* what;
        std::string bytes;
        std::string why;
    };
    std::vector<damage_t> cases;
    // One byte short: the record needs 3*24 + 132 = 204 bytes after the header, and 203 remain.
    cases.push_back({"cut short", good.substr(0, good.size() - 1),
                     "it claims 3 vertices and 1 faces, 204 bytes, but the file holds 203 more"});
    cases.push_back({"header only", good.substr(0, 10), "the file ends inside the mesh's header"});
    std::string b = good;
    patch_int(b, 0, 0);
    cases.push_back({"no marker", b, "no mesh record here (marker 0, not -1)"});
    b = good;
    // 1000 vertices and one face need 1000*24 + 132 = 24132 bytes.
    patch_int(b, 4, 1000);
    cases.push_back({"more vertices than the file holds", b,
                     "it claims 1000 vertices and 1 faces, 24132 bytes, but the file holds 204 more"});
    b = good;
    // 3*24 + 132*2147483647 = 283467841476, worked out in 64 bits, so the count is refused by size
    // before anything is allocated.
    patch_int(b, 8, INT32_MAX);
    cases.push_back({"more faces than the file holds", b,
                     "it claims 3 vertices and 2147483647 faces, 283467841476 bytes, but the file holds 204 more"});
    b = good;
    patch_int(b, 8, -1);
    cases.push_back({"negative face count", b, "it claims 3 vertices and -1 faces"});
    b = good;
    // The third index of face 0 becomes 3, one past the last vertex, which is 2.
    patch_int(b, first_index + 8, 3);
    cases.push_back({"index past the vertices", b, "face 0 of 1 names vertex 3 of 3"});
    b = good;
    patch_int(b, first_index, -1);
    cases.push_back({"negative index", b, "face 0 of 1 names vertex -1 of 3"});
    const struct {
        const char* what;
        size_t offset;
        double value;
        const char* why;
    } positions[] = {
        {"infinite x", 16, HUGE_VAL, "vertex 0 of 3 is not a finite point"},
        {"undefined y", 16 + 24 + 8, std::nan(""), "vertex 1 of 3 is not a finite point"},
        {"minus infinite z", 16 + 48 + 16, -HUGE_VAL, "vertex 2 of 3 is not a finite point"},
    };
    // Offsets 16, 48 and 80 are vertex 0's x, vertex 1's y and vertex 2's z.
    for (const auto& p : positions) {
        b = good;
        std::memcpy(&b[p.offset], &p.value, 8);
        cases.push_back({p.what, b, p.why});
    }

    for (const damage_t& c : cases) {
        // Each damaged read starts from a mesh that already has arrays, to show that a refusal
        // clears them too.
        std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(2));
        str_c why;
        EXPECT_FALSE(read_record(*mesh, c.bytes, &why)) << c.what;
        EXPECT_EQ(std::string(why.c_str()), c.why) << c.what;
        EXPECT_EQ(mesh->vertices, nullptr) << c.what;
        EXPECT_EQ(mesh->faces, nullptr) << c.what;
        EXPECT_EQ(mesh->vertex_count, 0) << c.what;
        EXPECT_EQ(mesh->face_count, 0) << c.what;
    }
}

// A big record is read in parts: the progress moves part by part up to
// every byte of the record, and a cancel after the first part refuses the
// record, leaving no arrays.
TEST(mesh_binary, a_big_record_reads_in_parts_with_its_progress_and_may_be_cancelled) {
    // 3 + 66000 = 66003 vertices and 70000 faces both exceed the 65536 records of one part, so
    // each list is read in two parts.
    constexpr int32_t faces = 70000, unused = 66000;
    std::unique_ptr<lvx_mesh_c> source(make_triangle_mesh(faces, 40.96, unused));
    // The last face names the last vertex, so the index check reaches the far end of the second
    // vertex part.
    source->faces[faces - 1].vertex_index[1] = 3 + unused - 1;
    const std::string bytes = captured_file_output([&](std::FILE* file) { source->write_binary(file); });
    ASSERT_EQ(bytes.size(), 16u + 24u * (3 + unused) + 132u * faces);

    struct counted_c : progress_c {
        void moved() override { ++moves; }
        int32_t moves = 0;
    } whole;
    whole.begin(int64_t(bytes.size()));
    lvx_mesh_c copy;
    {
        scratch_file_c scratch;
        std::fwrite(bytes.data(), 1, bytes.size(), scratch.file);
        std::rewind(scratch.file);
        ASSERT_TRUE(copy.read_binary(scratch.file, nullptr, &whole));
    }
    EXPECT_EQ(whole.done(), int64_t(bytes.size()));
    EXPECT_GE(whole.moves, 1 + 5) << "the header, two parts of vertices, two of faces";
    EXPECT_EQ(copy.faces[faces - 1].vertex_index[1], 3 + unused - 1);
    EXPECT_EQ(copy.vertices[3 + unused - 1].position[0], source->vertices[3 + unused - 1].position[0]);
    // reserved is not in the record; decoding sets it to 0.
    EXPECT_EQ(copy.faces[faces - 1].reserved, 0u);

    // Cancellation is checked only after a whole part, so the earliest refusal comes after the
    // header and the first vertex part, before the record's end.
    give_up_after_c cancelling(16);
    str_c why;
    {
        scratch_file_c scratch;
        std::fwrite(bytes.data(), 1, bytes.size(), scratch.file);
        std::rewind(scratch.file);
        EXPECT_FALSE(copy.read_binary(scratch.file, &why, &cancelling));
    }
    EXPECT_STREQ(why.c_str(), "it was cancelled");
    EXPECT_LT(cancelling.done(), int64_t(bytes.size()));
    // The refused read leaves no arrays, though the first read had filled this mesh.
    EXPECT_EQ(copy.vertices, nullptr);
    EXPECT_EQ(copy.faces, nullptr);
}

TEST(mesh_binary, an_empty_record_reads_as_an_empty_mesh) {
    std::string bytes;
    // A header with 0 vertices and 0 faces: nothing is allocated and no part is read.
    for (int32_t v : {-1, 0, 0, 0}) append(bytes, v);
    std::unique_ptr<lvx_mesh_c> mesh(make_triangle_mesh(2));
    // The earlier mesh's counts are replaced by 0.
    ASSERT_TRUE(read_record(*mesh, bytes));
    EXPECT_EQ(mesh->vertex_count, 0);
    EXPECT_EQ(mesh->face_count, 0);
}

}  // namespace
