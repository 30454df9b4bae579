/*
 * Guards the checked-in glossy_energy_table in four ways: spot rows against long-standing values
 * within 30 units, exact grazing entries for the sharpest lobes, the rule's closed forms and
 * shape, and entry-by-entry agreement with generated_glossy_energy. The last test evaluates the
 * rule's adaptive integrals for all 101 x 101 entries.
 */
#include "render/material/glossy_energy_table.h"

#include "render/material/glossy_energy_table_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Known rows of the table the renderer has always shipped, at cosines
// 0, .01, .02, .05, .1, .2, .3, .5, .7, .9 and 1.
constexpr int cosine_classes[11] = {0, 1, 2, 5, 10, 20, 30, 50, 70, 90, 100};
// entries[i] is the table value at cosine_classes[i] for this roughness class.
struct known_row {
    int roughness_class;
    int32_t entries[11];
};
// Row 0 is all zero, and rows grow with roughness at every cosine; row 100 at cosine 1 holds
// 23172, the largest entry.
constexpr known_row known_rows[] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, {16317, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5, {16381, 744, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
    {10, {16384, 10115, 5192, 206, 0, 0, 0, 0, 0, 0, 0}},
    {20, {16384, 14761, 13150, 8723, 3458, 199, 2, 0, 0, 0, 0}},
    {30, {16384, 15669, 14946, 12840, 9533, 4380, 1531, 60, 2, 0, 0}},
    {50, {16384, 16145, 15902, 15190, 14004, 11649, 9424, 5475, 2478, 624, 129}},
    {70, {16384, 16300, 16208, 15956, 15522, 14675, 13820, 12084, 10347, 8599, 7738}},
    {90, {16384, 16448, 16507, 16670, 16910, 17319, 17666, 18243, 18742, 19146, 19323}},
    {100, {16384, 16677, 16910, 17442, 18146, 19216, 20033, 21246, 22161, 22868, 23172}},
};

}  // namespace

// Thirty units of 32768 is under 0.1 percent of full energy.
TEST(GlossyEnergyTable, MatchesKnownRowsWithinThirtyUnits) {
    for (const known_row& row : known_rows) {
        for (int i = 0; i < 11; ++i) {
            const int32_t entry = glossy_energy_table[row.roughness_class][cosine_classes[i]];
            EXPECT_LE(std::abs(entry - row.entries[i]), 30) << "roughness " << row.roughness_class << " cosine class "
                                                            << cosine_classes[i] << ": " << entry;
        }
    }
}

// Classes 1 to 8 at grazing are hard-coded in glossy_energy_rule; from class 9 on, the grazing
// entry is exactly 16384, one half.
TEST(GlossyEnergyTable, KeepsTheGrazingEntriesOfTheSharpestLobes) {
    const int32_t grazing[9] = {0, 16317, 16368, 16376, 16381, 16381, 16381, 16382, 16382};
    for (int r = 0; r < 9; ++r) EXPECT_EQ(glossy_energy_table[r][0], grazing[r]) << r;
    for (int r = 9; r < glossy_energy_classes; ++r) EXPECT_EQ(glossy_energy_table[r][0], 16384) << r;
}

TEST(GlossyEnergyTable, HasTheRuleClosedFormsAndShape) {
    for (int c = 0; c < glossy_energy_classes; ++c) EXPECT_EQ(glossy_energy_table[0][c], 0) << c;
    // Straight down: the mirror image falls below for theta > 45 degrees.
    for (int r = 1; r < glossy_energy_classes; ++r) {
        // At cosine 1 (alpha 0) a normal reflects below when theta exceeds 45 degrees, so the
        // share is cos(pi/4)^E = 2^(-E/2) with E = (100/r)^4. Example: r = 50 gives E = 16 and
        // 32768 * 2^-8 = 128.
        const double expected = 32768 * std::pow(2.0, -std::pow(100.0 / r, 4) / 2);
        EXPECT_NEAR(glossy_energy_table[r][100], expected, 1) << r;
    }
    for (int r = 0; r < glossy_energy_classes; ++r) {
        for (int c = 0; c < glossy_energy_classes; ++c) {
            const int32_t entry = glossy_energy_table[r][c];
            ASSERT_GE(entry, 0);
            // 23172 is the largest entry in the table (roughness 100, cosine class 100).
            ASSERT_LE(entry, 23172);
            // The lookups divide by one minus an entry.
            ASSERT_LT(entry, glossy_energy_one);
            // Each column must not fall as roughness rises.
            if (r > 0) {
                ASSERT_GE(entry, glossy_energy_table[r - 1][c]) << "roughness " << r << " cosine class " << c;
            }
        }
    }
}

// The checked-in source is the generator's output; a hand edit or a changed
// rule without regenerating shows here. One unit allows for libm rounding.
TEST(GlossyEnergyTable, IsTheGeneratorsOutput) {
    // Recomputes every entry with the rule; this is the slow loop the optimised testing file
    // exists for.
    for (int r = 0; r < glossy_energy_classes; ++r) {
        for (int c = 0; c < glossy_energy_classes; ++c) {
            ASSERT_LE(std::abs(glossy_energy_table[r][c] - generated_glossy_energy(r, c)), 1)
                << "roughness " << r << " cosine class " << c;
        }
    }
}
