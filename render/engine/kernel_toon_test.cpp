/*
 * Drives lvx_kernel_toon_c one sample at a time on small test scenes and checks the single colour
 * it adds to layer 0. The fixture turns the outline off and points the sun straight up. Each test
 * adds geometry, builds the tree, changes kernel or material settings and calls shoot. shoot
 * begins a render, clears the host's recorded calls, traces from (0, 0, 10) towards a floor point
 * and returns the call only when exactly one was made. The pass limits and the eye vertices the
 * kernel leaves are checked too.
 */
#include "render/engine/kernel_toon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/engine/kernel_testing.h"
#include "render/material/material.h"
#include "render/material/material_testing.h"
#include "render/material/scene_units.h"
#include "render/scene/scene.h"

namespace {


class toon_kernel : public ::testing::Test {
protected:
    toon_kernel() {
        settings().set_int(TOON_KERNEL_OUTLINE, 0);
        set_sun(0, 0, 1);
    }

    pblock_c& settings() { return kernel.settings; }
    // Normalises the direction, so callers may pass components of any length.
    void set_sun(double x, double y, double z) {
        const double length = std::sqrt(x * x + y * y + z * z);
        s.scene.atmosphere.sun_dir[0] = x / length;
        s.scene.atmosphere.sun_dir[1] = y / length;
        s.scene.atmosphere.sun_dir[2] = z / length;
    }
    // The floor, 20 units square around the origin at height 0.
    lvx_object_c* add_floor() { return s.add_square(-10, 10, -10, 10, 0); }

    // One sample from the camera at (0, 0, 10) towards the point; the colour
    // it added, if any.
    const host_call_t* shoot(double x, double y, double z = 0) {
        kernel.begin_render();
        s.host.calls.clear();
        const double origin[3] = {0, 0, 10};
        double direction[3] = {x, y, z - 10};
        const double length = std::sqrt(x * x + y * y + (z - 10) * (z - 10));
        for (double& c : direction) c /= length;
        kernel.render_sample(s.worker, s.sample, origin, direction, spectrum_t{});
        // A call to any other channel fails the test, whatever shoot returns.
        for (const host_call_t& call : s.host.calls) EXPECT_EQ(call.channel, FRAME_CHANNEL_LAYER0);
        // Zero calls, as on an outline pixel, give nullptr, and so do several calls.
        return s.host.calls.size() == 1 ? &s.host.calls[0] : nullptr;
    }
    void expect_grey(const host_call_t* call, float value, const char* what) {
        ASSERT_NE(call, nullptr) << what;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(call->value[k], value) << what << " [" << k << "]";
    }

    kernel_scene_c s;
    lvx_kernel_toon_c kernel{&s.scene};
};

TEST_F(toon_kernel, settings_limits_and_answers) {
    EXPECT_STREQ(settings().name, "toon");
    EXPECT_EQ(kernel.max_passes(), 20);
    EXPECT_FALSE(kernel.has_light_layers());
    EXPECT_EQ(kernel.frame_storage(), FRAME_STORAGE_COMPACT);

    // Limiting to 5 passes switches TOON_KERNEL_USE_MAX_PASSES on; is_finished then turns true
    // from 500 in the second field, but not at 499.
    kernel.limit_passes(5);
    EXPECT_EQ(settings().get_int(TOON_KERNEL_USE_MAX_PASSES), 1);
    EXPECT_EQ(kernel.max_passes(), 5);
    struct case_t {
        int32_t passes_x100;
        bool finished;
    } cases[] = {{0, false}, {499, false}, {500, true}, {INT32_MAX, true}};
    for (const case_t& c : cases) EXPECT_EQ(kernel.is_finished({0, c.passes_x100, 0}), c.finished) << c.passes_x100;

    kernel.clear_limits();
    EXPECT_EQ(settings().get_int(TOON_KERNEL_USE_MAX_PASSES), 0);
    EXPECT_FALSE(kernel.is_finished({INT32_MAX, INT32_MAX, 0}));
    EXPECT_EQ(kernel.max_passes(), 5) << "the row, whether or not the limit is on";
}

TEST_F(toon_kernel, a_miss_is_mid_grey_and_leaves_no_vertex) {
    add_floor();
    s.build_tree();
    // Vertices left over from earlier samples must be cleared: a miss leaves both lists empty.
    s.worker.eye_vertices.resize(3);
    s.worker.light_vertices.resize(2);
    expect_grey(shoot(100, 0, 9), 0.5f, "miss");
    EXPECT_TRUE(s.worker.eye_vertices.empty());
    EXPECT_TRUE(s.worker.light_vertices.empty());
}

TEST_F(toon_kernel, the_eye_vertices_hold_the_primary_hit) {
    const lvx_object_c* floor = add_floor();
    s.build_tree();
    s.worker.eye_vertices.resize(3);
    s.worker.light_vertices.resize(2);
    shoot(3, 4);
    ASSERT_EQ(s.worker.eye_vertices.size(), 1u);
    EXPECT_TRUE(s.worker.light_vertices.empty());
    const path_vertex_t& vertex = s.worker.eye_vertices[0];
    EXPECT_EQ(vertex.hit.hit, 1);
    EXPECT_EQ(vertex.hit.mesh, floor->mesh(0));
    EXPECT_NEAR(vertex.hit.position[0], 3, 1e-9);
    EXPECT_NEAR(vertex.hit.position[1], 4, 1e-9);
    // From (0, 0, 10) to (3, 4, 0) the distance is sqrt(9 + 16 + 100) = sqrt(125), and the
    // incoming z is -10 over that.
    EXPECT_NEAR(vertex.hit.distance, std::sqrt(125.0), 1e-9);
    EXPECT_NEAR(vertex.incoming[2], -10 / std::sqrt(125.0), 1e-12);
    EXPECT_EQ(vertex.scatter, 100);
}

TEST_F(toon_kernel, cel_shading_by_sun_angle_and_levels) {
    add_floor();
    s.build_tree();
    settings().set_int(TOON_KERNEL_INK, 0);
    struct case_t {
        double nl;  // sun . normal
        int32_t levels;
        float expected;
    } cases[] = {
        {1, 255, 1.0f},
        {-1, 255, 89.0f / 255},  // facing away: the ambient 0.35
        {0.15 / 0.65, 3, 1.0f / 3},  // shade 0.5
        {0.64 / 0.65, 3, 2.0f / 3},  // shade 0.99
        {1, 3, 1.0f},
        {0.15 / 0.65, 0, 1.0f / 3},  // a file's 0 levels count as the lowest, 3
    };
    for (bool shadows : {false, true}) {
        settings().set_int(TOON_KERNEL_SHADOWS, shadows);
        for (const case_t& c : cases) {
            // The sun (0, sqrt(1 - nl²), nl) has a dot of nl with the floor's up normal. With nl =
            // 0.15 / 0.65 the shade is 0.35 + 0.65 x nl = 0.5, which 3 levels cut to 1/3.
            set_sun(0, std::sqrt(1 - c.nl * c.nl), c.nl);
            settings().set_int(TOON_KERNEL_LEVELS, c.levels);
            expect_grey(shoot(1, 1), c.expected, "levels");
        }
    }
}

TEST_F(toon_kernel, ink_takes_the_materials_toon_colours) {
    lvx_object_c* floor = add_floor();
    s.build_tree();
    pblock_c& toon = floor->mesh(0)->material->blocks[MATERIAL_BLOCK_TOON];
    set_map(toon, TOON_MAP0, 0.5f);
    const host_call_t* call = shoot(1, 1);
    // Ink is on by default, so the material's toon map of 0.5 colours the hit: 0.5 x 255 = 127.5
    // cuts to 127.
    expect_grey(call, 127.0f / 255, "diffuse map");
    settings().set_int(TOON_KERNEL_INK, 0);
    expect_grey(shoot(1, 1), 1.0f, "ink off");
}

TEST_F(toon_kernel, outline_at_silhouettes_only) {
    add_floor();
    s.build_tree();
    settings().set_int(TOON_KERNEL_OUTLINE, 1);
    settings().set_int(TOON_KERNEL_INK, 0);
    // Far from the edges every probe finds the same plane.
    expect_grey(shoot(1, 1), 1.0f, "inside");
    // Within a stroke (2 mm) of the edge a probe escapes: nothing is added,
    // though the hit is kept for the other channels.
    EXPECT_EQ(shoot(10 - 1 * units_per_mm, 0), nullptr);
    EXPECT_TRUE(s.host.calls.empty());
    EXPECT_EQ(s.worker.eye_vertices.size(), 1u);
    // A narrower stroke misses the edge again.
    settings().set_float(TOON_KERNEL_STROKE1, 0.5f);
    expect_grey(shoot(10 - 1 * units_per_mm, 0), 1.0f, "narrow stroke");
}

TEST_F(toon_kernel, sun_shadows_without_shading) {
    add_floor();
    // Between the floor and a low sun, out of the camera's view of x = 3.5.
    s.add_square(4, 6, -1, 1, 2);
    s.build_tree();
    set_sun(0.6, 0, 0.8);
    settings().set_int(TOON_KERNEL_SHADING, 0);
    settings().set_int(TOON_KERNEL_INK, 0);
    // From (3.5, 0, 0) towards the sun (0.6, 0, 0.8), the ray reaches z = 2 at x = 5, inside the
    // square's 4..6, so the point is shadowed. From -3.5 the ray crosses z = 2 at x = -2 and the
    // point stays lit.
    expect_grey(shoot(3.5, 0), 89.0f / 255, "shadowed");
    expect_grey(shoot(-3.5, 0), 1.0f, "lit");
    settings().set_int(TOON_KERNEL_SHADOWS, 0);
    expect_grey(shoot(3.5, 0), 1.0f, "shadows off");
}

TEST_F(toon_kernel, metallic_is_bright_only_near_the_sun_mirror) {
    lvx_object_c* floor = add_floor();
    s.build_tree();
    pblock_c& toon = floor->mesh(0)->material->blocks[MATERIAL_BLOCK_TOON];
    toon.set_int(TOON_MODE, 2);
    toon.set_float(TOON_SHININESS, 50);
    settings().set_int(TOON_KERNEL_INK, 0);
    // The camera ray to (7.5, 0) arrives along (0.6, 0, -0.8).
    set_sun(0.6, 0, 0.8);
    // The ray to (-7.5, 0) arrives along (-0.6, 0, -0.8), whose mirror (-0.6, 0, 0.8) has a dot of
    // only 0.28 with the sun, so the shade falls to the ambient floor.
    expect_grey(shoot(-7.5, 0), 89.0f / 255, "away from the mirror");
    expect_grey(shoot(7.5, 0), 1.0f, "at the mirror");
    // Plastic keeps the sun's diffuse term; its faint highlight takes the
    // specular colour, black with Ink off.
    toon.set_int(TOON_MODE, 1);
    // Plastic's shade is 0.35 + 0.65 x 0.8 = 0.87, and 0.87 x 255 = 221.85 cuts to 221.
    expect_grey(shoot(-7.5, 0), float(std::trunc(float(0.8 * 0.65 + 0.35) * 255) / 255), "plastic");
}

}  // namespace
