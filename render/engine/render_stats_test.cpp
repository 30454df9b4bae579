#include "render/engine/render_stats.h"

#include <gtest/gtest.h>

TEST(RenderStats, PassesAndRate) {
    const struct {
        int32_t elapsed_ms;
        uint64_t total;
        int32_t width, height;
        render_stats_t expected;
    } cases[] = {
        {2000, 1280 * 960, 1280, 960, {2000, 100, 614400}},
        {500, 1280 * 960 / 2, 1280, 960, {500, 50, 1228800}},
        {0, 1000, 10, 10, {0, 1000, 0}},       // no time yet: no rate
        {-5, 1000, 10, 10, {0, 1000, 0}},      // a clock step back reads as no time
        {100, 99, 10, 10, {100, 99, 990}},     // truncated, not rounded
        {1000, 5, 0, 0, {1000, 0, 5}},         // no frame: no passes
        {1, UINT64_MAX / 2, 4, 4, {1, INT32_MAX, INT32_MAX}},  // saturated, not wrapped
    };
    for (const auto& c : cases) {
        const render_stats_t s = make_render_stats(c.elapsed_ms, c.total, c.width, c.height);
        EXPECT_EQ(s.elapsed_ms, c.expected.elapsed_ms) << c.total;
        EXPECT_EQ(s.passes_x100, c.expected.passes_x100) << c.total;
        EXPECT_EQ(s.samples_per_second, c.expected.samples_per_second) << c.total;
    }
}
