/*
 * Tests for the real-time model entity: its binary record's layout and round trip, the rejection
 * of bad records with the model left unchanged, radiance-map saving and sizing, compile's density,
 * box and second UVs, hit testing, shader text, info lines, building and drawing through a
 * recording HAL, and scene creation and selection. Most tests start from one_triangle and go
 * through record_of and read_record, which move a record through a captured FILE and a vfile_c.
 */
#include "rt/world/entity_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "foundation/vfile.h"
#include "rt/world/scene.h"
#include "testing/hal_recording.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// One mesh: a right triangle in the z = 0 plane with legs a.
void one_triangle(ozm_entity_model_c& model, float a, float z = 0) {
    // create replaces any earlier meshes, so calling this on a used model leaves just the one
    // triangle.
    model.create(1);
    ozm_entity_model_mesh_c& m = *model.meshes[0];
    m.create(3, 1);
    const float p[3][2] = {{0, 0}, {a, 0}, {0, a}};
    for (int32_t i = 0; i < 3; ++i) {
        m.verts[i].p = {p[i][0], p[i][1], z};
        // The first UVs are the positions divided by a, so they span the unit triangle whatever
        // the legs.
        m.verts[i].uv = {p[i][0] / a, p[i][1] / a};
        m.verts[i].n = {0, 0, 1};
    }
    m.tris[0] = {{0, 1, 2}};
}

std::string record_of(ozm_entity_model_c& model, bool with_radmap) {
    // The bytes write_bin put into a captured FILE, with its result checked as part of the test.
    return captured_file_output([&](std::FILE* f) { EXPECT_TRUE(model.write_bin(f, with_radmap)); });
}

bool read_record(ozm_entity_model_c& model, const std::string& bytes) {
    vfile_c file;
    // The buffer holds one byte more than the size handed to the vfile.
    auto* copy = new uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    file.create("model.bin", static_cast<int32_t>(bytes.size()), copy, 0644);
    return model.read_bin(file);
}

// Overwrites four bytes of a record in place, in the machine's byte order.
void put_int(std::string& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// Layout traced from this record: mesh count and radiance-map flag at 0, 64 zero bytes to 72,
// vertex and triangle counts at 72, vertices 64 bytes apart from 84 to 276, and three corner
// indices to 288.
TEST(EntityModel, RecordOfOneTriangleIs288BytesAndReadsBack) {
    ozm_entity_model_c model;
    one_triangle(model, 2);
    model.meshes[0]->verts[1].uv2 = {0.25f, 0.5f};
    const std::string bytes = record_of(model, true);  // no map: has_radmap 0
    ASSERT_EQ(bytes.size(), 288u);
    int32_t head[2];
    std::memcpy(head, bytes.data(), 8);
    EXPECT_EQ(head[0], 1);
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(bytes.substr(8, 64), std::string(64, '\0'));
    int32_t counts[2];
    std::memcpy(counts, bytes.data() + 72, 8);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 1);
    float x;
    std::memcpy(&x, bytes.data() + 84 + 64, 4);  // vertex 1's position x
    EXPECT_EQ(x, 2.0f);

    ozm_entity_model_c back;
    ASSERT_TRUE(read_record(back, bytes));
    ASSERT_EQ(back.meshes.size(), 1u);
    EXPECT_EQ(back.total_nv(), 3);
    EXPECT_EQ(back.total_nt(), 1);
    EXPECT_EQ(back.meshes[0]->verts[1].uv2.y, 0.5f);
    EXPECT_EQ(back.meshes[0]->tris[0].v[2], 2);
    // Reading sets each mesh's back-pointer to the model that read it.
    EXPECT_EQ(back.meshes[0]->model, &back);
}

TEST(EntityModel, RadianceMapTravelsWithTheRecord) {
    ozm_entity_model_c model;
    one_triangle(model, 1);
    model.radmap = std::make_unique<img_c>();
    ASSERT_TRUE(model.radmap->create(4, 4, OZMSDK_IMG_FORMAT_RGB32F));
    // A 4 x 4 RGB32F map holds 48 floats, so index 47 is the last texel's third channel.
    reinterpret_cast<float*>(model.radmap->buf())[47] = 7.5f;
    const std::string bytes = record_of(model, true);
    // The map adds a 4-byte side and 16 texels of 12 bytes each; with_radmap false leaves it out.
    ASSERT_EQ(bytes.size(), 288u + 4 + 4 * 4 * 12);
    EXPECT_EQ(record_of(model, false).size(), 288u);
    ozm_entity_model_c back;
    ASSERT_TRUE(read_record(back, bytes));
    ASSERT_TRUE(back.radmap);
    EXPECT_EQ(back.radmap->w(), 4);
    EXPECT_EQ(reinterpret_cast<float*>(back.radmap->buf())[47], 7.5f);
}

TEST(EntityModel, BadRecordsFailAndChangeNothing) {
    ozm_entity_model_c source;
    one_triangle(source, 1);
    const std::string good = record_of(source, false);
    const struct {
        const char* what;
        size_t at;  // where to put value; npos to cut the record there
        int32_t value;
    } cases[] = {
        {"cut in the header", std::string::npos, 40},
        {"cut in the vertices", std::string::npos, 200},
        {"cut in the triangles", std::string::npos, 287},
        {"negative mesh count", 0, -1},
        {"meshes past the bytes", 0, 0x7fffffff},
        {"negative vertex count", 72, -3},
        {"vertices past the bytes", 72, 0x10000000},
        {"triangles past the bytes", 76, 0x7fffffff},
        {"corner past the vertices", 276 + 8, 3},
        {"negative corner", 276, -1},
        {"map without its side", 4, 1},
    };
    // The model starts with legs 5, so vertex 1 still at x = 5 after a failed read shows nothing
    // changed. Offsets follow the layout above: 276 is the first corner and 284 the third.
    for (const auto& c : cases) {
        std::string bad = good;
        if (c.at == std::string::npos) bad.resize(static_cast<size_t>(c.value));
        else put_int(bad, c.at, c.value);
        ozm_entity_model_c model;
        one_triangle(model, 5);
        EXPECT_FALSE(read_record(model, bad)) << c.what;
        ASSERT_EQ(model.meshes.size(), 1u) << c.what;
        EXPECT_EQ(model.meshes[0]->verts[1].p.x, 5.0f) << c.what;
    }
    // A map side out of bounds, or more texels than bytes.
    for (int32_t side : {0, -4, radmap_max_side + 1, 8}) {
        std::string bad = good;
        put_int(bad, 4, 1);
        bad.append(4, '\0');
        put_int(bad, 288, side);
        bad.append(4 * 4 * 12, '\0');
        ozm_entity_model_c model;
        EXPECT_FALSE(read_record(model, bad)) << side;
        EXPECT_FALSE(model.radmap) << side;
    }
}

class EntityModelFiles : public temp_folder_test {};

TEST_F(EntityModelFiles, RadianceMapSavedFlipped) {
    ozm_entity_model_c model;
    // With no map, the save reports success and no file appears.
    EXPECT_TRUE(model.save_radmap_rgb8(at("none.tga").c_str()));
    EXPECT_FALSE(std::ifstream(at("none.tga")).good());
    model.radmap = std::make_unique<img_c>();
    ASSERT_TRUE(model.radmap->create(2, 2, OZMSDK_IMG_FORMAT_RGB32F));
    float* p = reinterpret_cast<float*>(model.radmap->buf());
    p[0] = 1;  // red at (0, 0)
    ASSERT_TRUE(model.save_radmap_rgb8(at("map.bmp").c_str()));
    img_c back;
    ASSERT_TRUE(back.load(at("map.bmp").c_str()));
    ASSERT_EQ(back.format, OZMSDK_IMG_FORMAT_RGB8);
    // The map is saved flipped top to bottom, so the red texel at row 0 comes back in row 1.
    EXPECT_EQ(back.pixel_at(0, 1)[0], 255);
    EXPECT_EQ(back.pixel_at(0, 0)[0], 0);
    EXPECT_TRUE(model.save_radmap_rgb32f(at("map.hdr").c_str()));
}

TEST(EntityModel, RadmapSizeByDensity) {
    ozm_entity_model_c model;
    // 2^(d + 5) clamped: d = 2 gives 128, d = 3 gives 256, d = 5 gives 1024 and then 512.
    const int32_t expected[7] = {128, 128, 128, 256, 512, 512, 512};
    for (int32_t d = 0; d < 7; ++d) {
        model.blocks[MODEL_BLOCK_MAIN].set_int(MODEL_DENSITY, d);
        EXPECT_EQ(model.radmap_size(), expected[d]) << d;
    }
}

TEST(EntityModel, CompileSetsDensityBoxesAndRadianceUvs) {
    // Area a^2 / 2: 0.16777214 gives ceil(log2 1) - 3, clamped to 1; 1e6 gives 6;
    // 0.16777214 * 4^5 gives ceil(5) - 3 = 2.
    const struct {
        float area;
        int32_t density;
    } cases[] = {{0.16777214f, 1}, {1e6f, 6}, {0.16777214f * 1024, 2}};
    for (const auto& c : cases) {
        ozm_entity_model_c model;
        // Legs of sqrt(2 * area) give a triangle of exactly that area.
        one_triangle(model, std::sqrt(2 * c.area));
        model.compile(nullptr);
        EXPECT_EQ(model.blocks[MODEL_BLOCK_MAIN].get_int(MODEL_DENSITY), c.density) << c.area;
    }
    ozm_entity_model_c model;
    one_triangle(model, 1, 3);
    model.compile(nullptr);
    // The unit triangle at z = 3 gets a margin of 0.004096 on each side of its box.
    EXPECT_FLOAT_EQ(model.bbox.minimum.x, -0.004096f);
    EXPECT_FLOAT_EQ(model.bbox.maximum.z, 3.004096f);
    // One chart over the whole atlas less its padding: the second UVs run
    // over the packed rectangle, inside (2 / 128, 126 / 128).
    const ozm_entity_model_mesh_c& m = *model.meshes[0];
    ASSERT_EQ(m.uvw_nv(), 3);
    float lo = 1, hi = 0;
    for (const mdl_v_t& v : m.verts) {
        lo = std::min({lo, v.uv2.x, v.uv2.y});
        hi = std::max({hi, v.uv2.x, v.uv2.y});
        EXPECT_NEAR(v.t.x, 1, 1e-6f);  // tangents along u
    }
    EXPECT_FLOAT_EQ(lo, 2.0f / 128);
    EXPECT_GE(hi, 124.0f / 128);
    EXPECT_LE(hi, 126.0f / 128);
    // Its fragments cover half of that square in texels.
    std::vector<rad_spot_c> fragments;
    // The count returned matches what was appended, since the vector starts empty.
    const int32_t count = model.test_frag_polytope(fragments);
    EXPECT_EQ(count, static_cast<int32_t>(fragments.size()));
    double sum = 0;
    for (const rad_spot_c& f : fragments) sum += f.weight;
    const double side = (hi - lo) * 128;
    EXPECT_NEAR(sum, side * side / 2, 0.01);
    model.test_frag_normals(fragments);
    // The +z normal colours a fragment with blue 1 and red 0.5.
    EXPECT_FLOAT_EQ(fragments[0].color[2], 1.0f);
    EXPECT_FLOAT_EQ(fragments[0].color[0], 0.5f);
}

TEST(EntityModel, HitTestKeepsTheNearerMesh) {
    ozm_entity_model_c model;
    model.create(2);
    for (int32_t i = 0; i < 2; ++i) {
        ozm_entity_model_mesh_c& m = *model.meshes[i];
        m.create(3, 1);
        const float z = i == 0 ? 5.0f : 2.0f;
        m.verts[0].p = {-1, -1, z};
        m.verts[1].p = {3, -1, z};
        m.verts[2].p = {-1, 3, z};
        for (mdl_v_t& v : m.verts) v.n = {0, 0, i == 0 ? 1.0f : -1.0f};
        m.tris[0] = {{0, 1, 2}};
    }
    ozmsdk_hit_t hit;
    // Mesh 1 at z = 2 is nearer than mesh 0 at z = 5. The point (0, 0) in the triangle (-1, -1),
    // (3, -1), (-1, 3) has barycentrics u = (0 + 1) / 4 and v = (0 + 1) / 4.
    model.hit_test_fine(hit, ozmsdk_ray3_c({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.mesh, 1);
    EXPECT_EQ(hit.tri, 0);
    EXPECT_FLOAT_EQ(hit.dist, 2);
    EXPECT_FLOAT_EQ(hit.normal.z, -1);
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.25f);
    // From z = 3 only mesh 0 lies ahead; from z = 6 both lie behind.
    model.hit_test_fine(hit, ozmsdk_ray3_c({0, 0, 3}, {0, 0, 1}));
    EXPECT_EQ(hit.mesh, 0);
    model.hit_test_fine(hit, ozmsdk_ray3_c({0, 0, 6}, {0, 0, 1}));
    EXPECT_FALSE(hit.hit);
}

TEST(EntityModel, ShadersTextAndInfo) {
    ozm_entity_model_c model;
    model.create(2);
    model.meshes[1]->shader = 4;
    const std::string text = without_cr(captured_file_output([&](std::FILE* f) { model.write_inic(f); }));
    // A new mesh's shader is -1; the text lists the mesh count, then one shader line per mesh.
    EXPECT_NE(text.find("\n\t// 2 meshes\n\tshader -1\n\tshader 4\n"), std::string::npos) << text;

    const parsed_text_c parsed("shader 3\nshader 2.75\nshader 1,2\n");
    model.create(4);
    model.meshes[3]->shader = 9;
    // Lines go to the meshes in order: 2.75 reads as 2 and "1,2" as 0, while mesh 3, which has no
    // line, keeps 9.
    model.read_inic(&parsed.root);
    EXPECT_EQ(model.meshes[0]->shader, 3);
    EXPECT_EQ(model.meshes[1]->shader, 2);
    EXPECT_EQ(model.meshes[2]->shader, 0);
    EXPECT_EQ(model.meshes[3]->shader, 9);

    ozmsdk_hit_t hit{};
    // With a zeroed hit, the dropped shader lands on every mesh.
    model.drop_shader(hit, 6);
    for (const auto& m : model.meshes) EXPECT_EQ(m->shader, 6);

    // Legs of 40.96 show as 100 cm and an area of 0.50 m^2 in the info.
    one_triangle(model, 40.96f);
    model.compile(nullptr);
    trace_lines_c trace;
    model.get_info(&trace);
    ASSERT_EQ(trace.lines.size(), 12u);
    EXPECT_EQ(trace.lines[0], "- 1 meshes");
    EXPECT_EQ(trace.lines[3], "- 100.0cm x 100.0cm x 0.0cm");  // the box's margins add 0.02 cm
    EXPECT_EQ(trace.lines[5], "[B]Mesh #000");
    EXPECT_EQ(trace.lines[9], "- 100.0 efficacy");
    EXPECT_EQ(trace.lines[10], "- 0.50 m^2");
}

TEST(EntityModel, BuildsAndDrawsThroughTheGraphicsLayer) {
    ozm_entity_model_c model;
    one_triangle(model, 1);
    model.radmap = std::make_unique<img_c>();
    ASSERT_TRUE(model.radmap->create(8, 8, OZMSDK_IMG_FORMAT_RGB32F));
    hal_recording_c hal;
    // The 8 x 8 map becomes texture 0, seen by the model and, through radmap_tex, by its mesh.
    ASSERT_TRUE(model.build_meshes(hal));
    EXPECT_EQ(model.radmap_tex, 0);
    EXPECT_EQ(model.meshes[0]->radmap_tex(), 0);
    hal.calls.clear();
    model.meshes[0]->draw(hal);
    const std::vector<std::string> expected = {"vertex_buffer 0 0 0", "index_buffer 0",
                                               "draw_indexed 0 first 0 count 3 vertices 0+3"};
    EXPECT_EQ(hal.calls, expected);
    EXPECT_EQ(hal.created[hal_recording_c::vertex_buffers], 1);
}

TEST(EntityModel, SceneMakesModels) {
    ozm_scene_c scene;
    // add_entity returns indices counted within each kind.
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_MODEL, "Box", {0, 0, 0}), 0);
    EXPECT_EQ(scene.add_entity(OZMSDK_ENTITY_MODEL, "Box", {1, 0, 0}), 1);
    EXPECT_EQ(scene.entity(OZMSDK_ENTITY_MODEL, 1)->type_id(), OZMSDK_ENTITY_MODEL);
}

TEST(EntityModel, SelectingAHitPlacesTheFirstMesh) {
    ozm_scene_c scene;
    ozmsdk_hit_t hit{};
    hit.hit = true;
    hit.point = {1, 2, 3};
    hit.tangent = {0, 1, 0};
    hit.bitangent = {0, 0, 1};
    // Even when nothing is selected, the selection clock takes the given time.
    scene.sel_set(hit, 40);  // no model: nothing selected
    EXPECT_EQ(scene.sel.items.cnt(), 0);
    EXPECT_EQ(scene.sel.sel_clock, 40);

    scene.add_entity(OZMSDK_ENTITY_MODEL, "Box", {0, 0, 0});
    auto* model = static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, 0));
    scene.sel_set(hit, 50);
    EXPECT_EQ(scene.sel.items.cnt(), 0);  // no mesh either
    model->create(2);
    // A model is only selected through a mesh: with two meshes, the first is selected and placed
    // by the hit. The selection's current kind and index stay -1 and its center is the hit point.
    scene.sel_set(hit, 60);
    ASSERT_EQ(scene.sel.items.cnt(), 1);
    int32_t kind, index;
    scene.sel.sel_cur(kind, index);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(index, -1);
    ozmsdk_vec3_c center;
    scene.sel.sel_center(center);
    EXPECT_EQ(center.z, 3.0f);
    const ozm_entity_model_mesh_c& mesh = *model->meshes[0];
    EXPECT_TRUE(mesh.selected);
    EXPECT_FALSE(model->selected);
    EXPECT_EQ(mesh.X.y, 1.0f);
    // X comes from the hit's tangent and Y from its bitangent, so Z = (0, 1, 0) x (0, 0, 1) = (1,
    // 0, 0).
    EXPECT_EQ(mesh.Z.x, 1.0f);  // Z = X x Y
}

}  // namespace
