/*
 * Checks the toon kernel's auxiliary-channel writers, each called through a pointer to a const
 * lvx_kernel_c member, against a one-worker scene whose host records every value it is given. Each
 * test adds squares and walls, builds the kd-tree, and places an eye vertex by tracing straight
 * down before calling a writer. The recorded call must then be the only one, on the expected
 * channel and at the sample's pixel (3, 2). Expected numbers follow from the fixture's ranges:
 * depth over 0..500 cm, and velocity and occlusion over 100 cm.
 */
#include "render/engine/kernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/hash.h"
#include "render/engine/kernel_aux.h"
#include "render/engine/kernel_testing.h"
#include "render/engine/kernel_toon.h"
#include "render/engine/warp.h"
#include "render/material/layer_emitter.h"
#include "render/material/material.h"
#include "render/material/scene_units.h"

namespace {

using writer_t = void (lvx_kernel_c::*)(lvx_thread_c&, const pixel_sample_t&) const;

class kernel_writers : public ::testing::Test {
protected:
    // These ranges fix the worked numbers below: depth runs from 0 to 500 cm, and velocity and
    // occlusion are measured against 100 cm.
    kernel_writers() {
        s.setup.d_near = 0;
        s.setup.d_far = 500;
        s.setup.v_far = 100;
        s.setup.ao_far = 100;
    }

    // The scene's floor, then its tree.
    void build(bool ceiling = false) {
        floor = s.add_square(-10, 10, -10, 10, 0);
        // The ceiling sits 25 cm up and reaches far past the floor, so steep occlusion probes from
        // the floor hit it.
        if (ceiling) s.add_square(-1000, 1000, -1000, 1000, 25 * units_per_cm);
        s.build_tree();
    }

    // The eye vertex of a ray straight down from (x, y, height).
    void hit_at(double x, double y, double height = 5) {
        path_vertex_t vertex;
        const double origin[3] = {x, y, height};
        const double down[3] = {0, 0, -1};
        // The writers read only worker.eye_vertices, so pushing this vertex stands in for a kernel
        // run that hit the floor.
        s.scene.kdtree->intersect(vertex.hit, origin, down, 0, -1, -1, nullptr);
        ASSERT_TRUE(vertex.hit.hit);
        s.worker.eye_vertices.push_back(vertex);
    }

    const std::vector<host_call_t>& write(writer_t writer) {
        // Clearing first lets each call see only what this one writer delivered.
        s.host.calls.clear();
        (kernel.*writer)(s.worker, s.sample);
        return s.host.calls;
    }

    kernel_scene_c s;
    lvx_kernel_toon_c kernel{&s.scene};
    lvx_object_c* floor = nullptr;
};

// Asserts exactly one call, so a writer that sends a value twice or on a second channel fails
// here.
void expect_call(const std::vector<host_call_t>& calls, FRAME_CHANNEL channel, const float value[3], int components,
                 const char* what) {
    ASSERT_EQ(calls.size(), 1u) << what;
    EXPECT_EQ(calls[0].channel, channel) << what;
    EXPECT_EQ(calls[0].x, 3) << what;
    EXPECT_EQ(calls[0].y, 2) << what;
    for (int i = 0; i < components; ++i) EXPECT_NEAR(calls[0].value[i], value[i], 1e-6) << what << " [" << i << "]";
}

TEST_F(kernel_writers, escaped_ray_and_plain_hit) {
    build();
    float object_id[3], material_id[3];
    hash_to_unit_vector(object_id, 0);
    floor->mesh(0)->material->hash_to_unit_vector(material_id);
    // Tracing from height 5 gives a distance of 5 / units_per_cm cm, so depth is 1 minus that over
    // the 500 cm span.
    const float depth = float(1.0 - 5 / units_per_cm / 500);
    struct case_t {
        const char* what;
        writer_t writer;
        FRAME_CHANNEL channel;
        int components;
        bool on_escape;
        float escape[3];
        float hit[3];
    } cases[] = {
        {"alpha", &lvx_kernel_c::write_alpha, FRAME_CHANNEL_ALPHA, 1, false, {}, {1}},
        {"depth", &lvx_kernel_c::write_depth, FRAME_CHANNEL_DEPTH, 1, false, {}, {depth}},
        {"normal", &lvx_kernel_c::write_normal, FRAME_CHANNEL_NORMAL, 3, false, {}, {0, 0, 1}},
        {"object id", &lvx_kernel_c::write_object_id, FRAME_CHANNEL_OBJECT_ID, 3, false, {},
         {object_id[0], object_id[1], object_id[2]}},
        {"material id", &lvx_kernel_c::write_material_id, FRAME_CHANNEL_MATERIAL_ID, 3, false, {},
         {material_id[0], material_id[1], material_id[2]}},
        {"velocity", &lvx_kernel_c::write_velocity, FRAME_CHANNEL_VELOCITY, 3, true, {0, 0, 0}, {0, 0, 0}},
        {"occlusion", &lvx_kernel_c::write_occlusion, FRAME_CHANNEL_AO, 1, true, {1}, {1}},
        {"matte", &lvx_kernel_c::write_matte, FRAME_CHANNEL_MATTE, 1, true, {1}, {1}},
    };
    // An escaped ray, or no kernel run at all ("Color" off), leaves the eye
    // vertices empty.
    for (const case_t& c : cases) {
        const std::vector<host_call_t>& calls = write(c.writer);
        // With no eye vertex, only velocity (zero), occlusion (1) and matte (1) write anything.
        if (c.on_escape)
            expect_call(calls, c.channel, c.escape, c.components, c.what);
        else
            EXPECT_TRUE(calls.empty()) << c.what;
    }
    // The mask writes nothing unless the hit object has its mask flag set.
    EXPECT_TRUE(write(&lvx_kernel_c::write_mask).empty());

    // A hit on an open floor of a one-frame scene, no flags set.
    hit_at(2, 3);
    for (const case_t& c : cases) expect_call(write(c.writer), c.channel, c.hit, c.components, c.what);
    EXPECT_TRUE(write(&lvx_kernel_c::write_mask).empty());
}

TEST_F(kernel_writers, depth_runs_from_near_to_far) {
    build();
    hit_at(0, 0, 10);
    // Each case below is 1 - (d - near) / (far - near), clamped to 0..1; for example {d - 50, d +
    // 50} gives 1 - 50 / 100 = 0.5.
    const double d = 10 / units_per_cm;  // the hit's distance in cm
    struct case_t {
        double near_cm, far_cm;
        float expected;
    } cases[] = {
        {d, d + 100, 1.0f},
        {d - 50, d + 50, 0.5f},
        {0, d, 0.0f},
        {0, d / 2, 0.0f},
        {d + 10, d + 100, 1.0f},
        // a span of 1 cm or less divides by 1 cm
        {d - 0.5, d - 0.2, 0.5f},
        {d - 0.25, d - 0.25, 0.75f},
    };
    // The writer reads the setup on every call, so changing it between calls is enough without
    // rebuilding.
    for (const case_t& c : cases) {
        s.setup.d_near = c.near_cm;
        s.setup.d_far = c.far_cm;
        const float expected[1] = {c.expected};
        expect_call(write(&lvx_kernel_c::write_depth), FRAME_CHANNEL_DEPTH, expected, 1, "depth");
    }
}

TEST_F(kernel_writers, object_flags_and_ids) {
    lvx_object_c* other = s.add_square(20, 30, -10, 10, 0);
    other->index = 3;
    // Both flags are set on the second square only; the floor keeps the fixture's defaults.
    other->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MASK, 1);
    other->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MATTE, 1);
    build();
    // This point lies on the second square (x 20..30), not on the floor.
    hit_at(25, 0);
    float id[3], floor_id[3];
    hash_to_unit_vector(id, 3);
    hash_to_unit_vector(floor_id, 0);
    expect_call(write(&lvx_kernel_c::write_object_id), FRAME_CHANNEL_OBJECT_ID, id, 3, "object id");
    // Shows that the ID is derived from the index 3, not from the object's position in the scene.
    EXPECT_NE(id[0], floor_id[0]);
    float material_id[3];
    other->mesh(0)->material->hash_to_unit_vector(material_id);
    expect_call(write(&lvx_kernel_c::write_material_id), FRAME_CHANNEL_MATERIAL_ID, material_id, 3, "material id");
    const float one[1] = {1};
    // The mask flag makes the writer emit 1 here, unlike the flagless floor in the first test.
    expect_call(write(&lvx_kernel_c::write_mask), FRAME_CHANNEL_MASK, one, 1, "mask");
    // Without emitters or a sun no light reaches a matte hit.
    EXPECT_TRUE(write(&lvx_kernel_c::write_matte).empty());
}

TEST(kernel_matte, asks_the_scenes_emitters) {
    for (bool blocked : {false, true}) {
        kernel_scene_c s;
        // The matte floor is the surface that is hit; the lamp is a small emissive square 8 units
        // up at x -6..-4.
        s.add_square(-10, 10, -10, 10, 0)->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MATTE, 1);
        lvx_object_c* lamp = s.add_square(-6, -4, -1, 1, 8);
        material_c* glow = lamp->mesh(0)->material;
        pblock_c& emission = glow->layer(glow->add_layer(LAYER_EMITTER))->blocks[EMITTER_BLOCK_EMISSION];
        emission.set_int(EMISSION_UNITS, 0);
        emission.set_float(EMISSION_INTENSITY, 10);
        glow->prepare();
        lamp->update();
        // A wall at x = 0 from z 0 to 10 stands between the hit at x = 5 and the lamp at x near
        // -5.
        if (blocked) s.add_wall(0, -10, 10, 0, 10);
        s.build_tree();
        tvector_c<lvx_mesh_c*> emitters{4};
        emitters.add(lamp->mesh(0));
        // Only meshes passed here count as emitters, so the lamp's glowing material alone would
        // not be seen by the writer.
        s.scene.emitters.build(nullptr, emitters);
        ASSERT_GT(s.scene.emitters.count(), 0);

        path_vertex_t vertex;
        const double origin[3] = {5, 0, 5}, down[3] = {0, 0, -1};
        s.scene.kdtree->intersect(vertex.hit, origin, down, 0, -1, -1, nullptr);
        s.worker.eye_vertices.push_back(vertex);
        lvx_kernel_toon_c kernel{&s.scene};
        kernel.write_matte(s.worker, s.sample);
        // The one light kind the scene has is either lit or not.
        if (blocked) {
            // A blocked matte hit writes nothing at all, not a zero.
            EXPECT_TRUE(s.host.calls.empty());
        } else {
            const float one[1] = {1};
            expect_call(s.host.calls, FRAME_CHANNEL_MATTE, one, 1, "lit");
        }
    }
}

TEST_F(kernel_writers, occlusion_follows_the_first_bounce_numbers) {
    build(true);
    hit_at(0, 0);
    // The same numbers the writer draws, from a sample whose probe leaves
    // the floor steeply (some lie on the rim of the disc: a grazing probe).
    const double up[3] = {0, 0, 1};
    double direction[3];
    // Each next_sample gives new scatter numbers; the loop stops at a probe with z at least 0.5,
    // whose path to the ceiling is at most 50 cm.
    do {
        s.worker.sampler.next_sample();
        const double u = s.worker.sampler.scatter_dim2(true, 0);
        const double v = s.worker.sampler.scatter_dim3(true, 0);
        sample_cosine_direction(up, u, v, direction);
    } while (direction[2] < 0.5);
    // The ceiling is 25 cm above the floor, so a probe with z component c travels 25 / c cm before
    // hitting it.
    const double t_cm = 25 / direction[2];
    // Guards against a probe that would pass the ceiling's edge and escape.
    ASSERT_LT(t_cm * std::hypot(direction[0], direction[1]) * units_per_cm, 1000) << "the ceiling catches the probe";
    // Occlusion is distance over ao_far, capped at 1; with c at least 0.5 this is at most 0.5.
    const float expected[1] = {float(std::min(1.0, t_cm / 100))};
    expect_call(write(&lvx_kernel_c::write_occlusion), FRAME_CHANNEL_AO, expected, 1, "occlusion");
    // A reach short of the ceiling sees nothing.
    s.setup.ao_far = 20;
    const float open[1] = {1};
    expect_call(write(&lvx_kernel_c::write_occlusion), FRAME_CHANNEL_AO, open, 1, "short reach");
}

TEST_F(kernel_writers, velocity_follows_the_object_into_the_next_frame) {
    build();
    hit_at(2, 3);
    const float still[3] = {0, 0, 0};
    expect_call(write(&lvx_kernel_c::write_velocity), FRAME_CHANNEL_VELOCITY, still, 3, "single frame");

    // The next frame holds no object at the floor's index.
    lvx_frame_c* next = s.scene.add_frame();
    expect_call(write(&lvx_kernel_c::write_velocity), FRAME_CHANNEL_VELOCITY, still, 3, "no such object");

    // There the floor moved by one unit along x and turned a quarter about z.
    auto* moved = new lvx_object_c();
    moved->O[0] = 1;
    moved->X[0] = 0, moved->X[1] = 1;
    moved->Y[0] = -1, moved->Y[1] = 0;
    next->add_object(moved);
    // (2, 3, 0) goes to (1, 0, 0) + 2 (0, 1, 0) + 3 (-1, 0, 0) = (-2, 2, 0);
    // the camera's right is x, its up y and it looks down -z.
    const double reach = 100 * units_per_cm;
    // The displacement (-2, 2, 0) - (2, 3, 0) = (-4, -1, 0), projected on the camera's right and
    // up and divided by 100 cm in units.
    const float motion[3] = {float(-4 / reach), float(-1 / reach), 0};
    expect_call(write(&lvx_kernel_c::write_velocity), FRAME_CHANNEL_VELOCITY, motion, 3, "moved");

    // The last frame of the animation has no successor.
    s.scene.current_frame = 1;
    expect_call(write(&lvx_kernel_c::write_velocity), FRAME_CHANNEL_VELOCITY, still, 3, "last frame");
    s.scene.current_frame = 0;
    // A vertex whose hit flag is clear counts as an escaped ray, so its velocity is zero.
    s.worker.eye_vertices[0].hit.hit = 0;
    expect_call(write(&lvx_kernel_c::write_velocity), FRAME_CHANNEL_VELOCITY, still, 3, "hit flag clear");
}

TEST_F(kernel_writers, matte_counts_the_lights_the_tree_lets_through) {
    // A wall between the floor's centre and the second light.
    s.add_wall(4, -10, 10, -10, 10);
    build();
    hit_at(0, 0);
    const double lights[2][3] = {{0, 0, 8}, {8, 0, 1}};
    float value = -1;
    // One of the two lights is visible, so the value is the visible fraction 1 / 2.
    ASSERT_TRUE(aux_matte(*s.scene.kdtree, &s.worker.eye_vertices[0].hit, true, lights, 2, value));
    EXPECT_EQ(value, 0.5f);
    // With only the hidden light, the call reports false; this test does not check value.
    EXPECT_FALSE(aux_matte(*s.scene.kdtree, &s.worker.eye_vertices[0].hit, true, lights + 1, 1, value));
}

}  // namespace
