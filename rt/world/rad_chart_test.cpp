#include "rt/world/rad_chart.h"

#include <gtest/gtest.h>

namespace {

TEST(BinPacking, PaddedRectangleAndFullAtlas) {
    ozm_bin_packing_c packer(128, 2);
    int32_t r[4];
    ASSERT_TRUE(packer.insert(124, 124, r));
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], 126);
    EXPECT_EQ(r[3], 126);
    EXPECT_FALSE(packer.insert(124, 124, r));
    EXPECT_FALSE(packer.insert(1, 1, r));
    packer.reset();
    EXPECT_TRUE(packer.insert(124, 124, r));
    EXPECT_FALSE(packer.insert(-1, 4, r));
}

TEST(BinPacking, SplitsIntoColumnOrRow) {
    // A 10 x 8 leaf (the square less a 10 x 2 row) with a 6 x 6 piece: less
    // left below than beside, so a column.
    ozm_bin_packing_c wide(10, 0);
    int32_t r[4];
    ASSERT_TRUE(wide.insert(10, 2, r));
    ASSERT_TRUE(wide.insert(6, 6, r));
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], 6);
    EXPECT_EQ(r[3], 8);
    // The column left 4 x 8 to its right and 6 x 2 below it.
    ASSERT_TRUE(wide.insert(4, 8, r));
    EXPECT_EQ(r[0], 6);
    EXPECT_EQ(r[1], 2);
    ASSERT_TRUE(wide.insert(6, 2, r));
    EXPECT_EQ(r[1], 8);

    // 10 x 10 with 6 x 6: equal leftovers, so a row; the rest beside it is 4 x 6.
    ozm_bin_packing_c square(10, 0);
    ASSERT_TRUE(square.insert(6, 6, r));
    ASSERT_TRUE(square.insert(4, 6, r));
    EXPECT_EQ(r[0], 6);
    EXPECT_EQ(r[1], 0);
    ASSERT_TRUE(square.insert(10, 4, r));
    EXPECT_EQ(r[1], 6);
}

rad_component_t chart(float w, float h) {
    rad_component_t c;
    c.uv_max = {w, h};
    c.world_area = std::max(w, h);  // packing size w x h
    return c;
}

TEST(RadPackCharts, LargestProductFirstAndAllPlaced) {
    std::vector<rad_component_t> charts;
    charts.push_back(chart(20, 4));
    charts.push_back(chart(10, 10));
    rad_pack_charts(charts, 128);
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0].uv_max.x, 10.0f);
    EXPECT_EQ(charts[1].uv_max.x, 20.0f);
    // Both placed, apart, inside the atlas, about in proportion.
    const int32_t* a = charts[0].final;
    const int32_t* b = charts[1].final;
    EXPECT_GT(a[2] - a[0], 0);
    EXPECT_GT(b[2] - b[0], 0);
    EXPECT_TRUE(a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1]);
    for (const int32_t* r : {a, b}) {
        EXPECT_GE(r[0], 2);
        EXPECT_GE(r[1], 2);
        EXPECT_LE(r[2], 126);
        EXPECT_LE(r[3], 126);
    }
    EXPECT_NEAR(static_cast<float>(b[2] - b[0]) / static_cast<float>(a[2] - a[0]), 2.0f, 0.1f);
    // A single chart grows to the atlas less the padding, within the
    // bisection's last step.
    std::vector<rad_component_t> one{chart(1, 1)};
    rad_pack_charts(one, 128);
    EXPECT_GE(one[0].final[2] - one[0].final[0], 122);
    EXPECT_LE(one[0].final[2], 126);
}

TEST(RadPackCharts, NothingFittingKeepsTheRectangles) {
    // 2000 charts cannot all take a texel and their padding (5 x 5 each).
    std::vector<rad_component_t> charts(2000, chart(1, 1));
    for (rad_component_t& c : charts) c.final[2] = 7;
    rad_pack_charts(charts, 128);
    for (const rad_component_t& c : charts) EXPECT_EQ(c.final[2], 7);
}

}  // namespace
