/*
 * Checks the checker submap's block layout and defaults, then samples each pattern type at chosen
 * points, including coordinates outside the first tile and a type number outside the list. Results
 * are compared against the default plain colours, dark for Color1 and light for Color2, or against
 * red and blue set with set_plain_color.
 */
#include "render/material/submap_checker.h"

#include <gtest/gtest.h>

#include "foundation/image/img_format.h"
#include "render/material/procedural_testing.h"

namespace {

// The grey levels the default Color1 and Color2 spectra evaluate to.
constexpr float dark = 16 / 255.0f, light = 240 / 255.0f;

}  // namespace

TEST(CheckerSubmap, BuildsItsBlocksAtTheirDefaults) {
    lvx_submap_checker_c checker;
    EXPECT_EQ(checker.type_id(), SUBMAP_CHECKER);
    EXPECT_EQ(checker.block_count(), 4);
    EXPECT_EQ(checker.get_format(), OZMSDK_IMG_FORMAT_RGB32F);
    const pblock_c& control = checker.blocks[2];
    const pblock_c& colors = checker.blocks[3];
    EXPECT_STREQ(control.name, "control");
    EXPECT_STREQ(control.description, "Checker control");
    EXPECT_STREQ(colors.name, "colors");
    EXPECT_STREQ(colors.description, "Checker colors");
    ASSERT_EQ(control.value_count(), 2);
    ASSERT_EQ(colors.value_count(), 3);
    EXPECT_EQ(control.value(CHECKER_TYPE_VALUE)->combo_count(), 3);
    EXPECT_STREQ(control.value(CHECKER_TYPE_VALUE)->list_texts[2], "Uniform grid");
    EXPECT_EQ(control.get_int(CHECKER_WIDTH), 5);
    EXPECT_STREQ(control.value(CHECKER_WIDTH)->units, "%");
    EXPECT_STREQ(colors.value(CHECKER_COLOR2)->name, "Color2");
    for (const pblock_c* block : {&control, &colors})
        for (int32_t i = 0; i < block->value_count(); ++i) EXPECT_EQ(block->value(i)->listener, &checker);
}

TEST(CheckerSubmap, CheckerCellsAlternateInEveryTile) {
    lvx_submap_checker_c checker;
    const struct {
        double u, v;
        float expected;
    } cases[] = {{0.25, 0.25, light}, {0.25, 0.75, dark}, {0.75, 0.25, dark}, {0.75, 0.75, light},
                 {1.25, 0.25, light}, {-0.75, 0.25, light}, {0.25, -0.25, dark}, {3.6, 7.7, light}};
    // (1.25, 0.25) and (-0.75, 0.25) fall at (0.25, 0.25) of their tile, (0.25, -0.25) at (0.25,
    // 0.75), and (3.6, 7.7) at (0.6, 0.7), both in the upper half, so light.
    for (const auto& c : cases) expect_grey(evaluate_at(checker, c.u, c.v), c.expected);
    // With swap set, the same points give the opposite colours.
    checker.blocks[3].set_int(CHECKER_SWAP, 1);
    expect_grey(evaluate_at(checker, 0.25, 0.25), dark);
    expect_grey(evaluate_at(checker, 0.25, 0.75), light);
}

TEST(CheckerSubmap, StripesRunAlongU) {
    lvx_submap_checker_c checker;
    checker.blocks[2].set_int(CHECKER_TYPE_VALUE, CHECKER_STRIPES);
    set_plain_color(checker.blocks[3], CHECKER_COLOR1, 1, 0, 0);
    set_plain_color(checker.blocks[3], CHECKER_COLOR2, 0, 0, 1);
    // Stripes depend on v alone: any u, including -3.2, gives red below v 0.5 and blue above.
    for (double u : {0.1, 0.6, -3.2}) {
        expect_color(evaluate_at(checker, u, 0.4), 1, 0, 0);
        expect_color(evaluate_at(checker, u, 0.6), 0, 0, 1);
    }
    checker.blocks[3].set_int(CHECKER_SWAP, 1);
    expect_color(evaluate_at(checker, 0.1, 0.4), 0, 0, 1);
    expect_color(evaluate_at(checker, 0.1, 0.6), 1, 0, 0);
}

TEST(CheckerSubmap, GridLinesFollowTheEdgesAndTheMiddle) {
    lvx_submap_checker_c checker;
    checker.blocks[2].set_int(CHECKER_TYPE_VALUE, CHECKER_GRID);
    // Width 5: lines 0.0125 wide on each side of u or v = 0, 0.5, 1.
    const struct {
        double u, v;
        bool line;
    } cases[] = {{0.01, 0.3, true},  {0.01, 0.77, true}, {0.49, 0.3, true},  {0.3, 0.3, false},
                 {0.3, 0.995, true}, {0.3, 0.51, true},  {0.3, 0.52, false}, {0.98, 0.3, false}};
    // (0.49, 0.3) is 0.01 from the middle line and (0.3, 0.995) 0.005 from the edge, both inside
    // 0.0125; (0.3, 0.52) and (0.98, 0.3) are 0.02 away, so not on a line.
    for (const auto& c : cases) expect_grey(evaluate_at(checker, c.u, c.v), c.line ? dark : light);
    checker.blocks[2].set_int(CHECKER_WIDTH, 0);
    // Width 0: no distance is strictly below 0, so even the point on the edge is light.
    expect_grey(evaluate_at(checker, 0.0, 0.5), light);
}

TEST(CheckerSubmap, PatternTypeFromOutsideTheListShowsColor2) {
    lvx_submap_checker_c checker;
    // 9 matches no pattern case, so the cell the checker would paint dark stays light.
    checker.blocks[2].set_int(CHECKER_TYPE_VALUE, 9);
    expect_grey(evaluate_at(checker, 0.25, 0.75), light);
}
