/*
 * Tests for the entity base and the factory: which kinds create_by_kind makes a class for, the
 * common block's defaults, the 68-byte base record and its read, the frame's text lines and their
 * fallbacks, the default box hit tests, and the base info and compile. make wraps each factory
 * result in a unique_ptr so the tests own it.
 */
#include "rt/world/entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/vfile.h"
#include "rt/world/entity_camera.h"
#include "rt/world/entity_factory.h"
#include "rt/world/entity_light.h"
#include "rt/world/entity_plain.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// create_by_kind returns null for kinds without a class, and the pointer then stays empty.
std::unique_ptr<ozm_entity_c> make(int32_t kind) { return std::unique_ptr<ozm_entity_c>(create_by_kind(kind)); }

TEST(EntityFactory, MakesTheClassOfEachKind) {
    // The loop runs from -1 to entity_kind_count inclusive, so kinds just outside the range must
    // give null as well.
    for (int32_t kind = -1; kind <= entity_kind_count; ++kind) {
        SCOPED_TRACE(kind);
        const auto e = make(kind);
        const bool has_class = kind == OZMSDK_ENTITY_CAMERA || kind == OZMSDK_ENTITY_LIGHT ||
                               kind == OZMSDK_ENTITY_TAG || kind == OZMSDK_ENTITY_PARTICLES ||
                               kind == OZMSDK_ENTITY_MODEL || kind == OZMSDK_ENTITY_SURFACE;
        ASSERT_EQ(e != nullptr, has_class);
        if (e) {
            EXPECT_EQ(e->type_id(), kind);
        }
    }
    // Beyond type_id, the objects made are of the right class: kind 12 makes particles and kind 7
    // a camera.
    EXPECT_NE(dynamic_cast<ozm_entity_particles_c*>(make(12).get()), nullptr);
    EXPECT_NE(dynamic_cast<ozm_entity_camera_c*>(make(7).get()), nullptr);
}

TEST(Entity, CommonBlockDefaults) {
    const auto e = make(OZMSDK_ENTITY_TAG);
    const pblock_c& b = e->blocks[0];
    EXPECT_STREQ(b.name, "entity");
    ASSERT_EQ(b.value_count(), 6);
    EXPECT_STREQ(b.text(ENTITY_NAME), "Entity");
    EXPECT_EQ(b.get_int(ENTITY_VISIBLE), 1);
    EXPECT_EQ(b.get_int(ENTITY_LAYER), 1);
    EXPECT_STREQ(b.value(ENTITY_LAYER)->units, "-th layer");
    EXPECT_STREQ(b.text(ENTITY_MATERIAL), "Material");
    EXPECT_EQ(b.get_int(ENTITY_MIN_SPECS), 0);
    EXPECT_EQ(b.value(ENTITY_MIN_SPECS)->combo_count(), 4);
    // The base has only the common block.
    EXPECT_EQ(e->block_count(), 1);
    EXPECT_STREQ(e->type_name(3), "ozm_entity");
    // The colour row's light plain RGB, 240 of 255 per channel.
    float rgba[4];
    e->get_color(rgba);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgba[i], 240.0f / 255.0f, 1e-6f);
    EXPECT_EQ(rgba[3], 1.0f);
    // The frame of an entity: Z = X x Y.
    EXPECT_EQ(e->Z.z, 1.0f);
}

TEST(Entity, TagWritesTheBaseRecord) {
    const auto tag = make(OZMSDK_ENTITY_TAG);
    const std::string bytes = captured_file_output([&](std::FILE* f) { EXPECT_TRUE(tag->write_bin(f, false)); });
    // The base record is 68 bytes: a first int of 1 and zeros for the default frame.
    std::string expected(68, '\0');
    expected[0] = 1;
    EXPECT_EQ(bytes, expected);
}

TEST(Entity, ReadBinTakesTheRecordWriteBinWrote) {
    const auto light = make(OZMSDK_ENTITY_LIGHT);
    const std::string bytes = captured_file_output([&](std::FILE* f) { EXPECT_TRUE(light->write_bin(f, false)); });
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\0\0\0", 4));
    vfile_c file;
    auto* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    file.create("light_000.bin", int32_t(bytes.size()), copy, 0644);
    EXPECT_TRUE(light->read_bin(file));
    // Reading consumes exactly the 68 bytes written.
    EXPECT_EQ(file.tell(), 68);
}

TEST(Entity, TransformLinesRoundTrip) {
    const auto e = make(OZMSDK_ENTITY_TAG);
    e->set_O({1, 2, 3});
    const std::string text = without_cr(captured_file_output([&](std::FILE* f) { e->write_inic(f); }));
    // O, X and Y are written with five decimals; Z is not written and is derived from X and Y.
    EXPECT_EQ(text,
              "\n"
              "\tO 1.00000,2.00000,3.00000\n"
              "\tX 1.00000,0.00000,0.00000\n"
              "\tY 0.00000,1.00000,0.00000\n");

    const auto turned = make(OZMSDK_ENTITY_TAG);
    turned->set_O({-4.5f, 0.25f, 8});
    turned->set_XY({0, 1, 0}, {-1, 0, 0});
    const std::string turned_text = captured_file_output([&](std::FILE* f) { turned->write_inic(f); });
    const parsed_text_c parsed(turned_text);
    const auto back = make(OZMSDK_ENTITY_TAG);
    back->read_inic(&parsed.root);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->O[i], turned->O[i]);
        EXPECT_EQ(back->X[i], turned->X[i]);
        EXPECT_EQ(back->Y[i], turned->Y[i]);
        EXPECT_EQ(back->Z[i], turned->Z[i]);
    }
    // The frame matrix's last column takes the origin.
    EXPECT_EQ(back->ilcs.m(0, 3), -4.5f);  // the matrices follow

    // Missing lines give the default frame.
    const parsed_text_c only_x("X 0.00000,0.00000,1.00000\n");
    turned->read_inic(&only_x.root);
    EXPECT_EQ(turned->O.x, 0.0f);
    EXPECT_EQ(turned->O.z, 0.0f);
    EXPECT_EQ(turned->X.z, 1.0f);
    EXPECT_EQ(turned->Y.y, 1.0f);

    // Numbers that make no frame give the defaults, so the lines written
    // back hold numbers only.
    const parsed_text_c broken("O 1e39,0,0\nX 1,0,0\nY 2,0,0\n");
    turned->read_inic(&broken.root);
    const float expected[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const ozmsdk_vec3_c* got[4] = {&turned->O, &turned->X, &turned->Y, &turned->Z};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 3; ++i) EXPECT_EQ((*got[v])[i], expected[v][i]) << v << " " << i;
}

TEST(Entity, DefaultHitTestsUseTheSmallBox) {
    const auto e = make(OZMSDK_ENTITY_TAG);
    ozmsdk_box3_c box;
    e->get_bbox(box);
    // The default box is a cube with half-side 0.2048.
    EXPECT_EQ(box.minimum.x, -0.2048f);
    EXPECT_EQ(box.maximum.z, 0.2048f);

    ozmsdk_hit_t hit;
    std::memset(&hit, 0x5a, sizeof(hit));
    ozmsdk_ray3_c ray({-5, 0, 0}, {1, 0, 0});
    e->hit_test_coarse(hit, ray);
    EXPECT_TRUE(hit.hit);
    // From x = -5 the ray meets the near face at 5 - 0.2048.
    EXPECT_NEAR(hit.dist, 5 - 0.2048f, 1e-5f);
    EXPECT_EQ(hit.kind, 0);  // the record was cleared first
    EXPECT_EQ(hit.tangent.x, 0.0f);
    e->set_XY({0, 1, 0}, {0, 0, 1});
    // A fine hit reports the frame: X as tangent, Y as bitangent and Z as normal.
    e->hit_test_fine(hit, ray);
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.tangent.y, 1.0f);    // X
    EXPECT_EQ(hit.bitangent.z, 1.0f);  // Y
    EXPECT_EQ(hit.normal.x, 1.0f);     // Z = X x Y

    // Missing the box, or with the box behind the ray.
    ozmsdk_hit_t miss;
    std::memset(&miss, 0x5a, sizeof(miss));
    e->hit_test_fine(miss, ozmsdk_ray3_c({-5, 1, 0}, {1, 0, 0}));
    EXPECT_FALSE(miss.hit);
    const ozmsdk_hit_t zero{};
    // A miss leaves the whole record zeroed, not just the hit flag.
    EXPECT_EQ(std::memcmp(&miss, &zero, sizeof(zero)), 0);
    // The box lies behind a ray starting at x = 5 and heading +x.
    e->hit_test_coarse(miss, ozmsdk_ray3_c({5, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(miss.hit);
}

TEST(Entity, InfoAndCompileOfTheBase) {
    const auto e = make(OZMSDK_ENTITY_PARTICLES);
    trace_lines_c trace;
    e->get_info(&trace);
    e->compile(&trace);
    // Only get_info writes, and its one line is "- No debug info"; the base compile adds nothing.
    EXPECT_EQ(trace.text(), "- No debug info\n");
}

}  // namespace
