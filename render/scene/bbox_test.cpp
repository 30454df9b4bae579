/*
 * Checks lvx_bbox_c's bounds, derived fields, reset and printed text on small boxes whose values
 * are worked out by hand.
 */
#include "render/scene/bbox.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>

#include "testing/trace_lines.h"

namespace {

// Calls finish after each point, because add_point keeps replacing the box until finish clears
// empty.
lvx_bbox_c box_of(std::initializer_list<std::array<double, 3>> points) {
    lvx_bbox_c box;
    for (const auto& p : points) {
        box.add_point(p.data());
        box.finish();
    }
    return box;
}

TEST(bbox, derived_fields_follow_the_points) {
    const lvx_bbox_c box = box_of({{1, 2, 3}, {-1, 0, 5}});
    const double min[3] = {-1, 0, 3}, max[3] = {1, 2, 5}, mid[3] = {0, 1, 4};
    EXPECT_FALSE(box.empty);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.min[i], min[i]);
        EXPECT_EQ(box.max[i], max[i]);
        EXPECT_EQ(box.dim[i], 2);
        EXPECT_EQ(box.mid[i], mid[i]);
    }
    EXPECT_DOUBLE_EQ(box.radius, std::sqrt(3.0));
    // disk_area uses float pi, so the expected value widens the same float literal; the radius
    // squared is 3.
    EXPECT_DOUBLE_EQ(box.disk_area, double(3.14159265358979f) * 3);
}

TEST(bbox, first_point_replaces_the_zero_box_and_reset_empties) {
    lvx_bbox_c box = box_of({{5, 6, 7}});
    EXPECT_EQ(box.min[0], 5);  // not min(0, 5)
    EXPECT_EQ(box.radius, 0);
    box.reset();
    EXPECT_TRUE(box.empty);
    EXPECT_EQ(box.max[2], 0);
    EXPECT_EQ(box.disk_area, 0);
}

TEST(bbox, prints_four_lines_in_metres) {
    // 40.96 units are one metre.
    const lvx_bbox_c box = box_of({{-40.96, 0, 81.92}, {40.96, 409.6, 81.92}});
    trace_lines_c trace;
    box.print(&trace);
    EXPECT_EQ(trace.text(),
              "[B]- Min: <-1.0m,+0.0m,+2.0m>\n"
              "[B]- Max: <+1.0m,+10.0m,+2.0m>\n"
              "[B]- Mid: <+0.0m,+5.0m,+2.0m>\n"
              "[B]- Dim: <+2.0m,+10.0m,+0.0m>\n");
}

}  // namespace
