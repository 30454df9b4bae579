/*
 * Checks that the tables for 96 dimensions hold, for each base up to 509, a permutation of 0..k
 * that keeps 0 in place. Also checks that equal seeds give equal tables and that large bases end
 * up well shuffled.
 */
#include "render/engine/scramble_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(ScrambleTables, NinetySixDimensionsGivePermutationsOfBasesOneTo509) {
    for (int32_t seed : {0, 1, -1, 2024, INT32_MIN}) {
        const auto tables = scramble_tables_create(96, seed);
        ASSERT_EQ(tables->count, 509);
        // 509 tables of sizes 1 to 509 hold 509 * 510 / 2 = 129795 digits.
        EXPECT_EQ(tables->digits.size(), 129795u);
        for (int32_t k = 0; k < tables->count; ++k) {
            const int32_t* p = tables->permutation(k + 1);
            std::vector<int32_t> sorted(p, p + k + 1);
            EXPECT_EQ(p[0], 0) << "table " << k;
            std::sort(sorted.begin(), sorted.end());
            for (int32_t i = 0; i <= k; ++i) ASSERT_EQ(sorted[i], i) << "table " << k << " seed " << seed;
        }
        // Base 2's table can only draw position 1 for both ends of a swap, so its one nonzero
        // digit never moves.
        EXPECT_EQ(tables->permutation(2)[1], 1);
    }
}

TEST(ScrambleTables, TheSeedAloneDecidesTheShuffle) {
    const auto a = scramble_tables_create(96, 77);
    const auto b = scramble_tables_create(96, 77);
    const auto c = scramble_tables_create(96, 78);
    EXPECT_EQ(a->digits, b->digits);
    EXPECT_NE(a->digits, c->digits);
    // Large bases are actually shuffled.
    const int32_t* p = a->permutation(509);
    int32_t moved = 0;
    // Counts digits away from their identity place; more than 400 of 509 must have moved.
    for (int32_t i = 0; i < 509; ++i) moved += p[i] != i;
    EXPECT_GT(moved, 400);
}
