#pragma once
// Test support for the submap kinds: evaluating at a point and setting the
// plain-RGB colour rows.

#include <gtest/gtest.h>

#include <cstring>

#include "render/material/submap.h"
#include "render/scene/custom_spectrum.h"

// The kind's value at (u, v), without the front end.
inline color3_t evaluate_at(const lvx_submap_c& submap, double u, double v, const ray_hit_t* hit = nullptr,
                            lvx_thread_c* thread = nullptr, const ray_query_c* kdtree = nullptr, bool scalar = false) {
    const double uv[2] = {u, v};
    color3_t out{{-7, -7, -7}};
    submap.evaluate(thread, kdtree, hit, uv, out, scalar);
    return out;
}

inline void set_plain_color(pblock_c& block, int32_t i, float r, float g, float b) {
    auto* color = static_cast<spectrum_value_t*>(block.custom_data(i));
    ASSERT_NE(color, nullptr);
    ASSERT_EQ(color->mode, SPECTRUM_MODE_PLAIN_RGB);
    const float rgb[3] = {r, g, b};
    std::memcpy(&color->spectrum, rgb, sizeof rgb);
}

inline void expect_color(const color3_t& c, float r, float g, float b, float tolerance = 1e-6f) {
    EXPECT_NEAR(c[0], r, tolerance);
    EXPECT_NEAR(c[1], g, tolerance);
    EXPECT_NEAR(c[2], b, tolerance);
}

inline void expect_grey(const color3_t& c, float grey, float tolerance = 1e-6f) { expect_color(c, grey, grey, grey, tolerance); }
