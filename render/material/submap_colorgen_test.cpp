/*
 * Checks the colour generator's defaults and how color_for and evaluate choose a colour. The
 * fixture gives each listed colour a distinct red value so row_of can read back which row was
 * picked. Cases then trace the byte hash f through f mod Number for previews and object ids, the
 * direction mapping of the RGB cube, and the darkening by Variance.
 */
#include "render/material/submap_colorgen.h"

#include <gtest/gtest.h>

#include "render/engine/ray_hit.h"
#include "render/material/procedural.h"
#include "render/material/procedural_testing.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"

namespace {

// Colours 1 to 8 set to (i / 10, 0, 1 - i / 10), so the row read shows.
class ColorgenSubmap : public ::testing::Test {
protected:
    void SetUp() override {
        // Row i + 1 gets red (i + 1) / 10, from 0.1 to 0.8, which row_of rounds back to the row
        // number.
        for (int32_t i = 0; i < colorgen_color_count; ++i)
            set_plain_color(colorgen.blocks[3], i, float(i + 1) / 10, 0, 1 - float(i + 1) / 10);
    }
    // The number of the colour (1 to 8) that a result shows.
    static int32_t row_of(const color3_t& c) { return int32_t(c[0] * 10 + 0.5f); }

    lvx_submap_colorgen_c colorgen;
    // Bound after colorgen is built, since members initialise in declaration order.
    pblock_c& control = colorgen.blocks[2];
};

TEST_F(ColorgenSubmap, BuildsEightAlternatingColours) {
    lvx_submap_colorgen_c fresh;
    EXPECT_EQ(fresh.type_id(), SUBMAP_COLORGEN);
    EXPECT_EQ(fresh.block_count(), 4);
    EXPECT_STREQ(fresh.blocks[2].description, "Color control");
    EXPECT_STREQ(fresh.blocks[3].description, "Colors list");
    ASSERT_EQ(fresh.blocks[3].value_count(), 8);
    EXPECT_STREQ(fresh.blocks[3].value(7)->name, "Color8");
    EXPECT_STREQ(fresh.blocks[3].value(7)->description, "Color 8");
    for (int32_t i = 0; i < 8; ++i) {
        // Defaults alternate dark at even indices and light at odd ones.
        const float expected = i % 2 ? 240 / 255.0f : 16 / 255.0f;
        expect_grey(submap_color(fresh.blocks[3], i), expected);
    }
    expect_grey(evaluate_at(fresh, 0.3, 0.3), 240 / 255.0f);  // a preview shows Color2
}

TEST_F(ColorgenSubmap, PreviewPicksByTheFixedHash) {
    // Without a hit f = 165: colour (165 mod n) + 1.
    const struct {
        int32_t number, row;
    } cases[] = {{2, 2}, {1, 1}, {0, 1}, {-4, 1}, {3, 1}, {4, 2}, {7, 5}, {8, 6}, {50, 6}};
    // With f 165: Number 3 gives 165 mod 3 = 0, row 1; 7 gives 4, row 5; 8 gives 5, row 6. Numbers
    // 1, 0 and -4 all show row 1, and 50 shows row 6 as Number 8 does.
    for (const auto& c : cases) {
        control.set_int(COLORGEN_NUMBER, c.number);
        EXPECT_EQ(row_of(evaluate_at(colorgen, 0.5, 0.5)), c.row) << "Number " << c.number;
    }
}

TEST_F(ColorgenSubmap, ObjectIdsChooseTheColour) {
    control.set_int(COLORGEN_NUMBER, 8);
    // The mode is by object id, so only the id passed to color_for matters, not the hit's
    // position.
    ray_hit_t hit;
    const struct {
        uint32_t id;
        int32_t row;
    } cases[] = {{0, 6}, {1, 5}, {0xA5, 1}, {0x0100, 5}, {0x01020304, 2}, {0xFFFFFFFF, 6}};
    // f: 165, 164, 0, 164, 4 ^ 3 ^ 2 ^ 1 ^ 0xA5 = 161, and 165 again (four equal bytes cancel).
    for (const auto& c : cases) EXPECT_EQ(row_of(colorgen.color_for(&hit, c.id)), c.row) << c.id;
    EXPECT_EQ(row_of(colorgen.color_for(nullptr, 1)), 6) << "no hit: id 0";
}

TEST_F(ColorgenSubmap, EvaluateTakesTheIdOfTheObjectHit) {
    control.set_int(COLORGEN_NUMBER, 8);
    lvx_object_c first, second;
    first.index = 0;
    second.index = 1;
    lvx_mesh_c* first_mesh = first.add_mesh(nullptr);
    lvx_mesh_c* second_mesh = second.add_mesh(nullptr);
    const double uv[2] = {0.5, 0.5};
    color3_t out;
    ray_hit_t hit;
    hit.hit = 1;
    // f = index ^ 0xA5 for small indices: 165 gives Color6, 164 Color5.
    hit.mesh = first_mesh;
    // With no owner set, the id comes from the mesh's object.
    colorgen.evaluate(nullptr, nullptr, &hit, uv, out, false);
    EXPECT_EQ(row_of(out), 6) << "object 0";
    hit.mesh = second_mesh;
    colorgen.evaluate(nullptr, nullptr, &hit, uv, out, false);
    EXPECT_EQ(row_of(out), 5) << "object 1";
    // A triangle owned by another object (an instance or shell) takes the
    // owner's id, not the mesh's.
    hit.owner = &first;
    colorgen.evaluate(nullptr, nullptr, &hit, uv, out, false);
    EXPECT_EQ(row_of(out), 6) << "owned by object 0";
    second.index = 3;  // 165 ^ 3 = 166: Color7
    hit.owner = &second;
    // The mesh belongs to object 0, but the owner's index is the one taken.
    hit.mesh = first_mesh;
    colorgen.evaluate(nullptr, nullptr, &hit, uv, out, false);
    EXPECT_EQ(row_of(out), 7) << "owned by object 3";
}

TEST_F(ColorgenSubmap, RgbCubeColoursByDirection) {
    control.set_int(COLORGEN_MODE_VALUE, COLORGEN_RGB_CUBE);
    ray_hit_t hit;
    hit.position[0] = 1;
    // Position (1, 0, 0) points along +x: (1, 0.5, 0.5). The id 7 passed plays no part in cube
    // mode.
    expect_color(colorgen.color_for(&hit, 7), 1, 0.5f, 0.5f);
    hit.position[0] = -3, hit.position[1] = 0, hit.position[2] = 4;
    expect_color(colorgen.color_for(&hit, 7), 0.2f, 0.5f, 0.9f);
    hit.position[0] = hit.position[1] = hit.position[2] = 0;
    expect_grey(colorgen.color_for(&hit, 7), 0.5f);  // the origin
    // Without a hit the list is used with f 165 and the default Number 2: 165 mod 2 = 1, row 2.
    EXPECT_EQ(row_of(colorgen.color_for(nullptr, 7)), 2) << "no hit: the list";
}

TEST_F(ColorgenSubmap, VarianceDarkensByTheHash) {
    control.set_int(COLORGEN_VARIANCE, 100);
    // Variance 100 makes k zero.
    expect_grey(evaluate_at(colorgen, 0.5, 0.5), 0);
    control.set_int(COLORGEN_VARIANCE, 40);
    // k = 165 * (100 - 40) / 25500, about 0.388, applied to the preview's Color2 (0.2, 0, 0.8).
    const float k = 165.0f * 60 / 25500;
    expect_color(evaluate_at(colorgen, 0.5, 0.5), 0.2f * k, 0, 0.8f * k);
    control.set_int(COLORGEN_VARIANCE, 250);
    expect_grey(evaluate_at(colorgen, 0.5, 0.5), 0);  // kept to 100
    control.set_int(COLORGEN_VARIANCE, -50);
    expect_color(evaluate_at(colorgen, 0.5, 0.5), 0.2f * 165 / 255, 0, 0.8f * 165 / 255);  // kept to 0
    control.set_int(COLORGEN_MODE_VALUE, COLORGEN_RGB_CUBE);
    ray_hit_t hit;
    hit.position[0] = 1;
    control.set_int(COLORGEN_VARIANCE, 40);
    expect_color(colorgen.color_for(&hit, 3), k, 0.5f * k, 0.5f * k);  // the cube with id 0
}

}  // namespace
