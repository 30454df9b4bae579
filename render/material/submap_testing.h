#pragma once
// Test support: a submap kind whose value is a function of the coordinates
// it receives, so tests see exactly what the front end passed on, and a
// rolling relief to displace with.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "render/material/submap.h"

class test_submap_c : public lvx_submap_c {
public:
    using field_t = std::function<color3_t(double u, double v, bool scalar)>;

    explicit test_submap_c(field_t field = constant(0.5f)) : field(std::move(field)) {}

    static field_t constant(float r, float g, float b) {
        return [=](double, double, bool) { return color3_t{{r, g, b}}; };
    }
    static field_t constant(float grey) { return constant(grey, grey, grey); }

    int32_t block_count() const override { return 2; }
    int32_t type_id() const override { return type; }
    int32_t get_width() const override { return width; }
    int32_t get_height() const override { return height; }
    float get_max_luminance() const override { return luminance; }
    bool is_normal_map() const override { return normal_map; }
    void evaluate(lvx_thread_c*, const ray_query_c*, const ray_hit_t*, const double uv[2], color3_t& out,
                  bool scalar) const override {
        evaluations.fetch_add(1, std::memory_order_relaxed);
        last_uv[0].store(uv[0], std::memory_order_relaxed);
        last_uv[1].store(uv[1], std::memory_order_relaxed);
        out = field(uv[0], uv[1], scalar);
    }
    void gather_paths(std::vector<str_c>& paths) const override { paths.emplace_back("%s", "test path"); }
    void relocate_paths(const std::vector<str_c>&, int32_t& position, bool) override { ++position; }

    field_t field;
    int32_t type = SUBMAP_CHECKER;
    int32_t width = 256;
    int32_t height = 256;
    float luminance = 1.0f;
    bool normal_map = false;
    // Written by evaluate, which developing calls from several threads; the
    // coordinates are those of the last call.
    mutable std::atomic<int32_t> evaluations{0};
    mutable std::atomic<double> last_uv[2] = {};
};

// Hills and dales that repeat with the unit square.
inline test_submap_c::field_t relief() {
    return [](double u, double v, bool) {
        constexpr double turn = 2 * std::numbers::pi;
        const float h = float(0.5 + 0.4 * std::sin(turn * u) * std::cos(turn * v) + 0.1 * std::sin(3 * turn * v));
        return color3_t{{h, h, h}};
    };
}
