#pragma once
// Test support for the kernels: a host that records every value a sample
// delivers, and a tiny scene of plain-triangle objects with its kd-tree, a
// camera looking down -z and one worker rendering into that host.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/engine/context.h"
#include "render/engine/kdtree_testing.h"
#include "render/engine/pixel_sample.h"
#include "render/engine/render_setup.h"
#include "render/engine/sample_block_counter.h"
#include "render/engine/thread.h"
#include "render/scene/camera.h"

struct host_call_t {
    FRAME_CHANNEL channel;
    int32_t x, y;
    float value[3];  // a scalar in [0]
};

class recording_host_c : public lvx_context_c {
public:
    bool create_frame(int32_t, int32_t, const channel_enables_t&) override { return true; }
    void add_color(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        calls.push_back({channel, x, y, {value[0], value[1], value[2]}});
    }
    void add_splat(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, const color3_t& value) override {
        splats.push_back({channel, x, y, {value[0], value[1], value[2]}});
    }
    void add_weight(int32_t, int32_t, int32_t, float) override {}
    void set_vector(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, float vx, float vy, float vz) override {
        calls.push_back({channel, x, y, {vx, vy, vz}});
    }
    void set_scalar(int32_t, FRAME_CHANNEL channel, int32_t x, int32_t y, float value) override {
        calls.push_back({channel, x, y, {value, 0, 0}});
    }
    void sample_done(int32_t, int32_t, int32_t) override {}
    void flush_output(int32_t) override {}
    int32_t set_state(int32_t) override { return 0; }

    std::vector<host_call_t> on(FRAME_CHANNEL channel) const {
        std::vector<host_call_t> out;
        for (const host_call_t& call : calls)
            if (call.channel == channel) out.push_back(call);
        return out;
    }

    std::vector<host_call_t> calls;
    std::vector<host_call_t> splats;  // at output pixels
};

class kernel_scene_c : public kd_test_scene_c {
public:
    kernel_scene_c() {
        camera = scene.current()->add_camera("photographic");
        const double forward[3] = {0, 0, -1}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i) {
            camera->forward[i] = forward[i];
            camera->right[i] = right[i];
            camera->up[i] = up[i];
        }
        setup.camera = camera;
        worker.sampler.next_sample();
        sample.pixel_x = 3;
        sample.pixel_y = 2;
    }

    // One object of the given triangles, every corner normal n.
    lvx_object_c* add_flat(const std::vector<test_triangle_t>& triangles, const double n[3]) {
        lvx_object_c* object = add_object(triangles);
        lvx_mesh_c* mesh = object->mesh(0);
        for (int32_t f = 0; f < mesh->face_count; ++f)
            for (auto& normal : mesh->faces[f].normal)
                for (int i = 0; i < 3; ++i) normal[i] = n[i];
        return object;
    }
    // The square x0..x1 by y0..y1 at height z, facing +z.
    lvx_object_c* add_square(double x0, double x1, double y0, double y1, double z) {
        const double up[3] = {0, 0, 1};
        return add_flat({{{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}}}, {{{x0, y0, z}, {x1, y1, z}, {x0, y1, z}}}}, up);
    }
    // The square y0..y1 by z0..z1 at x, facing +x.
    lvx_object_c* add_wall(double x, double y0, double y1, double z0, double z1) {
        const double along_x[3] = {1, 0, 0};
        return add_flat({{{{x, y0, z0}, {x, y1, z0}, {x, y1, z1}}}, {{{x, y0, z0}, {x, y1, z1}, {x, y0, z1}}}},
                        along_x);
    }

    // The tree the kernels trace, once the objects are in; the scene owns it.
    void build_tree() {
        scene.kdtree = new lvx_kdtree_c();
        build(*scene.kdtree);
    }

    lvx_camera_c* camera = nullptr;
    recording_host_c host;
    render_setup_t setup;
    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 7, &scene, &host, &setup, 0};
    pixel_sample_t sample;
};
